// CKavrelSetDoc: the unit set of the older family (".ksf" files), linked to
// its units over the '@' link.
#pragma once

#include <functional>
#include <memory>

#include "config/unit_set_doc.h"
#include "links/ascii_link.h"
#include "units/control_unit.h"

inline constexpr WORD KSF_VERSION = 0x0112;
inline constexpr WORD KSF_OLDEST_VERSION = 0x0105;

class CKavrelSetDoc : public CUnitSetDoc<CControlUnit> {
public:
    explicit CKavrelSetDoc(IDocHost* host = nullptr);
    ~CKavrelSetDoc() override;

    void Serialize(CArchive& ar) override;

    // Link thread after the actual-temperature block 0x730 or the
    // consumption block 0x768 was read; the worker with address 0 for the
    // required temperatures.
    BOOL ArchiveUnitRecord(CControlUnit& unit, WORD blockAddress);

    // ---- Link ----------------------------------------------------------------
    BOOL OpenLink() override;
    void CloseLink() override;
    void WakeLink() override {
        if (m_pLink && m_bConnected) m_pLink->Wake();
    }
    // The start of the communication settings: a set not yet configured is
    // asked whether it drives the newer model, whose settings are preset.
    void PrepareCommunicationSettings();
    // The end of the communication settings once the dialog's values are in
    // the members: the link is closed and opened again.
    void ApplyCommunicationSettings() override;
    CommDialogValues GetCommDialogValues() override;
    using LinkFactory = std::function<std::unique_ptr<CAsciiLink>()>;
    void SetLinkFactory(LinkFactory factory) { m_linkFactory = std::move(factory); }
    CAsciiLink* GetLink() { return m_pLink.get(); }

    DWORD m_nDelayAfterSend = 5;

    int& WrongPasswordCount() override;

protected:
    void ResetSettings() override;
    void PrepareNewUnits(bool readFromUnits) override;
    void ResetConsumptionAll() override;
    void StoreCommDialogValues(const CommDialogValues& values) override;
    unsigned WorkerNameId() const override { return IDS_DOC_WORKER; }
    DWORD DefaultAccessPeriod() const override { return 300000; }
    void WorkerUnitPass(bool changed, bool forced, bool lastPass) override;
    void DestroyLink() override;

private:
    class CLinkOwner;

    std::unique_ptr<CAsciiLink> m_pLink;
    std::unique_ptr<CLinkOwner> m_pLinkOwner;
    LinkFactory m_linkFactory;
};
