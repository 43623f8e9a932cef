// The configuration command's side in the document: the link and the worker
// stop while the unit-list dialog edits the units, and afterwards the units
// added there are prepared, the change is logged and every view and client
// hears of it.
#include <mutex>

#include "archive/archive_records.h"
#include "config/g_kavrel_set_doc.h"
#include "config/kavrel_set_doc.h"
#include "config/unit_rooms.h"
#include "res/string_table.h"

namespace {

enum : UINT {
    IDS_READ_NEW_UNITS = 58214,
    IDS_READ_NEW_UNITS_CAPTION = 58215,
};

// Bit 0 of a unit's selection flags: added in the unit-list dialog and not
// yet prepared.
constexpr WORD kNewUnitFlag = 0x0001;

// A unit whose lock is not obtained counts as not new. It keeps its flag and can be prepared
// another time.
template <typename TUnit>
bool IsNewUnit(TUnit& unit) {
    CUnitLock lock(unit.Mutex());
    return lock && (unit.m_wSelection & kNewUnitFlag) != 0;
}

}  // namespace

// Each call needs a matching EndUnitListEdit, also when the dialog is cancelled, or the set stays
// without worker and link.
void CUnitSetDocBase::BeginUnitListEdit() {
    StopWorker();
    CloseLink();
}

// Without a change only the link and the worker come back. With one, new units are prepared before
// views and clients hear of it, so they see the finished units.
void CUnitSetDocBase::EndUnitListEdit(bool changed) {
    if (changed) {
        LogEvent(EVENT_CONFIG_CHANGE);
        if (UnitCount() > 0 && HasNewUnits()) {
            // The question comes before any lock is taken.
            bool read = false;
            // A document type that does not ask leaves the answer at false, which prepares the
            // units from the set's own data.
            if (AsksBeforePreparing())
                read = m_pHost->MessageBox(IDS_READ_NEW_UNITS, IDS_READ_NEW_UNITS_CAPTION, MB_YESNO | MB_ICONQUESTION,
                                           kNoTimeout) == IDYES;
            PrepareNewUnits(read);
        }
        SetModifiedFlag(true);
        UpdateAllViews(HINT_ALL);
        UpdateAllViews(HINT_ROOMS);
        SetClientFlag(kAllClients, DOCSECT_UNITS, TRUE, TRUE);
    }
    // The link is opened only for document types that also open it with a file; the worker starts
    // either way.
    if (OpensLinkOnFileOpen()) OpenLink();
    StartWorker();
}

void CUnitSetDocBase::SetWriteAllOnOpen(BOOL on) {
    // The switch is stored in the set file: changing it alone is a change.
    if ((m_bWriteAllOnOpen != 0) == (on != 0)) return;
    m_bWriteAllOnOpen = on ? TRUE : FALSE;
    SetModifiedFlag(true);
}

// Returns the first program flagged as basic, or makes an hour program and flags it. The list lock
// is released before AddProgram, which takes it itself and then calls the views. Returns null if
// no program could be added.
CProgram* CUnitSetDocBase::BasicProgram(WORD* pKey) {
    {
        std::lock_guard lock(m_csLists);
        for (auto& node : m_programs)
            if (node.record.IsBasic()) {
                *pKey = node.key;
                return &node.record;
            }
    }
    CProgram* program = AddProgram(PROGTYPE_HOURS, pKey, nullptr);
    if (program) {
        std::lock_guard lock(m_csLists);
        program->m_strName = std::string(res::LoadString(IDS_DOC_BASIC_PROGRAM));
        program->m_wFlags |= PROGRAM_BASIC;
    }
    return program;
}

template <typename TUnit>
int CUnitSetDoc<TUnit>::AddNewUnit() {
    // Held over adding and counting, so that the returned index belongs to this unit and not to
    // one added by another thread.
    std::lock_guard lock(m_csUnits);
    TUnit* unit = new (std::nothrow) TUnit;
    if (!unit) return -1;
    // Set before the unit joins the list: nobody can find it there without the mark.
    unit->m_wSelection |= kNewUnitFlag;
    if (!AddUnit(0xFFFF, unit)) {
        // The document owns the unit only after a successful AddUnit.
        delete unit;
        return -1;
    }
    return static_cast<int>(m_units.GetCount()) - 1;
}

template <typename TUnit>
std::vector<std::string> CUnitSetDoc<TUnit>::ReadUnitNames() {
    std::vector<std::string> names;
    ForEachUnit([&](TUnit& unit) {
        CUnitLock lock(unit.Mutex());
        // A unit that cannot be locked gives an empty name rather than none, so the positions
        // still match the unit indexes.
        names.push_back(lock ? unit.m_strName : std::string());
    });
    return names;
}

template <typename TUnit>
bool CUnitSetDoc<TUnit>::IsAddressTaken(WORD address, int position) {
    bool taken = false;
    int i = 0;
    ForEachUnit([&](TUnit& unit) {
        // The unit at the given position is left out, so a unit does not collide with itself; -1
        // compares all units. The counter stands first in the condition because it must advance
        // for each unit.
        if (i++ != position && UnitAddress(unit) == address) taken = true;
    });
    return taken;
}

template <typename TUnit>
bool CUnitSetDoc<TUnit>::HasNewUnits() {
    bool any = false;
    ForEachUnit([&](TUnit& unit) {
        if (IsNewUnit(unit)) any = true;
    });
    return any;
}

// Units read whole need no program from the set. The others get the basic program in every day and
// level of their room devices, and all their blocks are marked for writing.
void CGKavrelSetDoc::PrepareNewUnits(bool readFromUnits) {
    WORD key = 0;
    // Fetched before the unit lock is taken, since this may add a program and call the views.
    CProgram* basic = readFromUnits ? nullptr : BasicProgram(&key);
    std::lock_guard units(m_csUnits);
    for (auto& node : m_units) {
        CGControlUnit* unit = node.record;
        if (!unit || !IsNewUnit(*unit)) continue;
        if (!readFromUnits && basic) {
            const int slot = unit->StoreProgram(key, static_cast<int>(basic->m_dwType), basic->m_abData);
            CUnitLock lock(unit->Mutex());
            if (slot >= 0 && lock) {
                // The tables number the slots from 1: slot 0 is entered as 1.
                const BYTE number = static_cast<BYTE>(slot + 1);
                for (int d = 0; d < CGControlUnit::kMaxDevices; ++d) {
                    if (unit->m_anDeviceTypes[d] != DEVTYPE_ROOM) continue;
                    for (BYTE& day : unit->m_aaWeek[d]) day = number;
                    for (auto& level : unit->m_aaOverlaySlots) level[d] = number;
                }
            }
        }
        unit->MarkAllBlocks(readFromUnits ? BLOCK_READ : BLOCK_WRITE);
        // If this lock fails the unit keeps its new mark, and the next preparation takes it up
        // again.
        CUnitLock lock(unit->Mutex());
        if (!lock) continue;
        // A unit read whole takes its data from the unit: what the unit
        // dialog marked for writing would only be overwritten, and would
        // leave the set asking about unsent data at closing.
        if (readFromUnits)
            for (UINT i = 0; i < unit->m_nBlockCount; ++i)
                unit->m_aBlocks[i].wFlags &= static_cast<WORD>(~BLOCK_WRITE);
        unit->m_wSelection &= static_cast<WORD>(~kNewUnitFlag);
    }
}

// The answer about reading plays no part in this family: each new unit gets the basic program. If
// there is none, or the unit cannot store it, the tables stay as they are but the unit still
// counts as prepared.
void CKavrelSetDoc::PrepareNewUnits(bool) {
    WORD key = 0;
    CProgram* basic = BasicProgram(&key);
    std::lock_guard units(m_csUnits);
    for (auto& node : m_units) {
        CControlUnit* unit = node.record;
        if (!unit || !IsNewUnit(*unit)) continue;
        const int slot = basic ? unit->StoreProgram(key, basic->m_abData) : -1;
        CUnitLock lock(unit->Mutex());
        if (!lock) continue;
        if (slot >= 0) {
            const BYTE number = static_cast<BYTE>(slot + 1);
            for (auto& room : unit->m_abWeek)
                for (BYTE& day : room) day = number;
            for (auto& level : unit->m_abOverlaySlots)
                for (BYTE& entry : level) entry = number;
        }
        unit->m_wSelection &= static_cast<WORD>(~kNewUnitFlag);
    }
}

// The template bodies are in this source file, so other files can link to them only through these
// instantiations. A further template member defined here needs its own line.
#define INSTANTIATE_UNIT_LIST(TUnit)                                                 \
    template int CUnitSetDoc<TUnit>::AddNewUnit();                                   \
    template std::vector<std::string> CUnitSetDoc<TUnit>::ReadUnitNames();          \
    template bool CUnitSetDoc<TUnit>::IsAddressTaken(WORD, int);                     \
    template bool CUnitSetDoc<TUnit>::HasNewUnits();

INSTANTIATE_UNIT_LIST(CControlUnit)
INSTANTIATE_UNIT_LIST(CGControlUnit)
