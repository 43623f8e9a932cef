// CUnitSetDocBase: the data side of a unit-set document, the configuration
// of one network of control units: link and archiving settings, groups,
// programs, the current selections, the document's life from construction
// to closing, the automatic save and the 5-second worker. The two families
// (CGKavrelSetDoc, CKavrelSetDoc) derive from CUnitSetDoc<unit class> below
// and add what differs: their settings, file layout, worker steps and link.
//
// Locks: m_csUnits guards the unit list and its cursor, the operation status
// and the pending-byte totals; m_csLists guards groups and programs and is
// taken only on the user-interface thread. m_csUnits is always taken before
// a unit's own lock, never while one is held. The section masks of the
// network connections have a lock of their own that is never held while
// another lock is taken, so that the link thread can flag a section.
#pragma once

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "config/archive_sink.h"
#include "config/doc_host.h"
#include "config/set_rows.h"
#include "foundation/archive.h"
#include "foundation/settings/archiving_dialog_values.h"
#include "foundation/key_list.h"
#include "platform/event.h"
#include "platform/win_types.h"
#include "units/group_record.h"
#include "units/program.h"
#include "units/unit_common.h"
#include "units/unit_lock.h"

// Sections of a document that the network connections receive.
inline constexpr BYTE DOCSECT_UNITS = 0;
inline constexpr BYTE DOCSECT_GROUPS = 1;
inline constexpr BYTE DOCSECT_PROGRAMS = 2;
// Unit data travel in the units' own masks; this bit never stands in a
// document mask.
inline constexpr BYTE DOCSECT_UNITDATA = 3;
inline constexpr BYTE DOCSECT_LINK = 4;
inline constexpr BYTE DOCSECT_STATUS = 5;
// A new connection of a server first gets the link state and the status.
inline constexpr DWORD kNewClientDocMask = (1u << DOCSECT_LINK) | (1u << DOCSECT_STATUS);

// String ids of the documents.
enum : UINT {
    IDS_DOC_WARNING = 58022,
    IDS_DOC_ERROR = 58023,
    IDS_DOC_OUT_OF_MEMORY = 58037,
    IDS_DOC_UNKNOWN_FORMAT = 58067,
    IDS_DOC_STATUS_DISCONNECTED = 58068,
    IDS_DOC_UNSENT_DATA = 58081,
    IDS_DOC_BASIC_PROGRAM = 58137,
    IDS_DOC_PROGRAM_NAME = 58027,
    IDS_DOC_WORKER_G = 12131,
    IDS_DOC_WORKER = 12132,
    IDS_DOC_OPEN_FAILED = 59101,
    IDS_DOC_BAD_FILE = 59102,
    IDS_DOC_SAVE_FAILED = 59103,
    IDS_DOC_LINK_FAILED = 59104,
    IDS_DOC_COMM_CAPTION = 58080,
    IDS_DOC_NEWER_MODEL = 59106,
};

// The link settings as the communication dialogs show and edit them.
struct CommDialogValues {
    std::string port;
    std::string baud;  // decimal text
    BYTE dataBits = 8, parity = 0, stopBits = 0;
    DWORD dtrControl = 0, rtsControl = 0;
    BOOL waitDsr = FALSE, waitCts = FALSE, fifo = TRUE;
    DWORD transmission = 0;                  // older family
    DWORD responseTimeout = 0, delayBeforeSend = 0;
    DWORD delayAfterSend = 0;                // older family
    DWORD accessSeconds = 0, bandSeconds = 0;
    BOOL syncAfterConnect = TRUE, periodicSync = TRUE;
    BYTE syncHours = 2;
    BOOL capture = FALSE;
    std::string captureFile;
    BOOL modem = FALSE;                      // G family: connection through a modem line
    int modemLine = -1;
    std::string modemDial;
};

class CUnitSetDocBase {
public:
    static constexpr unsigned kWorkerCycleMs = 5000;
    static constexpr WORD kNoAccessSlot = 0xFFFF;
    static constexpr DWORD kMsPerHour = 3'600'000;

    explicit CUnitSetDocBase(IDocHost* host);
    virtual ~CUnitSetDocBase();
    CUnitSetDocBase(const CUnitSetDocBase&) = delete;
    CUnitSetDocBase& operator=(const CUnitSetDocBase&) = delete;

    IDocHost& Host() { return *m_pHost; }

    // ---- The document's life (user-interface thread) --------------------
    virtual BOOL OnNewDocument();
    // Reads the file (an empty file leaves the document as constructed),
    // then opens the link and starts the worker. FALSE (with the error shown
    // and the document emptied) when the file cannot be read whole.
    virtual BOOL OnOpenDocument(const std::string& path);
    // Writes the file atomically; FALSE (shown) when it could not be written.
    virtual BOOL OnSaveDocument(const std::string& path);
    // The window closes or the program ends: end event, worker stopped, a
    // modified set with a file saved once more, contents deleted.
    virtual void OnCloseDocument();
    virtual void DeleteContents();
    // FALSE keeps the window open.
    virtual BOOL CanCloseFrame();
    // Never asks: requests the automatic save of a modified set with a file.
    BOOL SaveModified();
    // Called once a second by the application: serves a requested save.
    BOOL DoPendingAutoSave();
    BOOL IsAutoSavePending() const { return m_bAutoSavePending.load(); }

    virtual void Serialize(CArchive& ar) = 0;

    void SetTitle(const std::string& title);
    const std::string& GetTitle() const { return m_strTitle; }
    void SetPathName(const std::string& path);
    const std::string& GetPathName() const { return m_strPathName; }
    bool IsModified() const { return m_bModified.load(); }
    void SetModifiedFlag(bool modified = true);
    bool IsUntitled() const { return m_bUntitled; }

    // ---- Views --------------------------------------------------------------
    // Posts WM_DOC_CHANGED to the views; takes no lock (any thread).
    void NotifyViews(WORD unitIndex, BOOL bModified);
    void UpdateAllViews(DWORD hint) { m_pHost->UpdateAllViews(hint); }

    // ---- Worker ---------------------------------------------------------------
    BOOL StartWorker();
    void StopWorker();
    bool IsWorkerRunning() const { return m_pWorkerThread.joinable(); }
    // One pass of the worker cycle; tests drive it by hand.
    void RunWorkerPass(bool lastPass);
    // The time between the starts of two passes (tests shorten it).
    void SetWorkerCycleMs(unsigned ms) { m_nWorkerCycleMs = ms ? ms : kWorkerCycleMs; }

    // ---- Communication settings (the dialogs come with the windows) ------------
    virtual CommDialogValues GetCommDialogValues();
    // The dialog ended with OK: the values are stored, the link closed, the
    // set marked configured and modified, and the link opened again (G: only
    // for a serial connection).
    void OnCommDialogOk(const CommDialogValues& values);

    // ---- Operation status (link thread) and pending totals ---------------------
    void SetOperationStatus(UINT textId, WORD address, DWORD value1, DWORD value2);
    struct OperationStatus {
        UINT textId;
        WORD address, value1, value2;
    };
    OperationStatus GetOperationStatus();
    // Recomputes m_nPendingRead/Write from the units (not in client mode).
    virtual void UpdatePendingCounts() = 0;

    // ---- Section masks of the network connections -------------------------------
    // Sizes the masks to the network's connection slots and every unit's
    // masks with them.
    void SetClientCount(WORD n);
    WORD GetClientCount();
    // client kAllClients with bAllOthers: every connection.
    void SetClientFlag(WORD client, BYTE section, BOOL bSet, BOOL bAllOthers);
    DWORD GetClientMask(WORD client);
    // A client took the connection slot: it first gets the link state and
    // the status again, the units' status sections too.
    void OnClientConnected(WORD client);
    // Writes the next pending section for the connection; FALSE when there
    // is nothing worth sending (the caller drops what was written).
    virtual BOOL WriteNetSection(WORD client, CArchive& ar) = 0;
    // Applies one received section from the connection. Returns the section
    // number applied, or -1 when it was ignored (unknown connection, unknown
    // number, or a unit list that a server does not take from a client). A
    // malformed section throws CArchiveException.
    virtual int ReadNetSection(WORD client, CArchive& ar) = 0;
    // A client's write-all request carried out here: every block of every
    // unit marked for writing, the link woken.
    void WriteAllUnits();

    // ---- Programs and groups (user-interface thread, m_csLists) ------------------
    // A program under the smallest free key, selected; nullptr when no
    // record could be made (*pKey still receives the key).
    CProgram* AddProgram(int type, WORD* pKey, const BYTE* data);
    WORD SmallestFreeProgramKey();
    WORD SmallestFreeGroupKey();
    // A group under the smallest free key, named after it, selected.
    void AddGroup();
    // Rename the selected group or program; an empty name changes nothing,
    // but the lists are told in any case, so that they show the old name.
    void SetGroupName(const std::string& name);
    void SetProgramName(const std::string& name);
    // After a confirmation: the group goes and every room leaves it.
    virtual void DeleteGroup(WORD key) = 0;
    // After a confirmation: the program goes; unit slots holding it keep
    // its values as the unit's own program.
    virtual void DeleteProgram(WORD key) = 0;
    // Renames the selected room or device (not to an empty name).
    virtual void SetRoomName(const std::string& name) = 0;
    // Puts the selected room into the group, taking over the group's day
    // programs, or takes it out of its group with key 0.
    virtual void AddRoomToGroup(WORD key) = 0;
    virtual int CountRoomsInGroup(WORD key) = 0;
    virtual int CountProgramUse(WORD key) = 0;

    // ---- The unit list (the configuration command, user-interface thread) ----------
    // Before the unit-list dialog: the worker and the link stop.
    void BeginUnitListEdit();
    // After it: when something changed, the change is logged, the units
    // added in the dialog are prepared, the views and the clients are told;
    // the link and the worker start again in any case. Questions are asked
    // only while no lock is held.
    void EndUnitListEdit(bool changed);
    // A new unit of the family with the constructor's address and name,
    // flagged new, appended; its list position, -1 when none was made.
    virtual int AddNewUnit() = 0;
    // Removes the unit at the list position (no question).
    virtual void RemoveUnitAt(int position) = 0;
    virtual std::vector<std::string> ReadUnitNames() = 0;
    // The bus address of another unit than the one at `position` equals
    // `address`.
    virtual bool IsAddressTaken(WORD address, int position) = 0;

    // ---- Service commands (user-interface thread) ----------------------------------
    void OnServiceWriteAll();
    void OnServiceSyncTime();
    void OnServiceResetConsumption();
    // The enable rules of the commands.
    bool CanWriteAll() const { return m_bConnected != 0; }
    virtual bool CanSyncOrReset() const { return m_bConnected != 0; }
    static bool CanChangeSettings();
    // Wrong administrator passwords given to the reset of this family in
    // this run; more than three end the program.
    virtual int& WrongPasswordCount() = 0;
    // The texts of the status panes.
    std::string OperationStatusText();
    std::string CountsText();
    std::string SelectedGroupName();
    std::string SelectedProgramName();
    // The temperature/consumption switch of the lists.
    void ToggleConsumption();
    // The archiving dialog's values, and its OK: the values stored, the set
    // modified.
    virtual ArchivingDialogValues GetArchivingValues();
    virtual void OnArchivingDialogOk(const ArchivingDialogValues& values);
    // The "write all after opening" switch of the unit-list dialog.
    void SetWriteAllOnOpen(BOOL on);

    // ---- Names (user-interface thread) ----------------------------------------------
    // The room of sel (unit position << 16 | room): its name, empty when
    // there is none.
    virtual std::string GetRoomName(int sel) = 0;
    // The name of the unit of the selected room; false without one.
    virtual bool GetSelectedUnitName(std::string* name) = 0;
    // Renames the unit of the selected room (the views, the clients and the
    // other documents are told even when the unit could not be locked).
    virtual void SetSelectedUnitName(const std::string& name) = 0;
    // After loading a file: every unset group day takes what its first
    // member room runs that day.
    virtual void ResolveGroupPrograms() = 0;
    // The program names Monday to Sunday of a room or of a group.
    virtual BOOL GetRoomWeekProgramNames(int sel, std::string names[7]) = 0;
    virtual BOOL GetGroupWeekProgramNames(WORD key, std::string names[7]) = 0;

    // ---- What the lists show (user-interface thread) ------------------------------
    std::vector<SetGroupRow> ReadGroupRows();
    std::vector<SetProgramRow> ReadProgramRows();
    virtual std::vector<SetRoomRow> ReadRoomRows() = 0;
    // The program names of a room (sel as m_nSelRoom) or of a group (those
    // its first member runs), Monday first; FALSE with seven empty names
    // when there is no such room or member.
    // G-family devices have types (room, boiler, switch); older rooms not.
    virtual bool HasDeviceTypes() const = 0;
    // The selection the unit drawings and exports get while the group list
    // is focused: minus the selected group, or 0 (every room) when no group
    // is selected, also after a deletion that was not confirmed.
    int GroupDrawSelection() const { return m_nSelGroup >= 1 ? -m_nSelGroup : 0; }

    // ---- Members (names as the rest of the program uses them) ---------------------
    std::string m_strName;
    BOOL m_bConfigured = FALSE;
    BOOL m_bShowConsumption = FALSE;
    BOOL m_bUntitled = TRUE;
    std::recursive_mutex m_csUnits;
    std::recursive_mutex m_csLists;
    CKeyList<CGroupRecord> m_groups;
    CKeyList<CProgram> m_programs;
    DWORD m_nPendingRead = 0;
    DWORD m_nPendingWrite = 0;
    int m_nSelRoom = -1;
    int m_nSelGroup = 0;
    int m_nSelProgram = -1;
    // G: the link is connected; older: the link handle (nonzero = open).
    DWORD m_bConnected = 0;
    int m_nListMode = 1;

    // Link settings shared by both families (defaults set by the family).
    std::string m_strPort = "COM2";
    DWORD m_nBaudRate = 0;
    BYTE m_nDataBits = 8;
    BYTE m_nParity = 0;
    BYTE m_nStopBits = 0;
    DWORD m_nDtrControl = 0;
    DWORD m_nRtsControl = 0;
    BOOL m_bWaitDsr = FALSE;
    BOOL m_bWaitCts = FALSE;
    DWORD m_nTransmission = 0;
    BOOL m_bFifo = TRUE;
    BOOL m_bSyncAfterConnect = TRUE;
    BOOL m_bCapture = FALSE;
    std::string m_strCaptureFile;
    BOOL m_bPeriodicSync = TRUE;
    BYTE m_nSyncPeriodHours = 2;
    std::atomic<DWORD> m_dwLastSyncTick{0};
    DWORD m_nResponseTimeout = 0;
    DWORD m_nDelayBeforeSend = 0;
    DWORD m_nAccessPeriod = 0;
    DWORD m_nForbiddenBand = 0;

    BOOL m_bDragSource = FALSE;
    UINT m_nStatusId = IDS_DOC_STATUS_DISCONNECTED;
    WORD m_wStatusAddress = 0;
    WORD m_wStatusValue1 = 0;
    WORD m_wStatusValue2 = 0;

    BOOL m_bArchActual = FALSE;
    BOOL m_bLogEvents = FALSE;
    BOOL m_bArchDesired = FALSE;
    BOOL m_bArchConsumption = FALSE;
    DWORD m_nPeriodActual = 5;
    DWORD m_nPeriodDesired = 30;
    DWORD m_nPeriodConsumption = 0;
    DWORD m_wLastAccessSlot = kNoAccessSlot;
    BOOL m_bWriteAllOnOpen = FALSE;

    // ---- Time helpers of the worker and the archive entry points ---------------
    static DWORD MinuteOfMonth(const SYSTEMTIME& t) {
        return (static_cast<DWORD>(t.wDay) * 24 + t.wHour) * 60 + t.wMinute;
    }
    // A period of 0 (from a file or a dialog) is replaced by the default, so
    // that no slot computation divides by zero.
    static DWORD SafePeriod(DWORD period, DWORD fallback) { return period ? period : fallback; }

protected:
    // Family parts.
    virtual void ResetSettings() = 0;
    // The link and archiving defaults where the two families differ.
    struct FamilyDefaults {
        DWORD baudRate;
        BYTE parity;
        BYTE stopBits;
        DWORD dtrControl;
        DWORD rtsControl;
        const char* captureFile;
        DWORD responseTimeout;
        DWORD delayBeforeSend;
        DWORD accessPeriod;
        DWORD forbiddenBand;
        DWORD periodConsumption;
    };
    // Every link and archiving setting both families have, to its default.
    void ResetCommonSettings(const FamilyDefaults& defaults);
    virtual unsigned WorkerNameId() const = 0;
    virtual DWORD DefaultAccessPeriod() const = 0;
    // Step 3 of a worker pass, under m_csUnits. Returns early (unless
    // lastPass) when the stop was requested between two units.
    virtual void WorkerUnitPass(bool changed, bool forced, bool lastPass) = 0;
    // The units flagged new: true when at least one is.
    virtual bool HasNewUnits() = 0;
    // Prepares the units flagged new (the family's rule; G: read them from
    // the unit when readFromUnits) and clears their flag.
    virtual void PrepareNewUnits(bool readFromUnits) = 0;
    // Whether the family asks before the preparation (G).
    virtual bool AsksBeforePreparing() const { return false; }
    // Write all after the confirmation (G client: the request to the server).
    virtual void WriteAllConfirmed();
    // The reset of every unit's consumption, logged per unit.
    virtual void ResetConsumptionAll() = 0;
    // The basic program, added when there is none; nullptr when none could
    // be made.
    CProgram* BasicProgram(WORD* pKey);
    virtual void RequestTimeSyncAll() = 0;
    virtual void MarkAllUnitsForWriting() = 0;
    virtual BOOL AnyUnitHasPendingWrite() = 0;
    virtual void RemoveAllUnits() = 0;
    virtual DWORD UnitCount() = 0;
    // After the file was read and the name set (G: the back-fill).
    virtual void OnFileLoaded() {}
    // Opening at OnOpenDocument (G: serial links only).
    virtual bool OpensLinkOnFileOpen() const { return true; }
    virtual BOOL OpenLink() = 0;
    virtual void CloseLink() = 0;
    virtual void DestroyLink() = 0;
    virtual void SetUnitsClientCount(WORD n) = 0;
    virtual void MarkUnitsClientStatusChanged(WORD client) = 0;
    virtual void StoreCommDialogValues(const CommDialogValues& values);
    virtual void ApplyCommunicationSettings() = 0;

public:
    // Tells an open link that unit data or requests were marked.
    virtual void WakeLink() = 0;

protected:

    void LogEvent(WORD code);
    IArchiveSink& Sink() { return CurrentArchiveSink(); }
    // True in a pass that should break off because the stop was requested.
    bool PassAbandoned(bool lastPass) const { return !lastPass && m_hStopWorker && m_hStopWorker->IsSet(); }

    // Serialisation pieces shared by both families.
    void SerializeLinkFields(CArchive& ar);
    // Renames the record of key (not to an empty name); the views and the
    // clients hear of it in any case.
    template <typename T>
    void RenameRecord(CKeyList<T>& list, int key, const std::string& name, DWORD hint, BYTE section);
    // Reads the version word of a set file; a version outside oldest..newest
    // marks the format unknown, shows the error and gives false.
    bool ReadFileVersion(CArchive& ar, WORD oldest, WORD newest, WORD* version);
    void SerializeLists(CArchive& ar, WORD version);
    // A count read from a file: at most what the remaining bytes can hold
    // with records of at least minBytes each; else the file is refused.
    static WORD CheckedCount(CArchive& ar, WORD count, unsigned minBytes);
    // Set by Serialize when the version word is outside the family's range.
    bool m_bUnknownFormat = false;

    IDocHost* m_pHost;

private:
    void WorkerProc();
    BOOL ReadFile(const std::string& path);
    void ResizeMasks(WORD n);

    std::string m_strTitle;
    std::string m_strPathName;
    std::atomic<bool> m_bModified{false};
    std::atomic<bool> m_bAutoSavePending{false};

    std::thread m_pWorkerThread;
    std::unique_ptr<platform::Event> m_hStopWorker;
    unsigned m_nWorkerCycleMs = kWorkerCycleMs;
    // A pass run by hand never overlaps one of the worker.
    std::mutex m_csPass;

    std::mutex m_csMasks;
    std::vector<DWORD> m_clientMasks;
};

// The unit list of one family: a CKeyList of owned unit pointers in list
// order, always walked under m_csUnits.
template <typename TUnit>
class CUnitSetDoc : public CUnitSetDocBase {
public:
    using CUnitSetDocBase::CUnitSetDocBase;
    ~CUnitSetDoc() override { DestroyUnits(); }

    TUnit* GetFirstUnit() {
        std::lock_guard lock(m_csUnits);
        TUnit** p = m_units.First();
        return p ? *p : nullptr;
    }
    TUnit* GetNextUnit() {
        std::lock_guard lock(m_csUnits);
        TUnit** p = m_units.Next();
        return p ? *p : nullptr;
    }
    // Only the low 16 bits are the position, so a room selection shifted
    // right by 16 can be passed as it is.
    TUnit* GetUnitByIndex(int position) {
        std::lock_guard lock(m_csUnits);
        const WORD wanted = static_cast<WORD>(position & 0xFFFF);
        WORD i = 0;
        for (TUnit** p = m_units.First(); p; p = m_units.Next(), ++i)
            if (i == wanted) return *p;
        return nullptr;
    }
    TUnit* GetUnitByAddress(WORD address) {
        std::lock_guard lock(m_csUnits);
        for (auto& node : m_units)
            if (node.record && UnitAddress(*node.record) == address) return node.record;
        return nullptr;
    }
    // Takes ownership (on FALSE the caller keeps the unit); key 0xFFFF
    // appends after the last key. A key already present keeps its node,
    // which takes the new unit; the unit it held is destroyed.
    BOOL AddUnit(WORD key, TUnit* unit) {
        if (!unit) return FALSE;
        std::lock_guard lock(m_csUnits);
        if (key == 0xFFFF) key = m_units.Tail() ? static_cast<WORD>(m_units.Tail()->key + 1) : 1;
        TUnit* old = nullptr;
        if (TUnit** p = m_units.Find(key)) old = *p;
        if (!m_units.Insert(key)) return FALSE;
        *m_units.Current() = unit;
        if (old != unit) delete old;
        return TRUE;
    }
    void RemoveUnit(int position) {
        std::lock_guard lock(m_csUnits);
        TUnit* unit = GetUnitByIndex(position);
        if (!unit) return;
        const WORD key = m_units.CurrentKey();
        m_units.Remove(key);
        delete unit;
    }
    DWORD GetUnitCount() {
        std::lock_guard lock(m_csUnits);
        return m_units.GetCount();
    }
    template <typename F>
    void ForEachUnit(F&& f) {
        std::lock_guard lock(m_csUnits);
        for (auto& node : m_units)
            if (node.record) f(*node.record);
    }

    BOOL WriteNetSection(WORD client, CArchive& ar) override;
    int ReadNetSection(WORD client, CArchive& ar) override;

    // Rooms, groups and programs over the units (set_lists_units.cpp).
    void DeleteGroup(WORD key) override;
    void DeleteProgram(WORD key) override;
    void SetRoomName(const std::string& name) override;
    void AddRoomToGroup(WORD key) override;
    int CountRoomsInGroup(WORD key) override;
    int CountProgramUse(WORD key) override;
    std::vector<SetRoomRow> ReadRoomRows() override;
    bool HasDeviceTypes() const override;
    // (week_program_names.cpp)

    // The unit list and names (unit_list.cpp, set_names.cpp).
    int AddNewUnit() override;
    void RemoveUnitAt(int position) override { RemoveUnit(position); }
    std::vector<std::string> ReadUnitNames() override;
    bool IsAddressTaken(WORD address, int position) override;
    std::string GetRoomName(int sel) override;
    bool GetSelectedUnitName(std::string* name) override;
    void SetSelectedUnitName(const std::string& name) override;
    void ResolveGroupPrograms() override;
    BOOL GetRoomWeekProgramNames(int sel, std::string names[7]) override;
    BOOL GetGroupWeekProgramNames(WORD key, std::string names[7]) override;
    bool HasNewUnits() override;
    // The slot id that the first member room of the group with a valid week
    // entry runs on the day; 0xFFFF when no member has one.
    WORD FindGroupDayProgram(WORD key, int day);

    void UpdatePendingCounts() override {
        std::lock_guard lock(m_csUnits);
        DWORD read = 0, write = 0;
        for (auto& node : m_units) {
            UINT r = 0, w = 0;
            if (node.record) node.record->GetPendingCounts(&r, &w);
            read += r;
            write += w;
        }
        m_nPendingRead = read;
        m_nPendingWrite = write;
    }

protected:
    static WORD UnitAddress(TUnit& unit) {
        CUnitLock lock(unit.Mutex());
        return lock ? unit.m_wAddress : 0xFFFF;
    }
    void RequestTimeSyncAll() override {
        ForEachUnit([](TUnit& u) { u.RequestCommand(UNITCMD_SYNCTIME); });
    }
    void MarkAllUnitsForWriting() override {
        ForEachUnit([](TUnit& u) { u.MarkAllBlocks(BLOCK_WRITE); });
    }
    BOOL AnyUnitHasPendingWrite() override {
        BOOL any = FALSE;
        ForEachUnit([&](TUnit& u) {
            if (u.HasPendingWrite()) any = TRUE;
        });
        return any;
    }
    DWORD UnitCount() override { return GetUnitCount(); }
    void SetUnitsClientCount(WORD n) override {
        ForEachUnit([n](TUnit& u) { u.SetClientCount(n); });
    }
    void MarkUnitsClientStatusChanged(WORD client) override {
        ForEachUnit([client](TUnit& u) { u.MarkClientStatusChanged(client); });
    }
    void RemoveAllUnits() override {
        std::lock_guard lock(m_csUnits);
        DestroyUnits();
    }

    // The unit count and records; units get the keys 0, 1, 2 ... at loading.
    void SerializeUnits(CArchive& ar, WORD version, unsigned minRecordBytes) {
        std::lock_guard lock(m_csUnits);
        if (ar.IsStoring()) {
            ar << static_cast<WORD>(m_units.GetCount());
            for (auto& node : m_units) node.record->Serialize(ar, version);
            return;
        }
        WORD count = 0;
        ar >> count;
        count = CheckedCount(ar, count, minRecordBytes);
        for (WORD i = 0; i < count; ++i) {
            std::unique_ptr<TUnit> unit(new (std::nothrow) TUnit);
            if (!unit) {
                m_pHost->MessageBox(IDS_DOC_OUT_OF_MEMORY, IDS_DOC_ERROR, MB_ICONHAND, kNoTimeout);
                // The records that follow cannot be skipped without reading
                // them: the file is refused rather than half-loaded.
                throw CArchiveException(CArchiveException::generic);
            }
            unit->Serialize(ar, version);
            if (!AddUnit(i, unit.get())) throw CArchiveException(CArchiveException::generic);
            unit.release();
        }
    }

    CKeyList<TUnit*> m_units;

private:
    void DestroyUnits() {
        for (auto& node : m_units) {
            delete node.record;
            node.record = nullptr;
        }
        m_units.RemoveAll();
    }
};
