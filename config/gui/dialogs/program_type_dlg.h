// CProgramTypeDlg: asks for the type of a program (hourly, room periods,
// boiler periods, switch periods).
#pragma once

#include <wx/dialog.h>

class CProgramTypeDlg : public wxDialog {
public:
    enum : int { IDC_HOURS = 1114, IDC_PERIODS = 1022, IDC_BOILER = 1023, IDC_SWITCH = 1059 };

    explicit CProgramTypeDlg(wxWindow* parent);
    int ShowModal() override;

    int m_nType = 0;
};

// The program type a G program list prints, asked in the dialog.
bool AskProgramTypeInDialog(wxWindow* parent, int* type);
