// The application's preference dialogs: CDisplayDlg (layout 145),
// CGeneralDlg (158) and CNetworkDlg (174). Each shows its values and, on
// OK, keeps the dialog open until every entry is valid; the caller stores
// the values it takes back.
#pragma once

#include <wx/dialog.h>

#include "foundation/settings/settings_dialog_values.h"

class CDisplayDlg : public wxDialog {
public:
    CDisplayDlg(wxWindow* parent, const DisplayDialogValues& values);
    const DisplayDialogValues& Values() const { return m_values; }

    enum : int {
        IDC_BACK_SYSTEM = 1073,
        IDC_BACK_GREY = 1022,
        IDC_BACK_PICTURE = 1023,
        IDC_PICTURE_FILE = 1074,
        IDC_BROWSE_PICTURE = 1075,
    };

private:
    void OnOK(wxCommandEvent& event);
    void OnBrowse(wxCommandEvent& event);
    DisplayDialogValues m_values;
};

class CGeneralDlg : public wxDialog {
public:
    CGeneralDlg(wxWindow* parent, const GeneralDialogValues& values);
    const GeneralDialogValues& Values() const { return m_values; }

private:
    void OnOK(wxCommandEvent& event);
    GeneralDialogValues m_values;
};

class CNetworkDlg : public wxDialog {
public:
    CNetworkDlg(wxWindow* parent, const NetworkDialogValues& values);
    const NetworkDialogValues& Values() const { return m_values; }

    enum : int { IDC_SERVER = 1139, IDC_CLIENT = 1178, IDC_TCPIP = 1138, IDC_ADDRESS = 1175 };

private:
    void OnOK(wxCommandEvent& event);
    NetworkDialogValues m_values;
};
