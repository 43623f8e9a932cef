/*
 * Keeps the G-family document: its settings and file format, the worker's pass over the units, the
 * archive records and the link. Values reach the archive in three ways: polled from the units,
 * received over the link through CLinkOwner, or reconstructed for the time since the last save.
 * OpenLink either opens the port at once or starts a modem call, whose result comes back later in
 * OnModemCallDone; both end in OpenLinkNow. m_bConnected, m_hLink and m_bDialling hold the link
 * state that opening, closing and late messages must agree on.
 */
#include "config/g_kavrel_set_doc.h"

#include <algorithm>
#include <cstring>

#include "config/doc_link_owner.h"
#include "links/modem_link.h"
#include "platform/clock.h"
#include "units/unit_host.h"

// ---------------------------------------------------------------------------
// The document's side of the link.

class CGKavrelSetDoc::CLinkOwner final : public CDocLinkOwner<IMzrlLinkOwner> {
public:
    explicit CLinkOwner(CGKavrelSetDoc& doc) : CDocLinkOwner(doc), m_doc(doc) {}

    LinkUnit<IMzrlUnit> GetUnitByAddress(WORD address) override {
        return ViewOf<CGUnitLinkAdapter>(m_doc.GetUnitByAddress(address));
    }
    void ArchiveReceivedRecord(IMzrlUnit* unit, WORD address, BYTE kind, const BYTE* data, WORD count) override {
        // Every unit the link knows is a view this owner made.
        if (unit) m_doc.ArchiveReceivedRecord(static_cast<CGUnitLinkAdapter*>(unit)->Unit(), address, kind, data, count);
    }

private:
    // The base class keeps its own reference private and typed as the common document; this one
    // reaches the G units.
    CGKavrelSetDoc& m_doc;
};

// ---------------------------------------------------------------------------

CGKavrelSetDoc::CGKavrelSetDoc(IDocHost* host) : CUnitSetDoc<CGControlUnit>(host) {
    m_pLinkOwner = std::make_unique<CLinkOwner>(*this);
    ResetSettings();
}

CGKavrelSetDoc::~CGKavrelSetDoc() {
    // The worker's pass walks this object's units and settings, so it stops first. The link is
    // freed last, while the owner it was given as a raw pointer still exists.
    StopWorker();
    CloseLink();
    DestroyLink();
}

void CGKavrelSetDoc::ResetSettings() {
    ResetCommonSettings({9600, 0, 0, 0, 0, "komunikace.txt", 500, 5, 60000, 10000, 20});
    // A negative line means no modem: OpenLink then opens the port directly.
    m_nModemLine = -1;
    m_strModemDial.clear();
    m_bArchAverage = FALSE;
    m_bFillDesired = TRUE;
    m_bArchControl = FALSE;
    m_nPeriodControl = 5;
    // Zero stands for no known save, and FillMissingDesiredTemps then does nothing.
    m_ftLastSave = FILETIME{};
}

// ---------------------------------------------------------------------------
// File

void CGKavrelSetDoc::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        // The load branch reads the same fields in the same order. A new field has to go into both
        // at the same place, with a version test for files that lack it.
        ar << GSF_VERSION;
        SerializeLinkFields(ar);
        ar << m_bPeriodicSync << m_nSyncPeriodHours;
        ar << static_cast<LONG>(m_nModemLine) << m_strModemDial;
        ar << m_bArchActual << m_bLogEvents << m_nPeriodActual << m_bArchDesired << m_bArchConsumption
           << m_nPeriodDesired << m_nPeriodConsumption << m_bArchAverage << m_bWriteAllOnOpen
           << m_ftLastSave.dwLowDateTime << m_ftLastSave.dwHighDateTime << m_bFillDesired << m_bArchControl;
        // Smallest unit record: address, empty name, command mask, block
        // count, device count, device types and group ids.
        SerializeUnits(ar, GSF_VERSION, 0);
        SerializeLists(ar, GSF_VERSION);
        return;
    }
    WORD version = 0;
    // Leaving here skips the rest of the load, so m_bConfigured is not set by it.
    if (!ReadFileVersion(ar, GSF_OLDEST_VERSION, GSF_VERSION, &version)) return;
    SerializeLinkFields(ar);
    // Files before 0x0205 lack these two, and the members keep the values they had. A 0x0204 file
    // still has the modem fields that follow.
    if (version >= 0x0205) ar >> m_bPeriodicSync >> m_nSyncPeriodHours;
    if (version >= 0x0204) {
        LONG line = -1;
        ar >> line >> m_strModemDial;
        m_nModemLine = line;
    }
    ar >> m_bArchActual >> m_bLogEvents >> m_nPeriodActual >> m_bArchDesired >> m_bArchConsumption >>
        m_nPeriodDesired >> m_nPeriodConsumption >> m_bArchAverage >> m_bWriteAllOnOpen >>
        m_ftLastSave.dwLowDateTime >> m_ftLastSave.dwHighDateTime >> m_bFillDesired >> m_bArchControl;
    // The fixed fields come to 11 bytes, and each of the kMaxDevices places adds 3.
    SerializeUnits(ar, version, 2 + 1 + 2 + 4 + 2 + CGControlUnit::kMaxDevices * 3);
    SerializeLists(ar, version);
    // OpenLink refuses a document that is not configured; a loaded file counts as configured.
    m_bConfigured = TRUE;
}

BOOL CGKavrelSetDoc::OnSaveDocument(const std::string& path) {
    SYSTEMTIME now = platform::GetLocalTime();
    // The stamp is cut to the whole minute, 14:07:35 to 14:07:00, and set before the base class
    // saves, so that Serialize writes the new time.
    now.wSecond = 0;
    now.wMilliseconds = 0;
    platform::SystemTimeToFileTime(now, &m_ftLastSave);
    return CUnitSetDocBase::OnSaveDocument(path);
}

// ---------------------------------------------------------------------------
// Units

BOOL CGKavrelSetDoc::AllUnitsHaveCapability(BYTE need) {
    std::lock_guard lock(m_csUnits);
    for (auto& node : m_units)
        if (node.record && !node.record->CheckCapabilities(need)) return FALSE;
    // Also the answer for an empty unit list, which is why OpenLink checks the unit count
    // separately.
    return TRUE;
}

void CGKavrelSetDoc::WorkerUnitPass(bool changed, bool forced, bool lastPass) {
    for (auto& node : m_units) {
        // Asked before each unit, so an abandoned pass ends between two units and not in the
        // middle of one.
        if (PassAbandoned(lastPass)) return;
        CGControlUnit* unit = node.record;
        if (!unit) continue;
        if (m_bArchDesired) ArchiveUnitRecord(*unit, ARCHKIND_REQUIRED, forced);
        // Called without testing m_bArchControl, because ArchiveUnitRecord tests it itself.
        ArchiveUnitRecord(*unit, ARCHKIND_REGULATION, forced);
        if (changed) unit->RequestLevelFlagsRead();
        // Three separate tests rather than one joined condition, so that all three states are
        // updated even when the first has changed.
        if (unit->UpdateOverlayState()) NotifyViews(0, TRUE);
        if (unit->UpdateExchangeState()) NotifyViews(0, TRUE);
        if (unit->UpdateTelephoneState()) NotifyViews(0, TRUE);
    }
}

// ---------------------------------------------------------------------------
// Archive records

BOOL CGKavrelSetDoc::ArchiveUnitRecord(CGControlUnit& unit, BYTE kind, BOOL forced) {
    const SYSTEMTIME now = platform::GetLocalTime();
    const DWORD minute = MinuteOfMonth(now);
    WORD values[CGControlUnit::kMaxDevices];
    UINT count = CGControlUnit::kMaxDevices;
    DWORD* last = nullptr;
    BOOL changed = FALSE;
    if (!unit.GetArchiveValues(kind, values, &count, &last, &changed, &now)) return FALSE;
    // A change of the values is recorded at once, without waiting for the next period.
    if (changed) forced = TRUE;
    if (kind == ARCHKIND_REQUIRED && !m_bArchDesired) return FALSE;
    if (kind == ARCHKIND_REGULATION && !m_bArchControl) return FALSE;
    if (!last) return FALSE;
    const DWORD period = kind == ARCHKIND_REQUIRED ? SafePeriod(m_nPeriodDesired, 30) : SafePeriod(m_nPeriodControl, 5);
    {
        CUnitLock lock(unit.Mutex());
        if (!lock) return FALSE;
        // Integer division numbers the periods: with period 30, minute 1234 lies in period 41. A
        // last record at 1200 (period 40) makes it due, one at 1230 does not. Testing for
        // inequality instead of greater also catches the new month, when the minute count starts
        // again.
        if (!forced && minute / period == *last / period) return FALSE;
    }
    WORD address;
    {
        CUnitLock lock(unit.Mutex());
        if (!lock) return FALSE;
        address = unit.m_wAddress;
    }
    // The lock scopes above have ended before the record is handed over. A refused record leaves
    // *last alone, so a period without a record stays due for the next pass.
    if (!Sink().AddArchiveRecord(m_strName.c_str(), address, kind, values, count)) return FALSE;
    CUnitLock lock(unit.Mutex());
    if (lock) *last = minute;
    return TRUE;
}

// Turns a block from the link into one archive record: a time taken from the block or the clock,
// then one value per device. The kinds differ in header length and in where the time comes from.
// *last moves on only after the sink has accepted the record.
BOOL CGKavrelSetDoc::ArchiveReceivedRecord(CGControlUnit& unit, WORD address, BYTE kind, const BYTE* data,
                                           WORD count) {
    DWORD* last = nullptr;
    if (!unit.GetArchiveTimePtr(kind, &last) || !last || !data) return FALSE;
    WORD unitAddress, devices;
    {
        CUnitLock lock(unit.Mutex());
        if (!lock) return FALSE;
        unitAddress = unit.m_wAddress;
        // Capped because it bounds the writes into the values array below.
        devices = std::min<WORD>(unit.m_wDeviceCount, CGControlUnit::kMaxDevices);
    }
    BYTE when[4] = {};  // month, day, hour, minute
    UINT header = 0;
    const SYSTEMTIME now = platform::GetLocalTime();
    switch (kind) {
    case ARCHKIND_ACTUAL:
        // The block starts with hour, minute, day and month, which are put into the order of
        // `when`.
        if (!m_bArchActual || count < 4) return FALSE;
        when[0] = data[3];
        when[1] = data[2];
        when[2] = data[0];
        when[3] = data[1];
        // Takes records from the first six minutes of a period only. With period 20, minute 45
        // leaves 5 and is taken, minute 46 leaves 6 and is dropped. A period of 6 or less drops
        // none.
        if (when[3] % SafePeriod(m_nPeriodActual, 5) >= 6) return FALSE;
        header = 4;
        break;
    case ARCHKIND_CONSUMPTION: {
        // This block carries no time, so the values start at byte 0 and the clock supplies the
        // date. At most one record per period is taken.
        if (!m_bArchConsumption) return FALSE;
        const DWORD period = SafePeriod(m_nPeriodConsumption, 20);
        {
            CUnitLock lock(unit.Mutex());
            if (!lock || MinuteOfMonth(now) / period == *last / period) return FALSE;
        }
        when[0] = static_cast<BYTE>(now.wMonth);
        when[1] = static_cast<BYTE>(now.wDay);
        when[2] = static_cast<BYTE>(now.wHour);
        when[3] = static_cast<BYTE>(now.wMinute);
        break;
    }
    case ARCHKIND_AVERAGE:
        // Hour, day and month only; the record is filed at minute 0.
        if (!m_bArchAverage || count < 3) return FALSE;
        when[0] = data[2];
        when[1] = data[1];
        when[2] = data[0];
        when[3] = 0;
        header = 3;
        break;
    default:
        return FALSE;
    }
    // Only the values that arrived are taken; a short block leaves the rest
    // invalid rather than reading past it.
    WORD values[CGControlUnit::kMaxDevices];
    for (WORD i = 0; i < devices; ++i) {
        // Two bytes per device, low byte first: after a 4-byte header device 3 sits at offset 10
        // and needs a count of at least 12. Bytes 0x34 0x12 give 0x1234.
        const UINT at = header + 2u * i;
        WORD v = ARCHIVE_VALUE_INVALID;
        if (at + 2 <= count) v = static_cast<WORD>(data[at] | (data[at + 1] << 8));
        // Consumption is exempt: there a value equal to kNoValidValue is stored as it is.
        if (kind != ARCHKIND_CONSUMPTION && v == kNoValidValue) v = ARCHIVE_VALUE_INVALID;
        values[i] = v;
    }
    if (!Sink().AddArchiveRecordAt(m_strName.c_str(), unitAddress, when, kind, values, devices)) {
        // The sink refused the record, so the block is marked to be read from the unit again.
        unit.MarkBlockByAddress(address, BLOCK_READ, TRUE, FALSE);
        return FALSE;
    }
    // Built from the record's own time, which for received actual and average values can differ
    // from the clock. Day 3 at 10:15 gives (72 + 10) * 60 + 15 = 4935.
    const DWORD minute = (static_cast<DWORD>(when[1]) * 24 + when[2]) * 60 + when[3];
    CUnitLock lock(unit.Mutex());
    if (lock) *last = minute;
    return TRUE;
}

// Reconstructs the desired-value records between the last save and now by asking the units, minute
// by minute, what they would have had at that time.
void CGKavrelSetDoc::FillMissingDesiredTemps() {
    if (!m_bArchDesired || !m_bFillDesired) return;
    const std::uint64_t saved = platform::ToU64(m_ftLastSave);
    if (saved == 0) return;
    SYSTEMTIME now = platform::GetLocalTime();
    now.wSecond = 0;
    now.wMilliseconds = 0;
    FILETIME endFt{};
    if (!platform::SystemTimeToFileTime(now, &endFt)) return;
    const std::uint64_t end = platform::ToU64(endFt);
    const std::uint64_t minuteUnits = platform::kFileTimePerMinute;
    // Rounds up to a whole minute; a time already on the minute stays as it is.
    std::uint64_t t = (saved + minuteUnits - 1) / minuteUnits * minuteUnits;
    const DWORD period = SafePeriod(m_nPeriodDesired, 30);

    std::lock_guard lock(m_csUnits);
    SYSTEMTIME st{};
    if (!platform::FileTimeToSystemTime(platform::FromU64(t), &st)) return;
    // The units are asked once for the starting minute and the results are dropped. No record is
    // added for it, and the loop below begins one minute later.
    for (auto& node : m_units) {
        WORD values[CGControlUnit::kMaxDevices];
        UINT count = CGControlUnit::kMaxDevices;
        DWORD* last = nullptr;
        BOOL changed = FALSE;
        if (node.record) node.record->GetArchiveValues(ARCHKIND_REQUIRED, values, &count, &last, &changed, &st);
    }
    // The current minute is excluded. The cost grows with the gap: a week means 10080 steps for
    // each unit, all under m_csUnits.
    for (t += minuteUnits; t < end; t += minuteUnits) {
        if (!platform::FileTimeToSystemTime(platform::FromU64(t), &st)) return;
        const DWORD minute = MinuteOfMonth(st);
        const BYTE when[4] = {static_cast<BYTE>(st.wMonth), static_cast<BYTE>(st.wDay), static_cast<BYTE>(st.wHour),
                              static_cast<BYTE>(st.wMinute)};
        for (auto& node : m_units) {
            CGControlUnit* unit = node.record;
            if (!unit) continue;
            WORD values[CGControlUnit::kMaxDevices];
            UINT count = CGControlUnit::kMaxDevices;
            DWORD* last = nullptr;
            BOOL changed = FALSE;
            if (!unit->GetArchiveValues(ARCHKIND_REQUIRED, values, &count, &last, &changed, &st)) continue;
            CUnitLock unitLock(unit->Mutex());
            if (!unitLock) continue;
            // Without a last time only a change makes the minute due, so the pointer is tested
            // again before it is written.
            const bool due = (last && minute / period != *last / period) || changed;
            if (!due) continue;
            if (Sink().AddArchiveRecordAt(m_strName.c_str(), unit->m_wAddress, when, ARCHKIND_REQUIRED, values, count) &&
                last)
                *last = minute;
        }
    }
}

// ---------------------------------------------------------------------------
// Link

BOOL CGKavrelSetDoc::OpenLink() {
    bool may = UnitCount() > 0 && m_bConfigured && !units::IsNetClientMode();
    m_pHost->BeginWaitCursor();
    // An existing link is closed even when the checks above already forbid a new one.
    if (m_pLink) CloseLink();
    if (may) may = AllUnitsHaveCapability(CAPS_NEED_COMMUNICATION) != FALSE;
    if (may) {
        // The link object is created once and reused by later openings until DestroyLink frees it.
        // A factory, when set, takes the place of CMzrlLink.
        if (!m_pLink) m_pLink = m_linkFactory ? m_linkFactory() : std::make_unique<CMzrlLink>();
        if (m_pLink && m_nModemLine >= 0) {
            // This return bypasses the EndWaitCursor further down, so the cursor is restored here.
            m_pHost->EndWaitCursor();
            return StartModemCall();
        }
        if (m_pLink) {
            // Removes a connector left from an earlier modem call, which would otherwise still be
            // set for this direct opening.
            m_pLink->SetPortConnector(nullptr);
            OpenLinkNow();
        }
    }
    m_pHost->EndWaitCursor();
    // A refusal by the checks above shows no message from here; only a failed attempt does.
    if (may && !m_bConnected) ReportLinkFailed();
    if (!units::IsNetClientMode()) SetClientFlag(kAllClients, DOCSECT_LINK, TRUE, TRUE);
    return m_bConnected;
}

void CGKavrelSetDoc::ReportLinkFailed() {
    m_pHost->MessageBox(IDS_DOC_LINK_FAILED, IDS_DOC_ERROR, MB_ICONHAND, 15000);
}

void CGKavrelSetDoc::OpenLinkNow() {
    std::vector<WORD> addresses;
    ForEachUnit([&](CGControlUnit& unit) { addresses.push_back(UnitAddress(unit)); });
    MZRLUNITLIST list;
    list.count = static_cast<WORD>(addresses.size());
    // The list points into the vector, so the vector must not change or go away while the list is
    // in use.
    list.addresses = addresses.data();
    m_pLink->SetUnitList(&list);

    MzrlLinkSettings s;
    // A name too long for the record opens nothing (reported as a failure).
    const bool portOk = SetLinkPortName(s.port, m_strPort);
    s.baud = m_nBaudRate;
    s.dataBits = m_nDataBits;
    s.parity = m_nParity;
    s.stopBits = m_nStopBits;
    s.dtrMode = static_cast<WORD>(m_nDtrControl);
    s.rtsMode = static_cast<WORD>(m_nRtsControl);
    s.waitDsr = m_bWaitDsr;
    s.waitCts = m_bWaitCts;
    s.fifo = m_bFifo;
    s.replyTimeout = m_nResponseTimeout;
    s.waitBeforeSending = m_nDelayBeforeSend;
    s.period = m_nAccessPeriod;
    s.unitBusTime = m_nForbiddenBand;
    s.captureOn = m_bCapture;
    // Points into the member string, as the dial string below does; changing the member can
    // invalidate the pointer.
    s.captureFile = m_strCaptureFile.c_str();
    s.tapiLine = m_nModemLine;
    s.dialString = m_strModemDial.c_str();
    s.owner = m_pLinkOwner.get();
    // Holds while Open runs; the returned handle then decides, 0 meaning failure.
    m_bConnected = TRUE;
    // The port name matters only without a modem, since a modem call supplies the port through its
    // connector.
    m_hLink = (portOk || m_nModemLine >= 0) ? m_pLink->Open(&s) : 0;
    m_bConnected = m_hLink != 0;
}

// The call is set up on its own thread while the user-interface thread goes
// on; the connect check shows meanwhile, as it does while a link opens.
BOOL CGKavrelSetDoc::StartModemCall() {
    if (!m_pModemCall) {
        m_pModemCall = std::make_unique<CModemCall>(m_modemOptions);
        m_pModemCall->SetStatusCallback([this](UINT textId) { SetOperationStatus(textId, 0, 0, 0); });
    }
    // The result may arrive after the document is gone. The weak pointer is tested in the posted
    // task before `this` is used, and the host is copied so that the outer callback need not read
    // a member.
    std::weak_ptr<int> alive = m_pAlive;
    IDocHost* host = m_pHost;
    const ModemCallResult started =
        m_pModemCall->Dial(m_nModemLine, m_strModemDial, [alive, host, this](ModemCallResult result) {
            host->PostToUserInterface([alive, this, result] {
                if (alive.lock()) OnModemCallDone(result);
            });
        });
    if (started != ModemCallResult::Pending) {
        m_bConnected = FALSE;
        ReportLinkFailed();
    } else {
        m_bDialling = true;
        // Counts as connected while dialling, so the connect command cancels the call instead of
        // starting another.
        m_bConnected = TRUE;
    }
    if (!units::IsNetClientMode()) SetClientFlag(kAllClients, DOCSECT_LINK, TRUE, TRUE);
    // FALSE even when dialling has begun, because the outcome is known only in OnModemCallDone.
    return FALSE;
}

void CGKavrelSetDoc::OnModemCallDone(ModemCallResult result) {
    // A call cancelled by CloseLink meanwhile reports here too.
    if (!m_bDialling) return;
    m_bDialling = false;
    // Cleared so that only a successful OpenLinkNow sets it again; everything else falls into the
    // failure branch below.
    m_bConnected = FALSE;
    if (result == ModemCallResult::Connected && m_pLink) {
        // The connector has to be in place before OpenLinkNow opens the link.
        m_pLink->SetPortConnector(ModemPortConnector(*m_pModemCall));
        OpenLinkNow();
    }
    // Also reached when the call succeeded but the link did not open; the line must then be hung
    // up.
    if (!m_bConnected) {
        if (m_pModemCall) m_pModemCall->HangUp();
        ReportLinkFailed();
    }
    if (!units::IsNetClientMode()) SetClientFlag(kAllClients, DOCSECT_LINK, TRUE, TRUE);
}

void CGKavrelSetDoc::CloseLink() {
    if (!m_pLink) return;
    m_pHost->BeginWaitCursor();
    // The state is cleared before Close, so a link-down message or call result delivered
    // afterwards finds nothing to act on.
    m_bConnected = FALSE;
    m_hLink = 0;
    m_bDialling = false;
    m_pLink->Close();
    // Releasing the call's port hung it up; a call still being set up ends.
    if (m_pModemCall) m_pModemCall->HangUp();
    m_pHost->EndWaitCursor();
    if (!units::IsNetClientMode()) SetClientFlag(kAllClients, DOCSECT_LINK, TRUE, TRUE);
}

void CGKavrelSetDoc::DestroyLink() {
    m_bDialling = false;
    if (m_pLink) m_pLink->Close();
    // The link goes before the modem call, because its port connector was built from that call.
    m_pLink.reset();
    m_pModemCall.reset();
}

void CGKavrelSetDoc::OnLinkDown(DWORD wParam, DWORD handle) {
    (void)wParam;
    // The handle tells links apart: a late message from an earlier link must not close the present
    // one.
    if (m_bConnected && handle == m_hLink) CloseLink();
}

void CGKavrelSetDoc::OnServiceConnect() {
    // In client mode no link is opened here; the flag is flipped and the link section marked for
    // all clients.
    if (units::IsNetClientMode()) {
        m_bConnected = m_bConnected ? FALSE : TRUE;
        SetClientFlag(kAllClients, DOCSECT_LINK, TRUE, TRUE);
        return;
    }
    if (m_bConnected)
        CloseLink();
    else
        OpenLink();
}

void CGKavrelSetDoc::ApplyCommunicationSettings() {
    // A period of 0 hours switches periodic synchronisation off.
    if (m_nSyncPeriodHours == 0) m_bPeriodicSync = FALSE;
    // The settings are handed to the link when it opens, so the running link has to be closed for
    // new ones to take effect.
    CloseLink();
    m_bConfigured = TRUE;
    SetModifiedFlag(true);
    // A modem is not dialled on its own after a settings change; that waits for the connect
    // command.
    if (m_nModemLine < 0) OpenLink();
}

CommDialogValues CGKavrelSetDoc::GetCommDialogValues() {
    CommDialogValues v = CUnitSetDocBase::GetCommDialogValues();
    v.modem = m_nModemLine >= 0;
    v.modemLine = m_nModemLine;
    v.modemDial = m_strModemDial;
    return v;
}

void CGKavrelSetDoc::StoreCommDialogValues(const CommDialogValues& v) {
    CUnitSetDocBase::StoreCommDialogValues(v);
    m_nModemLine = v.modem ? (v.modemLine < 0 ? 0 : v.modemLine) : -1;
    m_strModemDial = v.modemDial;
}
