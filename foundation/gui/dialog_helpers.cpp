#include "foundation/gui/dialog_helpers.h"

#include <wx/textctrl.h>
#include <wx/window.h>

#include "res/string_table.h"

BOOL EnableDlgItem(wxWindow* dialog, int id, BOOL enable) {
    wxWindow* control = dialog ? dialog->FindWindow(id) : nullptr;
    if (!control) return FALSE;
    control->Enable(enable != FALSE);
    return TRUE;
}

BOOL SetDlgItemReadOnly(wxWindow* dialog, int id, BOOL readOnly) {
    wxWindow* control = dialog ? dialog->FindWindow(id) : nullptr;
    if (!control) return FALSE;
    if (auto* text = dynamic_cast<wxTextCtrl*>(control)) text->SetEditable(readOnly == FALSE);
    return TRUE;
}

void AddToolTipRect(wxWindow* control, UINT idText) {
    if (control) control->SetToolTip(wxString::FromUTF8(std::string(res::LoadString(idText))));
}
