#include "config/gui/dialogs/program_type_dlg.h"

#include <wx/radiobut.h>

#include "foundation/gui/dialog_layouts.h"

namespace {

constexpr int kRadios[] = {CProgramTypeDlg::IDC_HOURS, CProgramTypeDlg::IDC_PERIODS, CProgramTypeDlg::IDC_BOILER,
                           CProgramTypeDlg::IDC_SWITCH};

}  // namespace

CProgramTypeDlg::CProgramTypeDlg(wxWindow* parent) {
    LoadDialogLayout(this, parent, "161");
    Fit();
}

int CProgramTypeDlg::ShowModal() {
    for (int i = 0; i < 4; ++i)
        if (auto* radio = dynamic_cast<wxRadioButton*>(FindWindow(kRadios[i]))) radio->SetValue(i == m_nType);
    const int result = wxDialog::ShowModal();
    if (result == wxID_OK)
        for (int i = 0; i < 4; ++i)
            if (auto* radio = dynamic_cast<wxRadioButton*>(FindWindow(kRadios[i])); radio && radio->GetValue())
                m_nType = i;
    return result;
}

bool AskProgramTypeInDialog(wxWindow* parent, int* type) {
    CProgramTypeDlg dialog(parent);
    if (dialog.ShowModal() != wxID_OK) return false;
    *type = dialog.m_nType;
    return true;
}
