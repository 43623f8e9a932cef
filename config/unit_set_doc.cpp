/*
 * Runs the common life of a set document: creating, opening, saving and closing it, the worker
 * thread, the communication settings, the client masks and the shared parts of the file. Opening
 * empties the document, reads the file and then starts link and worker; closing stops the worker
 * first, saves what its last pass changed and empties the document. Units, lists, masks and worker
 * passes each have their own lock. A changed set is only marked for the automatic save, which a
 * separate call carries out.
 */
#include "config/unit_set_doc.h"

#include <chrono>

#include "foundation/disk_file.h"
#include "foundation/exceptions.h"
#include "platform/clock.h"
#include "platform/thread.h"
#include "res/string_table.h"
#include "units/unit_host.h"

namespace {

// Lets a document run without a user interface. Questions are answered with IDTIMEOUT, which the
// callers here do not take as a yes.
class CNullDocHost final : public IDocHost {
public:
    int MessageBox(UINT, UINT, UINT, UINT, const std::string&) override { return IDTIMEOUT; }
    void UpdateAllViews(DWORD) override {}
    void PostDocChanged(WORD) override {}
    void PostLinkDown(DWORD, DWORD) override {}
};

CNullDocHost g_nullHost;

}  // namespace

// The host pointer is never null after this, so the other methods call it without a check. A host
// passed in must outlive the document.
CUnitSetDocBase::CUnitSetDocBase(IDocHost* host) : m_pHost(host ? host : &g_nullHost) {
    ResizeMasks(units::GetNetClientCount());
}

CUnitSetDocBase::~CUnitSetDocBase() {
    // A document destroyed without closing must not leave its thread behind.
    if (m_pWorkerThread.joinable()) {
        if (m_hStopWorker) m_hStopWorker->Set();
        m_pWorkerThread.join();
    }
}

// ---------------------------------------------------------------------------
// Title, path and modified flag

void CUnitSetDocBase::SetTitle(const std::string& title) {
    // The path goes first, so a dot in a folder name cannot cut the name. "sets.old/Dum.gsf" gives
    // the name "Dum", and "a.b.gsf" gives "a.b"; the title keeps the whole text.
    std::string name = title;
    const auto slash = name.find_last_of("\\/");
    if (slash != std::string::npos) name = name.substr(slash + 1);
    const auto dot = name.rfind('.');
    if (dot != std::string::npos) name = name.substr(0, dot);
    m_strName = name;
    m_strTitle = title;
}

void CUnitSetDocBase::SetPathName(const std::string& path) {
    m_strPathName = path;
    const auto slash = path.find_last_of('/');
    SetTitle(slash == std::string::npos ? path : path.substr(slash + 1));
}

void CUnitSetDocBase::SetModifiedFlag(bool modified) {
    // Setting and comparing are one atomic step. If two threads mark the set at once, the host
    // hears of it only once.
    if (m_bModified.exchange(modified) != modified) m_pHost->ModifiedChanged(modified);
}

void CUnitSetDocBase::NotifyViews(WORD unitIndex, BOOL bModified) {
    m_pHost->PostDocChanged(unitIndex);
    if (bModified) SetModifiedFlag(true);
}

void CUnitSetDocBase::LogEvent(WORD code) {
    if (m_bLogEvents) Sink().LogEvent(m_strName.c_str(), 0, code, 0);
}

// ---------------------------------------------------------------------------
// Life of the document

BOOL CUnitSetDocBase::OnNewDocument() {
    DeleteContents();
    SetModifiedFlag(false);
    LogEvent(kDocEventConfigStart);
    if (!units::IsNetClientMode()) {
        WORD key = 0;
        if (CProgram* program = AddProgram(PROGTYPE_HOURS, &key, nullptr)) {
            // AddProgram has released the list lock by now, so it is taken again for the name and
            // the flag.
            std::lock_guard lock(m_csLists);
            program->m_strName = std::string(res::LoadString(IDS_DOC_BASIC_PROGRAM));
            program->m_wFlags |= PROGRAM_BASIC;
        }
        // The lists heard of the program before it had its name.
        UpdateAllViews(HINT_PROGRAMS);
    }
    StartWorker();
    return TRUE;
}

// A file that cannot be opened leaves settings and contents alone. One that breaks off while being
// read clears both, and an empty one counts as success.
BOOL CUnitSetDocBase::ReadFile(const std::string& path) {
    CDiskFile file;
    int osError = 0;
    if (!file.OpenForReading(path, &osError)) {
        m_pHost->MessageBox(IDS_DOC_OPEN_FAILED, IDS_DOC_ERROR, MB_ICONHAND, kNoTimeout,
                            res::FormatString(IDS_DOC_OPEN_FAILED, path.c_str()));
        return FALSE;
    }
    file.SetFilePath(path);
    // Reset for each file, since ReadFileVersion only ever sets it.
    m_bUnknownFormat = false;
    // An empty file is an empty set with the initial settings.
    if (file.GetLength() == 0) return TRUE;
    // Archive errors and lack of memory end the same way below; other exceptions go on to the
    // caller.
    try {
        CArchive ar(&file, CArchive::load);
        Serialize(ar);
        return TRUE;
    } catch (const CException&) {
    } catch (const std::bad_alloc&) {
    }
    // Nothing of a file that could not be read whole stays in the document.
    DeleteContents();
    // The reading may have replaced some of the settings before it failed.
    ResetSettings();
    m_bConfigured = FALSE;
    m_pHost->MessageBox(IDS_DOC_BAD_FILE, IDS_DOC_ERROR, MB_ICONHAND, kNoTimeout,
                        res::FormatString(IDS_DOC_BAD_FILE, path.c_str()));
    return FALSE;
}

BOOL CUnitSetDocBase::OnOpenDocument(const std::string& path) {
    // Stops worker and link too, so neither works on the units while the file replaces them.
    DeleteContents();
    if (!ReadFile(path)) return FALSE;
    // Groups stand before the programs in the file, so this has to wait until both lists are read.
    ResolveGroupPrograms();
    SetModifiedFlag(false);
    // A file of a format this program does not know is never saved over
    // automatically: it may be a newer program's file.
    m_bUntitled = m_bUnknownFormat ? TRUE : FALSE;
    if (m_bSyncAfterConnect) {
        RequestTimeSyncAll();
        // The sync at opening counts as the first periodic one; the next is due a full period
        // later.
        m_dwLastSyncTick = platform::GetTickCount();
    }
    if (m_bWriteAllOnOpen) MarkAllUnitsForWriting();
    // Comes before the log entry below, which uses the name set here.
    SetPathName(path);
    OnFileLoaded();
    LogEvent(kDocEventConfigStart);
    if (OpensLinkOnFileOpen()) OpenLink();
    StartWorker();
    return TRUE;
}

BOOL CUnitSetDocBase::OnSaveDocument(const std::string& path) {
    CDiskFile file;
    std::string error;
    // Cleared first: a change made while the file is written marks the
    // document again and is saved next time.
    const bool wasModified = m_bModified.exchange(false);
    bool ok = file.OpenForWriting(path, &error);
    if (ok) {
        try {
            CArchive ar(&file, CArchive::store);
            Serialize(ar);
            // The archive buffers its output, so it must be flushed before the file is committed.
            // An error in either step counts as a failed save.
            ar.Flush();
            ok = file.Commit(&error);
        } catch (const CException&) {
            ok = false;
        }
    }
    if (!ok) {
        // The host was not told that the flag was cleared, so it is put back without a notice.
        if (wasModified) m_bModified = true;
        m_pHost->MessageBox(IDS_DOC_SAVE_FAILED, IDS_DOC_ERROR, MB_ICONHAND, kNoTimeout,
                            res::FormatString(IDS_DOC_SAVE_FAILED, path.c_str()));
        return FALSE;
    }
    // The host hears of the saved state only if no change arrived during the writing.
    if (wasModified && !m_bModified) m_pHost->ModifiedChanged(false);
    return TRUE;
}

void CUnitSetDocBase::OnCloseDocument() {
    LogEvent(kDocEventConfigEnd);
    // The worker's last pass may still mark the set modified; then the last
    // changes go to the file without a prompt, as the automatic save would
    // have done a moment later.
    StopWorker();
    m_bAutoSavePending = false;
    // A set opened from a file of unknown format is untitled and therefore not written here, nor
    // is a net client's set or one without a path.
    if (IsModified() && !m_bUntitled && !units::IsNetClientMode() && !m_strPathName.empty())
        OnSaveDocument(m_strPathName);
    DeleteContents();
}

void CUnitSetDocBase::DeleteContents() {
    // Worker and link use the units, so both must be gone before the units are removed.
    StopWorker();
    CloseLink();
    DestroyLink();
    RemoveAllUnits();
    // Taken only after the worker was joined. A thread that waits for the worker's last pass must
    // not hold a lock that pass may need.
    std::lock_guard lock(m_csLists);
    m_groups.RemoveAll();
    m_programs.RemoveAll();
}

// With unsent data a net client may not close at all, and anyone else must answer yes, No being
// the preset button. The set is marked modified whatever the answer.
BOOL CUnitSetDocBase::CanCloseFrame() {
    if (!AnyUnitHasPendingWrite()) return TRUE;
    if (units::IsNetClientMode()) return FALSE;
    const int answer =
        m_pHost->MessageBox(IDS_DOC_UNSENT_DATA, IDS_DOC_WARNING, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, kNoTimeout);
    SetModifiedFlag(true);
    return answer == IDYES ? TRUE : FALSE;
}

BOOL CUnitSetDocBase::SaveModified() {
    // Only notes the wish to save, as this is also called from the worker thread.
    // DoPendingAutoSave does the writing.
    if (IsModified() && !units::IsNetClientMode() && !m_bUntitled) m_bAutoSavePending = true;
    return TRUE;
}

BOOL CUnitSetDocBase::DoPendingAutoSave() {
    // The exchange takes the request away in one step, so only one of two callers saves. TRUE
    // means that a request was pending, not that the file was written.
    if (!m_bAutoSavePending.exchange(false)) return FALSE;
    if (!m_strPathName.empty()) OnSaveDocument(m_strPathName);
    return TRUE;
}

// ---------------------------------------------------------------------------
// Worker

BOOL CUnitSetDocBase::StartWorker() {
    // A second start does nothing. A net client has no worker, which still counts as success.
    if (m_pWorkerThread.joinable() || units::IsNetClientMode()) return TRUE;
    try {
        // Made before the thread, which waits on it at once. With manual reset it stays set, so
        // the stop cannot be missed while a pass is running.
        m_hStopWorker = std::make_unique<platform::Event>(platform::Event::ResetMode::Manual);
        m_pWorkerThread = platform::StartThread(WorkerNameId(), "docworker", [this] {
            platform::SetCurrentThreadPriority(platform::ThreadPriority::BelowNormal);
            WorkerProc();
        });
    } catch (const std::exception&) {
        m_hStopWorker.reset();
        return FALSE;
    }
    return TRUE;
}

// Must not be called from the worker itself, which would wait for its own end, nor with a lock
// held that a pass needs.
void CUnitSetDocBase::StopWorker() {
    if (!m_pWorkerThread.joinable()) return;
    m_hStopWorker->Set();
    // Never killed: the worker breaks off a running pass between two units,
    // runs its last pass, and every unit call inside waits at most 2000 ms.
    m_pWorkerThread.join();
    // The worker uses the event until it ends, so it is freed only after the join.
    m_hStopWorker.reset();
}

// Each round waits, runs a pass and measures it. A set stop event ends the wait early and makes
// the pass the last one. The steady clock keeps the measuring free of changes to the system time.
void CUnitSetDocBase::WorkerProc() {
    using clock = std::chrono::steady_clock;
    long long lastPassMs = 0;
    bool first = true;
    for (;;) {
        // The length of the last pass is taken off the wait to hold the rhythm. With a cycle of
        // 1000 ms, a pass of 300 ms leaves 700, and one of 1400 ms starts the next at once. The
        // first wait is a full cycle.
        long long wait = first ? m_nWorkerCycleMs : static_cast<long long>(m_nWorkerCycleMs) - lastPassMs;
        if (wait < 0) wait = 0;
        first = false;
        const bool last = m_hStopWorker->Wait(static_cast<int>(wait));
        const auto start = clock::now();
        RunWorkerPass(last);
        if (last) return;
        lastPassMs = std::chrono::duration_cast<std::chrono::milliseconds>(clock::now() - start).count();
    }
}

// Divides the hour into access slots and tells the unit pass whether the slot is new and whether
// records are forced. Passes exclude each other through m_csPass, which is taken before m_csUnits.
void CUnitSetDocBase::RunWorkerPass(bool lastPass) {
    std::lock_guard pass(m_csPass);
    const SYSTEMTIME now = platform::GetLocalTime();
    // Example: 10:15:05.000 is 905,000 ms into the hour, which with a period of 60,000 ms is slot
    // 15.
    const DWORD msInHour = ((static_cast<DWORD>(now.wMinute) * 60 + now.wSecond) * 1000) + now.wMilliseconds;
    const DWORD slot = msInHour / SafePeriod(m_nAccessPeriod, DefaultAccessPeriod());
    const WORD newSlot = static_cast<WORD>(slot & 0xFFFF);
    const WORD lastSlot = static_cast<WORD>(m_wLastAccessSlot & 0xFFFF);
    const bool changed = newSlot != lastSlot;
    // Forced on the first pass, on the last one, and when a new hour brings the slot back to 0, as
    // from 59 to 0. A second pass in slot 0 is not forced.
    const bool forced = lastSlot == kNoAccessSlot || lastPass || (newSlot == 0 && lastSlot != 0);
    // Stored before the units are handled, so a pass broken off does not repeat its slot.
    m_wLastAccessSlot = newSlot;

    {
        std::lock_guard lock(m_csUnits);
        WorkerUnitPass(changed, forced, lastPass);
    }

    // A period of 0 hours would ask for the time on every pass.
    if (m_bPeriodicSync && m_nSyncPeriodHours > 0 && !PassAbandoned(lastPass)) {
        const DWORD tick = platform::GetTickCount();
        // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFF00 to
        // 0x100 it is 0x200, or 512 ms.
        if (tick - m_dwLastSyncTick.load() > static_cast<DWORD>(m_nSyncPeriodHours) * kMsPerHour) {
            RequestTimeSyncAll();
            m_dwLastSyncTick = tick;
        }
    }
    // Each pass asks for the automatic save if the set was changed, by this pass or by anyone
    // before it.
    SaveModified();
}

// ---------------------------------------------------------------------------
// Communication settings

CommDialogValues CUnitSetDocBase::GetCommDialogValues() {
    CommDialogValues v;
    v.port = m_strPort;
    v.baud = std::to_string(m_nBaudRate);
    v.dataBits = m_nDataBits;
    v.parity = m_nParity;
    v.stopBits = m_nStopBits;
    v.dtrControl = m_nDtrControl;
    v.rtsControl = m_nRtsControl;
    v.waitDsr = m_bWaitDsr;
    v.waitCts = m_bWaitCts;
    v.fifo = m_bFifo;
    v.transmission = m_nTransmission;
    v.responseTimeout = m_nResponseTimeout;
    v.delayBeforeSend = m_nDelayBeforeSend;
    // The dialog works in whole seconds, so a stored 1500 ms shows as 1 and goes back as 1000.
    v.accessSeconds = m_nAccessPeriod / 1000;
    v.bandSeconds = m_nForbiddenBand / 1000;
    v.syncAfterConnect = m_bSyncAfterConnect;
    v.periodicSync = m_bPeriodicSync;
    v.syncHours = m_nSyncPeriodHours;
    v.capture = m_bCapture;
    v.captureFile = m_strCaptureFile;
    return v;
}

void CUnitSetDocBase::StoreCommDialogValues(const CommDialogValues& v) {
    m_strPort = v.port;
    // The numeric value of the text: its leading digits.
    DWORD baud = 0;
    // "9600 Bd" gives 9600, and a text that does not start with a digit gives 0.
    for (char c : v.baud) {
        if (c < '0' || c > '9') break;
        baud = baud * 10 + static_cast<DWORD>(c - '0');
        // Stops before the number can overflow: from at most 100,000,000 the next digit gives at
        // most 1,000,000,009, which a DWORD holds.
        if (baud > 100'000'000) break;
    }
    m_nBaudRate = baud;
    m_nDataBits = v.dataBits;
    m_nParity = v.parity;
    m_nStopBits = v.stopBits;
    m_nDtrControl = v.dtrControl;
    m_nRtsControl = v.rtsControl;
    m_bWaitDsr = v.waitDsr;
    m_bWaitCts = v.waitCts;
    m_bFifo = v.fifo;
    m_nTransmission = v.transmission;
    m_nResponseTimeout = v.responseTimeout;
    m_nDelayBeforeSend = v.delayBeforeSend;
    // A period of 0 is stored as it is; RunWorkerPass puts the family's default in its place.
    m_nAccessPeriod = v.accessSeconds * 1000;
    m_nForbiddenBand = v.bandSeconds * 1000;
    m_bSyncAfterConnect = v.syncAfterConnect;
    // A period of 0 hours switches the periodic sync off.
    m_bPeriodicSync = v.periodicSync && v.syncHours != 0;
    m_nSyncPeriodHours = v.syncHours;
    m_bCapture = v.capture;
    m_strCaptureFile = v.captureFile;
}

void CUnitSetDocBase::OnCommDialogOk(const CommDialogValues& values) {
    {
        // The worker reads these settings in its passes: none sees half of them.
        std::lock_guard pass(m_csPass);
        StoreCommDialogValues(values);
    }
    // Called after the pass lock is released, so the worker is not held up while the settings take
    // effect.
    ApplyCommunicationSettings();
}

// ---------------------------------------------------------------------------
// Operation status

void CUnitSetDocBase::SetOperationStatus(UINT textId, WORD address, DWORD value1, DWORD value2) {
    {
        // The text and its values change together under this lock, so a reader never gets the text
        // of one status with the values of another.
        std::lock_guard lock(m_csUnits);
        m_nStatusId = textId;
        m_wStatusAddress = address;
        // Only the low 16 bits are kept: 0x12345 becomes 0x2345.
        m_wStatusValue1 = static_cast<WORD>(value1);
        m_wStatusValue2 = static_cast<WORD>(value2);
    }
    // The masks have their own lock: the link thread never takes m_csLists,
    // and holds no other lock here.
    SetClientFlag(kAllClients, DOCSECT_STATUS, TRUE, TRUE);
}

CUnitSetDocBase::OperationStatus CUnitSetDocBase::GetOperationStatus() {
    std::lock_guard lock(m_csUnits);
    return {m_nStatusId, m_wStatusAddress, m_wStatusValue1, m_wStatusValue2};
}

// ---------------------------------------------------------------------------
// Section masks

void CUnitSetDocBase::ResizeMasks(WORD n) {
    const bool client = units::IsNetClientMode();
    std::lock_guard lock(m_csMasks);
    // Growing gives every client a fresh mask, also those that were there before, so on a server
    // all of them get the sections of a new client. With the same or a smaller number a server
    // adds those bits to the remaining masks. A net client starts from 0 and keeps its bits when
    // shrinking.
    if (n > m_clientMasks.size()) {
        m_clientMasks.assign(n, client ? 0 : kNewClientDocMask);
    } else {
        m_clientMasks.resize(n);
        if (!client)
            for (DWORD& mask : m_clientMasks) mask |= kNewClientDocMask;
    }
}

void CUnitSetDocBase::SetClientCount(WORD n) {
    ResizeMasks(n);
    SetUnitsClientCount(n);
}

WORD CUnitSetDocBase::GetClientCount() {
    std::lock_guard lock(m_csMasks);
    return static_cast<WORD>(m_clientMasks.size());
}

void CUnitSetDocBase::SetClientFlag(WORD client, BYTE section, BOOL bSet, BOOL bAllOthers) {
    // A mask has 32 bits, and shifting by more than 31 would be undefined. Section 3 has the value
    // 8.
    if (section > 31) return;
    const DWORD bit = 1u << section;
    std::lock_guard lock(m_csMasks);
    for (std::size_t i = 0; i < m_clientMasks.size(); ++i) {
        // With bAllOthers the given client is the one left out, and an index beyond the table then
        // reaches all clients. Without it such an index reaches none.
        const bool hit = bAllOthers ? i != client : i == client;
        if (!hit) continue;
        if (bSet)
            m_clientMasks[i] |= bit;
        else
            m_clientMasks[i] &= ~bit;
    }
}

DWORD CUnitSetDocBase::GetClientMask(WORD client) {
    std::lock_guard lock(m_csMasks);
    // An unknown client has nothing to fetch and gets 0.
    return client < m_clientMasks.size() ? m_clientMasks[client] : 0;
}

// ---------------------------------------------------------------------------
// Programs

CProgram* CUnitSetDocBase::AddProgram(int type, WORD* pKey, const BYTE* data) {
    // Adds a program under the smallest free key, appends the key to its name, as in " 5", and
    // selects it. Views and clients are told only after the list lock is released, so they can
    // read the list. Null means the record could not be inserted.
    CProgram* program = nullptr;
    {
        std::lock_guard lock(m_csLists);
        const WORD key = SmallestFreeProgramKey();
        // Filled in before the insertion, so the caller must go by the returned pointer and not by
        // the key.
        if (pKey) *pKey = key;
        if (!m_programs.Insert(key)) return nullptr;
        program = m_programs.Current();
        program->m_strName += " " + std::to_string(key);
        program->SetType(type, data);
        m_nSelProgram = key;
    }
    SetModifiedFlag(true);
    UpdateAllViews(HINT_PROGRAMS);
    SetClientFlag(kAllClients, DOCSECT_PROGRAMS, TRUE, TRUE);
    return program;
}

// ---------------------------------------------------------------------------
// Serialisation pieces

WORD CUnitSetDocBase::CheckedCount(CArchive& ar, WORD count, unsigned minBytes) {
    // Refuses a count the rest of the file cannot hold before any record is made: 1000 records of
    // at least 17 bytes need 17,000. The product is formed in 64 bits and cannot overflow.
    if (static_cast<std::uint64_t>(count) * minBytes > ar.Remaining())
        throw CArchiveException(CArchiveException::endOfFile);
    return count;
}

// An unknown version is no exception: the method returns false, and the flag makes OnOpenDocument
// treat the set as untitled.
bool CUnitSetDocBase::ReadFileVersion(CArchive& ar, WORD oldest, WORD newest, WORD* version) {
    ar >> *version;
    if (*version >= oldest && *version <= newest) return true;
    m_bUnknownFormat = true;
    m_pHost->MessageBox(IDS_DOC_UNKNOWN_FORMAT, IDS_DOC_ERROR, MB_ICONHAND, kNoTimeout);
    return false;
}

// The archive holds no names, so both branches must list the same members in the same order. A
// change on one side alone makes existing files unreadable.
void CUnitSetDocBase::SerializeLinkFields(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << m_strPort << m_nBaudRate << m_nDataBits << m_nParity << m_nStopBits << m_nDtrControl << m_nRtsControl
           << m_bWaitDsr << m_bWaitCts << m_nResponseTimeout << m_nDelayBeforeSend << m_nAccessPeriod
           << m_nForbiddenBand << m_nTransmission << m_bFifo << m_bSyncAfterConnect;
    } else {
        ar >> m_strPort >> m_nBaudRate >> m_nDataBits >> m_nParity >> m_nStopBits >> m_nDtrControl >>
            m_nRtsControl >> m_bWaitDsr >> m_bWaitCts >> m_nResponseTimeout >> m_nDelayBeforeSend >>
            m_nAccessPeriod >> m_nForbiddenBand >> m_nTransmission >> m_bFifo >> m_bSyncAfterConnect;
    }
}

void CUnitSetDocBase::SerializeLists(CArchive& ar, WORD version) {
    // Held for the whole list, so the count written first matches the records that follow.
    std::lock_guard lock(m_csLists);
    if (ar.IsStoring()) {
        ar << static_cast<WORD>(m_groups.GetCount());
        for (auto& node : m_groups) {
            ar << node.key;
            node.record.Serialize(ar, version);
        }
        ar << static_cast<WORD>(m_programs.GetCount());
        for (auto& node : m_programs) {
            ar << node.key;
            node.record.Serialize(ar, version);
        }
        return;
    }
    // Smallest records: key, an empty name and the seven day programs of a
    // group; key, name, flags and 24 values of a program.
    WORD count = 0;
    ar >> count;
    // 17 bytes are the least a group can take, so 100 groups need at least 1700 bytes still to
    // come.
    count = CheckedCount(ar, count, 2 + 1 + 14);
    for (WORD i = 0; i < count; ++i) {
        WORD key = 0;
        ar >> key;
        // Insert fails for a key that is already there. A file with a duplicate key is thus
        // refused as a whole, and ReadFile clears what was read so far.
        if (!m_groups.Insert(key)) throw CArchiveException(CArchiveException::generic);
        m_groups.Current()->Serialize(ar, version);
    }
    ar >> count;
    count = CheckedCount(ar, count, 2 + 1 + kProgramBytes);
    for (WORD i = 0; i < count; ++i) {
        WORD key = 0;
        ar >> key;
        if (!m_programs.Insert(key)) throw CArchiveException(CArchiveException::generic);
        m_programs.Current()->Serialize(ar, version);
    }
}

// Sets the values both families share and takes the rest from the family's defaults. ReadFile
// relies on it, through ResetSettings, to undo a half-read file.
void CUnitSetDocBase::ResetCommonSettings(const FamilyDefaults& d) {
    m_strPort = "COM2";
    m_nBaudRate = d.baudRate;
    m_nDataBits = 8;
    m_nParity = d.parity;
    m_nStopBits = d.stopBits;
    m_nDtrControl = d.dtrControl;
    m_nRtsControl = d.rtsControl;
    m_bWaitDsr = m_bWaitCts = FALSE;
    m_nTransmission = 0;
    m_bFifo = TRUE;
    m_bSyncAfterConnect = TRUE;
    m_bCapture = FALSE;
    m_strCaptureFile = d.captureFile;
    // Together with the next line: a time sync every two hours until the user or a file says
    // otherwise.
    m_bPeriodicSync = TRUE;
    m_nSyncPeriodHours = 2;
    m_nResponseTimeout = d.responseTimeout;
    m_nDelayBeforeSend = d.delayBeforeSend;
    m_nAccessPeriod = d.accessPeriod;
    m_nForbiddenBand = d.forbiddenBand;
    m_bArchActual = m_bLogEvents = m_bArchDesired = m_bArchConsumption = FALSE;
    // The archive periods are in minutes, while the access period above is in milliseconds.
    m_nPeriodActual = 5;
    m_nPeriodDesired = 30;
    m_nPeriodConsumption = d.periodConsumption;
    m_bWriteAllOnOpen = FALSE;
}
