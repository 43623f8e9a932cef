// The communication settings dialogs of the unit-set documents: CCommDlg
// (older family, layout 201) and CGCommDlg (G family, layout 30731, with
// the choice between the serial port and a modem line). They show and take
// back a CommDialogValues; the document stores it.
#pragma once

#include <wx/dialog.h>

#include "config/unit_set_doc.h"

class CCommDlg : public wxDialog {
public:
    CCommDlg(wxWindow* parent, const CommDialogValues& values);

    // The values shown on opening and, after OK, those taken back.
    const CommDialogValues& Values() const { return m_values; }

    // Control ids of the layouts.
    enum : int {
        IDC_PORT = 544,
        IDC_BAUD = 545,
        IDC_DATA_BITS = 546,
        IDC_PARITY = 547,
        IDC_STOP_BITS = 548,
        IDC_WAIT_DSR = 549,
        IDC_WAIT_CTS = 550,
        IDC_FIFO = 551,
        IDC_DTR = 552,
        IDC_RTS = 553,
        IDC_TRANSMISSION = 554,
        IDC_DELAY_BEFORE = 1055,
        IDC_RESPONSE_TIMEOUT = 1056,
        IDC_ACCESS_PERIOD = 1057,
        IDC_FORBIDDEN_BAND = 1058,
        IDC_DELAY_AFTER = 1059,
        IDC_SYNC_AFTER_CONNECT = 1065,
        IDC_PERIODIC_SYNC = 1066,
        IDC_CAPTURE = 1076,
        IDC_CAPTURE_FILE = 1077,
        IDC_BROWSE_CAPTURE = 1078,
        IDC_SERIAL = 1138,
        IDC_MODEM = 1161,
        IDC_MODEM_SETTINGS = 1162,
        IDC_SYNC_HOURS = 1180,
    };

protected:
    CCommDlg(wxWindow* parent, const CommDialogValues& values, const char* layout, bool olderFamily);

    virtual void ShowValues();
    // False (with the message shown) when a value is refused.
    virtual bool TakeValues(CommDialogValues* values);
    void OnBrowseCaptureFile(wxCommandEvent& event);

    CommDialogValues m_values;

private:
    void OnOK(wxCommandEvent& event);
    bool m_bOlderFamily;
};

class CGCommDlg : public CCommDlg {
public:
    CGCommDlg(wxWindow* parent, const CommDialogValues& values);

    // Opens the modem dialog on the line and dial string; OK takes both.
    void OnModemSettings(wxCommandEvent& event);
    void OnConnectionType(wxCommandEvent& event);

protected:
    void ShowValues() override;
    bool TakeValues(CommDialogValues* values) override;

private:
    void EnableSerialControls();
};
