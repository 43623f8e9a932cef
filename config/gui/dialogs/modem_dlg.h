// CModemDlg (layout 172): the modem line of a G-family set, with what the
// line offers, and the number it dials with its numeric access code.
#pragma once

#include <wx/dialog.h>

#include <string>

#include "platform/win_types.h"

class CModemDlg : public wxDialog {
public:
    CModemDlg(wxWindow* parent, int line, const std::string& phone, DWORD accessCode);

    int GetLine() const { return m_nLine; }
    const std::string& GetPhone() const { return m_strPhone; }
    DWORD GetAccessCode() const { return m_nAccessCode; }

    // Shows the capabilities of the selected line.
    void ShowLineCaps();

    enum : int {
        IDC_LINE = 1156,
        IDC_MAX_RATE = 1158,
        IDC_API_VERSION = 1159,
        IDC_SERIAL_CLASS = 1160,
        IDC_BEARER = 1161,
        IDC_MEDIA = 1162,
        IDC_PHONE = 1163,
        IDC_ACCESS_CODE = 1181,
    };

private:
    void OnOK(wxCommandEvent& event);

    int m_nLine;
    std::string m_strPhone;
    DWORD m_nAccessCode;
};
