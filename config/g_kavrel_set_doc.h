// CGKavrelSetDoc: the unit set of the G family (".gsf" files), linked to
// its units over the MZRL link.
#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "config/unit_set_doc.h"
#include "links/g_unit_link.h"
#include "links/modem_call.h"
#include "links/mzrl_link.h"
#include "units/g_control_unit.h"

inline constexpr WORD GSF_VERSION = 0x0205;
inline constexpr WORD GSF_OLDEST_VERSION = 0x0203;

class CGKavrelSetDoc : public CUnitSetDoc<CGControlUnit> {
public:
    explicit CGKavrelSetDoc(IDocHost* host = nullptr);
    ~CGKavrelSetDoc() override;

    void Serialize(CArchive& ar) override;
    BOOL OnSaveDocument(const std::string& path) override;

    // TRUE for an empty set; stops at the first unit that fails (the unit
    // posts its own warning).
    BOOL AllUnitsHaveCapability(BYTE need);

    // ---- Archive entry points ----------------------------------------------
    // Worker: one required-temperature (1) or regulation-state (4) record.
    BOOL ArchiveUnitRecord(CGControlUnit& unit, BYTE kind, BOOL forced);
    // Link thread: a consumption block (kind 2), a five-minute log record
    // (kind 0) or an hourly-average record (kind 3) read from the unit;
    // count is the number of data bytes received.
    BOOL ArchiveReceivedRecord(CGControlUnit& unit, WORD address, BYTE kind, const BYTE* data, WORD count);
    // At opening: the required-temperature records missing since the last save.
    void FillMissingDesiredTemps();

    // ---- Link ----------------------------------------------------------------
    BOOL OpenLink() override;
    void CloseLink() override;
    void WakeLink() override {
        if (m_pLink && m_bConnected) m_pLink->Wake();
    }
    // WM_LINK_DOWN, handed back by the host on the user-interface thread.
    void OnLinkDown(DWORD wParam, DWORD handle);
    // "Servis/Připnout komunikaci" and its check mark.
    void OnServiceConnect();
    bool IsConnectChecked() const { return m_bConnected != 0; }
    // The end of the communication settings once the dialog's values are in
    // the members: the link is closed and, for a serial link, opened again.
    void ApplyCommunicationSettings() override;
    CommDialogValues GetCommDialogValues() override;
    // Tests give the link a port of their own or a fake link.
    using LinkFactory = std::function<std::unique_ptr<CMzrlLink>()>;
    void SetLinkFactory(LinkFactory factory) { m_linkFactory = std::move(factory); }
    CMzrlLink* GetLink() { return m_pLink.get(); }
    // A modem configuration dials first; the link opens once the call is
    // connected (the connect check shows while the call is set up).
    bool IsDialling() const { return m_bDialling; }
    void SetModemCallOptions(const ModemCallOptions& options) { m_modemOptions = options; }

    // ---- G members -------------------------------------------------------------
    int m_nModemLine = -1;
    std::string m_strModemDial;
    DWORD m_hLink = 0;
    BOOL m_bArchAverage = FALSE;
    BOOL m_bFillDesired = TRUE;
    BOOL m_bArchControl = FALSE;
    DWORD m_nPeriodControl = 5;
    FILETIME m_ftLastSave{};

    bool CanSyncOrReset() const override;
    int& WrongPasswordCount() override;
    ArchivingDialogValues GetArchivingValues() override;
    void OnArchivingDialogOk(const ArchivingDialogValues& values) override;
    // The write-all request of message 9 on the server, or the
    // confirmed command: every block of every unit marked, the link woken;
    // a network client sends the request to the server instead.
    void WriteAll();

protected:
    void ResetSettings() override;
    void PrepareNewUnits(bool readFromUnits) override;
    void ResetConsumptionAll() override;
    bool AsksBeforePreparing() const override { return true; }
    void WriteAllConfirmed() override { WriteAll(); }
    void StoreCommDialogValues(const CommDialogValues& values) override;
    unsigned WorkerNameId() const override { return IDS_DOC_WORKER_G; }
    DWORD DefaultAccessPeriod() const override { return 60000; }
    void WorkerUnitPass(bool changed, bool forced, bool lastPass) override;
    void OnFileLoaded() override { FillMissingDesiredTemps(); }
    bool OpensLinkOnFileOpen() const override { return m_nModemLine < 0; }
    void DestroyLink() override;

private:
    class CLinkOwner;
    friend class CLinkOwner;

    // Fills the record and opens the link (serial port or connected call).
    void OpenLinkNow();
    BOOL StartModemCall();
    void OnModemCallDone(ModemCallResult result);
    void ReportLinkFailed();

    std::unique_ptr<CMzrlLink> m_pLink;
    std::unique_ptr<CLinkOwner> m_pLinkOwner;
    LinkFactory m_linkFactory;

    std::unique_ptr<CModemCall> m_pModemCall;
    ModemCallOptions m_modemOptions;
    bool m_bDialling = false;
    // Tasks posted from other threads run only while the document lives.
    std::shared_ptr<int> m_pAlive = std::make_shared<int>(0);
};
