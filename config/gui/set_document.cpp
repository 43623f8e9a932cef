/*
 * Wraps a core unit-set document in a wxDocument and passes calls both ways. Opening, saving,
 * closing and the list panes' reads and edits go down to the core, while its message boxes, view
 * updates and password questions come back up through the host interface. Work posted from other
 * threads carries only the document's id; it is queued to the user-interface thread and looked up
 * in a locked registry there. Each derived adapter installs its core in its constructor, and
 * almost everything else relies on that. Templates hold the unit reads that both kinds of set
 * share.
 */
#include "config/gui/set_document.h"

#include <wx/app.h>
#include <wx/filename.h>
#include <wx/utils.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <type_traits>

#include "config/g_kavrel_set_doc.h"
#include "config/gui/set_commands.h"
#include "config/gui/set_view.h"
#include "config/kavrel_set_doc.h"
#include "config/unit_rooms.h"
#include "platform/clock.h"
#include "foundation/gui/message_box_timed.h"
#include "foundation/gui/view_hint.h"
#include "res/string_table.h"
#include "foundation/frame/app_host.h"
#include "foundation/settings/gui/password_dialogs.h"
#include "foundation/settings/settings.h"

// Lets wx create the adapters from their class information, which needs a default constructor. The
// base is given as wxDocument because CSetDocAdapter in between declares no class information of
// its own.
wxIMPLEMENT_DYNAMIC_CLASS(CGSetDocAdapter, wxDocument);
wxIMPLEMENT_DYNAMIC_CLASS(CKSetDocAdapter, wxDocument);

namespace {

std::mutex g_registryMutex;
// Holds plain pointers and owns nothing: the constructor enters a document, the destructor removes
// it, and each access takes the mutex above.
std::map<unsigned, CSetDocAdapter*> g_registry;
std::atomic<unsigned> g_nextDocId{1};

// Runs work on the user-interface thread for the document of id, if it is
// still open then.
template <typename F>
void ForDocument(unsigned id, F work) {
    if (!wxTheApp) return;
    // The lookup sits inside the queued lambda, so it sees the registry as it is when the work
    // runs. The work is copied and called as const, so it must allow both.
    wxTheApp->CallAfter([id, work] {
        if (CSetDocAdapter* doc = CSetDocAdapter::FromId(id)) work(*doc);
    });
}

// The unit's name and its room or device names, read under its lock.
template <typename Doc, typename Unit, std::size_t N>
bool FindUnitIn(Doc& doc, WORD address, std::string (Unit::*names)[N], std::string* name,
                std::vector<std::string>* roomNames) {
    // The member pointer lets one body serve units whose name arrays differ in name and owner; the
    // array length is deduced from it.
    Unit* unit = doc.GetUnitByAddress(address);
    if (!unit) return false;
    CUnitLock lock(unit->Mutex());
    // A lock that cannot be had gives the same answer as a missing unit, and neither output is
    // touched.
    if (!lock) return false;
    if (name) *name = unit->m_strName;
    // Copies the whole array, empty names included, so a position in the result equals the index
    // in the unit.
    if (roomNames) roomNames->assign(std::begin(unit->*names), std::end(unit->*names));
    return true;
}

// The snapshot of the unit at a list position.
template <typename Doc>
bool ReadStatusIn(Doc& doc, int position, std::optional<UnitStatusSnapshot>* status) {
    auto* unit = doc.GetUnitByIndex(position);
    if (!unit) return false;
    *status = TakeStatusSnapshot(*unit);
    return true;
}

// The week table of a room: the program id of each day's slot (the unit's
// own program as minus the slot), unknown for a free slot and for a slot
// outside the family's count.
template <typename Doc>
SetRoomDrawing ReadRoomIn(Doc& doc, int selRoom) {
    SetRoomDrawing room;
    if (selRoom < 0) return room;
    auto* unit = doc.GetUnitByIndex(selRoom >> 16);
    if (!unit) return room;
    using Rooms = UnitRooms<std::remove_reference_t<decltype(*unit)>>;
    // The low five bits give the room and the upper 16 the unit: 0x00020005 reads room 5 of the
    // unit at position 2.
    const int index = selRoom & 0x1F;
    room.programInForce = unit->GetActiveProgram(static_cast<WORD>(index), TRUE);
    CUnitLock lock(unit->Mutex());
    // Without the lock the caller gets the program in force but unitFound is not set and no day is
    // filled in.
    if (!lock) return room;
    room.unitFound = true;
    room.notAnswering = (unit->m_wCommandMask & UNITSTATE_NOTANSWERING) != 0;
    if (index >= Rooms::kMax) return room;
    for (int d = 0; d < 7; ++d) {
        const int slot = Rooms::WeekEntry(*unit, index, d);
        // Week entries count slots from 1, so slot 3 is read from m_awSlotIds[2]. Anything outside
        // 1 to kSlots leaves the day at its default.
        if (slot < 1 || slot > Rooms::kSlots) continue;
        const WORD id = unit->m_awSlotIds[slot - 1];
        // For slot 3, an id of 0 gives -3, the unit's own program; 0xFFFF marks a free slot and
        // gives 0; an id of 12 gives 12.
        room.days[d] = id == 0 ? -slot : id == 0xFFFF ? 0 : id;
    }
    return room;
}

// Under the unit's lock: a name the network or a file load replaces at the
// same time is never read half-written.
template <typename Doc>
std::string RoomNameIn(Doc& doc, int selRoom) {
    if (selRoom < 0) return {};
    auto* unit = doc.GetUnitByIndex(selRoom >> 16);
    using Rooms = UnitRooms<std::remove_reference_t<decltype(*unit)>>;
    const int index = selRoom & 0xFF;
    // The pointer may still be null up to here, since the decltype above uses only its type. An
    // empty result covers no selection, no unit, an index past the family's rooms and a failed
    // lock alike.
    if (!unit || index >= Rooms::kMax) return {};
    CUnitLock lock(unit->Mutex());
    return lock ? Rooms::Name(*unit, index) : std::string();
}

}  // namespace

// The document is registered before the derived constructor has called SetCore, so for that short
// time it can be found without a core.
CSetDocAdapter::CSetDocAdapter() : m_nDocId(g_nextDocId++) {
    std::lock_guard lock(g_registryMutex);
    g_registry[m_nDocId] = this;
}

void CSetDocAdapter::SetCore(std::unique_ptr<CUnitSetDocBase> core) {
    // The core must be stored first, because binding the commands asks for its type at once.
    m_pCore = std::move(core);
    m_pCommands = BindSetCommands(*this);
}

CSetDocAdapter::~CSetDocAdapter() {
    {
        // Removed before the core is shut down, so work still queued no longer finds the document.
        // The block ends the lock early: the mutex is not recursive, and a FromId call during the
        // shutdown would otherwise block.
        std::lock_guard lock(g_registryMutex);
        g_registry.erase(m_nDocId);
    }
    // However the document goes (its last window destroyed with the main
    // frame), a pending change is saved once more and the core's threads end.
    if (m_pCore && !m_bClosed) m_pCore->OnCloseDocument();
    // Runs after a regular close as well, so the core must accept having its contents deleted more
    // than once.
    if (m_pCore) m_pCore->DeleteContents();
}

CSetDocAdapter* CSetDocAdapter::FromId(unsigned id) {
    // The mutex covers only the lookup. The returned pointer stays good because the caller is on
    // the thread that also destroys documents.
    std::lock_guard lock(g_registryMutex);
    auto it = g_registry.find(id);
    return it == g_registry.end() ? nullptr : it->second;
}

wxWindow* CSetDocAdapter::FrameWindow() const {
    wxView* view = GetFirstView();
    wxWindow* frame = view ? view->GetFrame() : nullptr;
    return frame ? frame : wxTheApp->GetTopWindow();
}

bool CSetDocAdapter::OnNewDocument() {
    Modify(false);
    // The name given below belongs to no file yet. With this flag off, wx asks for a file name at
    // the first save instead of writing to that name.
    SetDocumentSaved(false);
    // "GKavrelSet1", "KavrelSet2", ... as the kind of the document.
    static std::map<std::string, int> counters;
    const std::string kind = GetDocumentTemplate() ? GetDocumentTemplate()->GetDocumentName().ToStdString(wxConvUTF8)
                                                   : std::string("Set");
    // Each kind counts for itself from 1: after GKavrelSet1 and GKavrelSet2 the first KavrelSet is
    // still KavrelSet1. Numbers are not given out again while the program runs.
    const wxString name = wxString::FromUTF8(kind) + wxString::Format("%d", ++counters[kind]);
    SetDocumentTitle(name);
    SetFilename(name, true);
    // Comes last, so the core already has its title when it sets up the new contents.
    return m_pCore->OnNewDocument() != FALSE;
}

bool CSetDocAdapter::OnOpenDocument(const wxString& filename) {
    const std::string path = filename.ToStdString(wxConvUTF8);
    // The core loads first; if it fails, file name, title and flags stay as they were.
    if (!m_pCore->OnOpenDocument(path)) return false;
    SetFilename(filename, true);
    SetDocumentTitle(wxFileName(filename).GetFullName());
    // Clears only wx's flag. The core's own flag keeps what loading left in it, and IsModified
    // answers from that one.
    wxDocument::Modify(false);
    SetDocumentSaved(true);
    // The base is named because the class's own UpdateAllViews with a hint hides the one from
    // wxDocument.
    wxDocument::UpdateAllViews();
    return true;
}

bool CSetDocAdapter::OnSaveDocument(const wxString& filename) {
    // A failed save returns before the flags are cleared, so the set still counts as modified.
    if (!m_pCore->OnSaveDocument(filename.ToStdString(wxConvUTF8))) return false;
    Modify(false);
    SetFilename(filename, true);
    SetDocumentSaved(true);
    return true;
}

bool CSetDocAdapter::OnCloseDocument() {
    // Worker stopped, a pending change saved once more, contents deleted.
    m_pCore->OnCloseDocument();
    // Tells the destructor that the core has been closed, so it is not closed a second time.
    m_bClosed = true;
    // The window's layout belongs to the settings, which are then written
    // at exit.
    if (Settings* settings = GetAppSettings()) settings->bConfigDirty = true;
    NotifyClosing();
    wxDocument::Modify(false);
    // This step cannot stop the closing; CanCloseFrame is the question asked beforehand.
    return true;
}

bool CSetDocAdapter::DeleteContents() {
    m_pCore->DeleteContents();
    return true;
}

bool CSetDocAdapter::OnSaveModified() {
    m_pCore->SaveModified();
    return true;
}

bool CSetDocAdapter::IsModified() const { return m_pCore->IsModified(); }

// The flag exists twice, in the core and in wx, and both must be set here to stay in step.
void CSetDocAdapter::Modify(bool modified) {
    m_pCore->SetModifiedFlag(modified);
    wxDocument::Modify(modified);
}

// Use this and not wx's SetTitle, which would leave the core with the old title.
void CSetDocAdapter::SetDocumentTitle(const wxString& title) {
    wxDocument::SetTitle(title);
    m_pCore->SetTitle(title.ToStdString(wxConvUTF8));
}

bool CSetDocAdapter::CanCloseFrame() { return m_pCore->CanCloseFrame() != FALSE; }

bool CSetDocAdapter::DoPendingAutoSave() { return m_pCore->DoPendingAutoSave() != FALSE; }

std::string CSetDocAdapter::ConfigurationName() const { return m_pCore->m_strName; }

int CSetDocAdapter::MessageBox(UINT textId, UINT captionId, UINT flags, UINT timeoutMs, const std::string& text) {
    // A ready text takes the place of the string id, while the caption comes from its id in both
    // cases.
    if (!text.empty()) {
        const std::string caption(res::LoadString(captionId));
        return MessageBoxTimedText(FrameWindow(), text.c_str(), caption.c_str(), flags, timeoutMs);
    }
    return MessageBoxTimed(FrameWindow(), textId, captionId, flags, timeoutMs);
}

void CSetDocAdapter::UpdateAllViews(DWORD hint) { UpdatePanes(nullptr, hint); }

void CSetDocAdapter::UpdatePanes(const ISetPane* sender, DWORD hint) {
    // The hint can live on the stack because wx calls the views before returning. wx is given no
    // sender view, so all views are called; the sending pane travels inside the hint, where it can
    // be recognised.
    CPaneHint h(hint, sender);
    wxDocument::UpdateAllViews(nullptr, &h);
}

void CSetDocAdapter::UpdateOtherDocuments(DWORD hint) {
    wxDocManager* manager = GetDocumentManager();
    if (!manager) return;
    CViewHint h(hint);
    // Goes through all documents of the manager, so those of other types receive the hint too.
    for (wxDocument* doc : manager->GetDocumentsVector())
        if (doc != this) doc->UpdateAllViews(nullptr, &h);
}

bool CSetDocAdapter::HasDeviceTypes() { return m_pCore->HasDeviceTypes(); }
std::vector<SetGroupRow> CSetDocAdapter::ReadGroupRows() { return m_pCore->ReadGroupRows(); }
std::vector<SetProgramRow> CSetDocAdapter::ReadProgramRows() { return m_pCore->ReadProgramRows(); }
std::vector<SetRoomRow> CSetDocAdapter::ReadRoomRows() { return m_pCore->ReadRoomRows(); }
int CSetDocAdapter::CountRoomsInGroup(WORD key) { return m_pCore->CountRoomsInGroup(key); }
int CSetDocAdapter::CountProgramUse(WORD key) { return m_pCore->CountProgramUse(key); }

std::array<std::string, 7> CSetDocAdapter::ReadWeekProgramNames(SetListKind kind, DWORD itemData) {
    std::array<std::string, 7> names;
    // The item data is a group key in one list and a packed room selection in the other. For
    // programs the seven names stay empty.
    if (kind == SetListKind::Groups)
        m_pCore->GetGroupWeekProgramNames(static_cast<WORD>(itemData), names.data());
    else if (kind == SetListKind::Rooms)
        m_pCore->GetRoomWeekProgramNames(static_cast<int>(itemData), names.data());
    return names;
}

// Asks wx for the title, which falls back to the file name when none is set; GetDocTitle below
// asks the core instead.
std::string CSetDocAdapter::GetDocumentTitle() { return GetUserReadableName().ToStdString(wxConvUTF8); }

int CSetDocAdapter::GetSelection(SetListKind kind) {
    // Rooms answer with the packed unit and room number, groups and programs with their key.
    switch (kind) {
        case SetListKind::Rooms: return m_pCore->m_nSelRoom;
        case SetListKind::Groups: return m_pCore->m_nSelGroup;
        case SetListKind::Programs: return m_pCore->m_nSelProgram;
    }
    return -1;
}

void CSetDocAdapter::SetSelection(SetListKind kind, int value) {
    switch (kind) {
        case SetListKind::Rooms: m_pCore->m_nSelRoom = value; break;
        case SetListKind::Groups: m_pCore->m_nSelGroup = value; break;
        case SetListKind::Programs: m_pCore->m_nSelProgram = value; break;
    }
}

int CSetDocAdapter::GetListMode() { return m_pCore->m_nListMode; }
void CSetDocAdapter::SetListMode(int mode) { m_pCore->m_nListMode = mode; }

// Only the name is passed on, so the core renames its current selection; set that first.
void CSetDocAdapter::RenameSelected(SetListKind kind, const std::string& name) {
    switch (kind) {
        case SetListKind::Rooms: m_pCore->SetRoomName(name); break;
        case SetListKind::Groups: m_pCore->SetGroupName(name); break;
        case SetListKind::Programs: m_pCore->SetProgramName(name); break;
    }
}

void CSetDocAdapter::AddGroup() { m_pCore->AddGroup(); }
void CSetDocAdapter::DeleteGroup(WORD key) { m_pCore->DeleteGroup(key); }
// From the list an hourly program, without asking for a type.
void CSetDocAdapter::AddProgram() { m_pCore->AddProgram(PROGTYPE_HOURS, nullptr, nullptr); }
void CSetDocAdapter::DeleteProgram(WORD key) { m_pCore->DeleteProgram(key); }
void CSetDocAdapter::AddRoomToGroup(WORD key) { m_pCore->AddRoomToGroup(key); }

std::optional<CProgram> CSetDocAdapter::ReadProgram(WORD key) {
    // Returns a copy made under the lock, so the caller never holds a pointer into a list that
    // another thread may change.
    std::lock_guard lock(m_pCore->m_csLists);
    const CProgram* program = m_pCore->m_programs.Find(key);
    return program ? std::optional<CProgram>(*program) : std::nullopt;
}

bool CSetDocAdapter::ReadGroup(WORD key, std::string* name, WORD days[7]) {
    std::lock_guard lock(m_pCore->m_csLists);
    const CGroupRecord* group = m_pCore->m_groups.Find(key);
    if (!group) return false;
    if (name) *name = group->m_strName;
    // Both outputs may be null when not wanted; days must have room for seven entries. Without the
    // group neither is written.
    if (days) std::copy(std::begin(group->m_awDayPrograms), std::end(group->m_awDayPrograms), days);
    return true;
}

std::optional<CProgram> CSetDocAdapter::ReadGroupDayProgram(WORD key, int day) {
    // A negative day means today. The system counts from Sunday as 0, the week table from Monday:
    // Sunday gives (0 + 6) % 7 = 6 and Wednesday (3 + 6) % 7 = 2.
    if (day < 0) day = (platform::GetLocalTime().wDayOfWeek + 6) % 7;
    WORD days[7];
    if (day > 6 || !ReadGroup(key, nullptr, days)) return std::nullopt;
    // The list lock is released between the two reads, so a program deleted in that moment simply
    // gives no result.
    return ReadProgram(days[day]);
}

int CSetDocAdapter::GetGroupDrawSelection() { return m_pCore->GroupDrawSelection(); }
bool CSetDocAdapter::ShowsConsumption() { return m_pCore->m_bShowConsumption != FALSE; }
std::string CSetDocAdapter::GetDocTitle() { return m_pCore->GetTitle(); }
void CSetDocAdapter::SetClientCount(WORD count) { m_pCore->SetClientCount(count); }
void CSetDocAdapter::OnClientConnected(WORD client) { m_pCore->OnClientConnected(client); }

void CSetDocAdapter::PostDocChanged(WORD unitIndex) {
    // Safe to call from a worker thread, as the view list is walked only later on the
    // user-interface thread. Views of other classes are passed over.
    ForDocument(m_nDocId, [unitIndex](CSetDocAdapter& doc) {
        for (auto node = doc.GetViews().GetFirst(); node; node = node->GetNext())
            if (auto* view = dynamic_cast<CSetView*>(node->GetData())) view->OnDocChanged(unitIndex);
    });
}

void CSetDocAdapter::ModifiedChanged(bool modified) {
    // Sets wx's flag alone; the adapter's own Modify would send the value back to the core it came
    // from.
    ForDocument(m_nDocId, [modified](CSetDocAdapter& doc) { doc.wxDocument::Modify(modified); });
}

void CSetDocAdapter::PostLinkDown(DWORD wParam, DWORD linkHandle) {
    // Ends in the virtual OnLinkDown, which does nothing unless the derived adapter overrides it,
    // as CGSetDocAdapter does.
    ForDocument(m_nDocId, [wParam, linkHandle](CSetDocAdapter& doc) { doc.OnLinkDown(wParam, linkHandle); });
}

void CSetDocAdapter::PostToUserInterface(std::function<void()> task) {
    // The task is dropped unrun when the document has closed, so it must not be the only place
    // where something is released.
    ForDocument(m_nDocId, [task = std::move(task)](CSetDocAdapter&) { task(); });
}

void CSetDocAdapter::BeginWaitCursor() {
    ++m_nWaitCursors;
    wxBeginBusyCursor();
}

void CSetDocAdapter::EndWaitCursor() {
    // wx requires each end to match a begin. The count swallows a surplus call, which would
    // otherwise end a wait cursor begun elsewhere.
    if (m_nWaitCursors <= 0) return;
    --m_nWaitCursors;
    wxEndBusyCursor();
}

void CSetDocAdapter::RequestExit(int exitCode) {
    if (IAppHost* app = GetAppHost()) {
        app->RequestExit(exitCode);
        return;
    }
    // Without an application host the top window is closed instead, and the exit code is lost.
    if (wxWindow* top = wxTheApp->GetTopWindow()) top->Close();
}

IDocHost::PasswordAnswer CSetDocAdapter::AskAdminPassword() {
    Settings* settings = GetAppSettings();
    // Without settings there is no password to compare with, so the command is refused as if
    // cancelled.
    if (!settings) return PasswordAnswer::Cancelled;
    // Without an administrator password a new one is set first: an empty
    // one never grants the command.
    if (EnsureAdminPassword(FrameWindow(), *settings) == AdminPasswordState::Missing) return PasswordAnswer::Cancelled;
    const PasswordEntry entry = AskPassword(FrameWindow());
    if (!entry.confirmed) return PasswordAnswer::Cancelled;
    return CheckAdminPassword(*settings, entry.text) ? PasswordAnswer::Correct : PasswordAnswer::Wrong;
}

void CSetDocAdapter::SendWriteAllRequest(const std::string& path, const std::string& kindName) {
    // Without an application host the request is dropped silently.
    if (IAppHost* app = GetAppHost()) app->SendWriteAllRequest(path, kindName);
}

// The core receives this adapter as its host and is owned by it, so the host pointer lasts as long
// as the core.
CGSetDocAdapter::CGSetDocAdapter() { SetCore(std::make_unique<CGKavrelSetDoc>(this)); }

// The unchecked cast holds because the constructor above installs exactly this type; another core
// here would break it.
CGKavrelSetDoc& CGSetDocAdapter::Set() { return static_cast<CGKavrelSetDoc&>(Core()); }

void CGSetDocAdapter::OnLinkDown(DWORD wParam, DWORD linkHandle) { Set().OnLinkDown(wParam, linkHandle); }

bool CGSetDocAdapter::FindUnitName(WORD address, std::string* name, std::vector<std::string>* roomNames) {
    // The member pointer picks both the unit type and the array, here the device names; the other
    // adapter passes the room names.
    return FindUnitIn(Set(), address, &CGControlUnit::m_astrDeviceNames, name, roomNames);
}

bool CGSetDocAdapter::ReadUnitStatus(int position, std::optional<UnitStatusSnapshot>* status) {
    return ReadStatusIn(Set(), position, status);
}
SetRoomDrawing CGSetDocAdapter::ReadRoomDrawing(int selRoom) { return ReadRoomIn(Set(), selRoom); }
std::string CGSetDocAdapter::GetRoomName(int selRoom) { return RoomNameIn(Set(), selRoom); }

bool CKSetDocAdapter::ReadUnitStatus(int position, std::optional<UnitStatusSnapshot>* status) {
    return ReadStatusIn(Set(), position, status);
}
SetRoomDrawing CKSetDocAdapter::ReadRoomDrawing(int selRoom) { return ReadRoomIn(Set(), selRoom); }
std::string CKSetDocAdapter::GetRoomName(int selRoom) { return RoomNameIn(Set(), selRoom); }

bool CKSetDocAdapter::FindUnitName(WORD address, std::string* name, std::vector<std::string>* roomNames) {
    return FindUnitIn(Set(), address, &CControlUnit::m_astrRoomNames, name, roomNames);
}

CKSetDocAdapter::CKSetDocAdapter() { SetCore(std::make_unique<CKavrelSetDoc>(this)); }

CKavrelSetDoc& CKSetDocAdapter::Set() { return static_cast<CKavrelSetDoc&>(Core()); }

// The interface is no relative of wxDocument, so only a dynamic cast can cross over to it. A null
// document gives null as well.
CSetDocumentServices* SetDocumentServices(wxDocument* document) { return dynamic_cast<CSetDocumentServices*>(document); }
