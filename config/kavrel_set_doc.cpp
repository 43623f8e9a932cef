/*
 * Loads and saves the older family's set, archives its units' values and runs its link. The
 * worker's pass and the link, through CLinkOwner, both end in ArchiveUnitRecord, which decides
 * whether a value is due and passes it to the archive sink. OpenLink builds the link's settings
 * from the document's members and needs m_bConfigured, which loading a file or
 * ApplyCommunicationSettings sets. CloseLink keeps the link object for the next opening, while
 * DestroyLink frees it.
 */
#include "config/kavrel_set_doc.h"

#include "config/doc_link_owner.h"
#include "links/ascii_unit_link.h"
#include "platform/clock.h"
#include "units/unit_host.h"

// Passes the link's calls on to the document, turning the unit views the link handles into this
// family's CControlUnit and back.
class CKavrelSetDoc::CLinkOwner final : public CDocLinkOwner<IAsciiLinkOwner> {
public:
    explicit CLinkOwner(CKavrelSetDoc& doc) : CDocLinkOwner(doc), m_doc(doc) {}

    LinkUnit<IAsciiUnit> GetUnitByIndex(WORD index) override {
        return ViewOf<CAsciiUnitLinkAdapter>(m_doc.GetUnitByIndex(index));
    }
    void ArchiveUnitRecord(IAsciiUnit* unit, WORD blockAddress) override {
        // Every unit the link knows is a view this owner made.
        if (unit) m_doc.ArchiveUnitRecord(static_cast<CAsciiUnitLinkAdapter*>(unit)->Unit(), blockAddress);
    }

private:
    CKavrelSetDoc& m_doc;
};

CKavrelSetDoc::CKavrelSetDoc(IDocHost* host) : CUnitSetDoc<CControlUnit>(host) {
    m_pLinkOwner = std::make_unique<CLinkOwner>(*this);
    ResetSettings();
}

CKavrelSetDoc::~CKavrelSetDoc() {
    // The worker stops first because its pass uses the units and the document. The link must be
    // destroyed here explicitly: m_pLinkOwner is declared after m_pLink, so the members' own
    // destruction would free the owner first, while the link was opened with a raw pointer to it.
    StopWorker();
    CloseLink();
    DestroyLink();
}

void CKavrelSetDoc::ResetSettings() {
    ResetCommonSettings({300, 1, 2, 2, 3, "", 800, 500, 300000, 76000, 5});
    // Not among the common settings, so this class resets, stores and loads it itself.
    m_nDelayAfterSend = 5;
}

// ---------------------------------------------------------------------------
// File

void CKavrelSetDoc::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        // Saving writes the current layout only; the older layouts matter just for reading. The
        // order of the fields here must match the reading branch below.
        ar << KSF_VERSION;
        SerializeLinkFields(ar);
        ar << m_bPeriodicSync << m_nSyncPeriodHours;
        ar << m_bArchActual << m_bLogEvents << m_nPeriodActual << m_bArchDesired << m_bArchConsumption
           << m_nPeriodDesired << m_nPeriodConsumption << m_nDelayAfterSend << m_bWriteAllOnOpen;
        SerializeUnits(ar, KSF_VERSION, 0);
        SerializeLists(ar, KSF_VERSION);
        return;
    }
    WORD version = 0;
    if (!ReadFileVersion(ar, KSF_OLDEST_VERSION, KSF_VERSION, &version)) return;
    SerializeLinkFields(ar);
    // A field added after the oldest readable version is read only from files that have it;
    // otherwise the member keeps the value it had before loading. A file of version 0x0107, for
    // example, gives the two periods below but neither m_nDelayAfterSend nor m_bWriteAllOnOpen.
    if (version >= 0x0112) ar >> m_bPeriodicSync >> m_nSyncPeriodHours;
    ar >> m_bArchActual >> m_bLogEvents >> m_nPeriodActual >> m_bArchDesired >> m_bArchConsumption;
    if (version >= 0x0106) ar >> m_nPeriodDesired >> m_nPeriodConsumption;
    if (version >= 0x0108) ar >> m_nDelayAfterSend;
    if (version >= 0x0111) ar >> m_bWriteAllOnOpen;
    // Smallest unit record: address, empty name, counts and arrays.
    SerializeUnits(ar, version, 8);
    SerializeLists(ar, version);
    // Reached only once the version is accepted. From here OpenLink may open the link, and
    // PrepareCommunicationSettings asks nothing.
    m_bConfigured = TRUE;
}

// ---------------------------------------------------------------------------
// Worker and archive records

void CKavrelSetDoc::WorkerUnitPass(bool changed, bool forced, bool lastPass) {
    (void)forced;  // required temperatures follow their slots and changes only
    for (auto& node : m_units) {
        // Tested before each unit, so a stop does not have to wait for the whole list.
        if (PassAbandoned(lastPass)) return;
        CControlUnit* unit = node.record;
        if (!unit) continue;
        // Address 0 stands for the required temperatures. Their switch is tested here, whereas
        // ArchiveUnitRecord itself tests the switches of the other two kinds.
        if (m_bArchDesired) ArchiveUnitRecord(*unit, 0);
        if (changed) unit->RequestStatusRead();
        if (unit->ExpireOverlays()) NotifyViews(0, TRUE);
    }
}

BOOL CKavrelSetDoc::ArchiveUnitRecord(CControlUnit& unit, WORD blockAddress) {
    const DWORD minute = MinuteOfMonth(platform::GetLocalTime());
    BYTE kind = 255;
    WORD values[CControlUnit::kMaxRooms];
    UINT count = CControlUnit::kMaxRooms;
    DWORD* last = nullptr;
    BOOL changed = FALSE;
    // Besides the values this yields a pointer to the time of the last record, which is read and
    // written below only under the unit's lock.
    if (!unit.GetArchiveValues(blockAddress, &kind, values, &count, &last, &changed)) return FALSE;
    if (!last) return FALSE;
    WORD address;
    {
        CUnitLock lock(unit.Mutex());
        if (!lock) return FALSE;
        const DWORD previous = *last;
        // Time is cut into slots of p minutes counted from the start of the month, and a record is
        // due once the slot number differs. With p = 30, minutes 31 and 59 both lie in slot 1,
        // while minute 60 opens slot 2, even if the last record was made at minute 59.
        auto slotDiffers = [&](DWORD period, DWORD fallback) {
            const DWORD p = SafePeriod(period, fallback);
            return minute / p != previous / p;
        };
        switch (kind) {
        case ARCHKIND_ACTUAL:
            if (!m_bArchActual || !slotDiffers(m_nPeriodActual, 5)) return FALSE;
            break;
        case ARCHKIND_REQUIRED:
            // A changed required temperature is archived at once, even within a slot that already
            // has its record.
            if (!slotDiffers(m_nPeriodDesired, 30) && !changed) return FALSE;
            break;
        case ARCHKIND_CONSUMPTION:
            if (!m_bArchConsumption || !slotDiffers(m_nPeriodConsumption, 5)) return FALSE;
            break;
        default:
            return FALSE;
        }
        // Copied under the lock, because the sink is called after the lock is released and a slow
        // archive must not hold up the unit's other users.
        address = unit.m_wAddress;
    }
    if (!Sink().AddArchiveRecord(m_strName.c_str(), address, kind, values, count)) {
        // The block loses its read mark and *last stays as it was, so the record is still due at
        // the next attempt.
        unit.MarkBlockByAddress(blockAddress, BLOCK_READ, FALSE);
        return FALSE;
    }
    CUnitLock lock(unit.Mutex());
    // The minute taken at the start is stored, so a slot that began during the write still gets
    // its own record.
    if (lock) *last = minute;
    return TRUE;
}

// ---------------------------------------------------------------------------
// Link

BOOL CKavrelSetDoc::OpenLink() {
    // A set without units, one not yet configured or a network client opens no link and shows no
    // error, but a link already there is still closed below.
    const bool may = UnitCount() > 0 && m_bConfigured && !units::IsNetClientMode();
    m_pHost->BeginWaitCursor();
    if (m_pLink) CloseLink();
    if (may) {
        // The factory is asked only when there is no link object; a link that was merely closed is
        // opened again with the new settings.
        if (!m_pLink) m_pLink = m_linkFactory ? m_linkFactory() : std::make_unique<CAsciiLink>();
        if (m_pLink) {
            AsciiLinkSettings s;
            s.size = kAsciiLinkSettingsSize;
            const bool portOk = SetLinkPortName(s.port, m_strPort);
            s.baud = m_nBaudRate;
            s.dataBits = m_nDataBits;
            s.parity = m_nParity;
            s.stopBits = m_nStopBits;
            s.dtrMode = static_cast<WORD>(m_nDtrControl);
            s.rtsMode = static_cast<WORD>(m_nRtsControl);
            s.waitDsr = m_bWaitDsr;
            s.waitCts = m_bWaitCts;
            s.replyTimeout = m_nResponseTimeout;
            s.waitBeforeSending = m_nDelayBeforeSend;
            s.waitAfterSending = m_nDelayAfterSend;
            s.accessPeriod = m_nAccessPeriod;
            s.unitBand = m_nForbiddenBand;
            s.transmissionType = m_nTransmission;
            s.fifo = m_bFifo;
            s.captureOn = m_bCapture;
            s.captureFile = m_strCaptureFile.c_str();
            s.owner = m_pLinkOwner.get();
            // If the port name could not be set, Open is not tried and the set counts as not
            // connected.
            m_bConnected = portOk ? m_pLink->Open(&s) : 0;
        }
    }
    m_pHost->EndWaitCursor();
    // Shown after the wait cursor has ended, and only if opening was really attempted.
    if (may && !m_bConnected) m_pHost->MessageBox(IDS_DOC_LINK_FAILED, IDS_DOC_ERROR, MB_ICONHAND, 15000);
    // Clients are told of the link section after a failure too, since the state may have changed
    // either way.
    if (!units::IsNetClientMode()) SetClientFlag(kAllClients, DOCSECT_LINK, TRUE, TRUE);
    return m_bConnected != 0;
}

void CKavrelSetDoc::CloseLink() {
    if (!m_pLink) return;
    m_pHost->BeginWaitCursor();
    m_pLink->Close();
    m_bConnected = 0;
    m_pHost->EndWaitCursor();
    if (!units::IsNetClientMode()) SetClientFlag(kAllClients, DOCSECT_LINK, TRUE, TRUE);
}

void CKavrelSetDoc::DestroyLink() {
    if (m_pLink) m_pLink->Close();
    m_pLink.reset();
}

void CKavrelSetDoc::PrepareCommunicationSettings() {
    // The question is put only to a set not yet configured. Any answer but yes leaves the settings
    // alone; yes only presets members, and nothing is opened until ApplyCommunicationSettings.
    if (m_bConfigured) return;
    if (m_pHost->MessageBox(IDS_DOC_NEWER_MODEL, IDS_DOC_COMM_CAPTION, MB_YESNO | MB_ICONQUESTION, 30000) != IDYES)
        return;
    m_nBaudRate = 2400;
    m_nResponseTimeout = 50;
    m_nDelayBeforeSend = 5;
    m_nDelayAfterSend = 0;
    m_nTransmission = 0;
}

void CKavrelSetDoc::ApplyCommunicationSettings() {
    if (m_nSyncPeriodHours == 0) m_bPeriodicSync = FALSE;
    CloseLink();
    // Must be set before OpenLink, which refuses an unconfigured set.
    m_bConfigured = TRUE;
    SetModifiedFlag(true);
    OpenLink();
}

CommDialogValues CKavrelSetDoc::GetCommDialogValues() {
    CommDialogValues v = CUnitSetDocBase::GetCommDialogValues();
    v.delayAfterSend = m_nDelayAfterSend;
    return v;
}

void CKavrelSetDoc::StoreCommDialogValues(const CommDialogValues& v) {
    CUnitSetDocBase::StoreCommDialogValues(v);
    m_nDelayAfterSend = v.delayAfterSend;
}
