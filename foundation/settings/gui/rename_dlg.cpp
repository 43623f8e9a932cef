/*
 * Fills both controls from the caller's strings and reads the name back only on OK, so after a
 * cancel GetNewName still returns the name passed in.
 */
#include "foundation/settings/gui/rename_dlg.h"

#include "foundation/gui/dialog_helpers.h"
#include "foundation/gui/dialog_layouts.h"

CRenameDlg::CRenameDlg(wxWindow* parent, const std::string& name, const std::string& what) : m_strName(name) {
    LoadDialogLayout(this, parent, "138");
    SetDlgItemString(this, IDC_WHAT, what);
    SetDlgItemString(this, IDC_NAME, name);
    Fit();
    Bind(wxEVT_BUTTON, &CRenameDlg::OnOK, this, wxID_OK);
}

void CRenameDlg::OnOK(wxCommandEvent&) {
    m_strName = GetDlgItemString(this, IDC_NAME);
    EndModal(wxID_OK);
}
