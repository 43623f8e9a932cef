// CRenameDlg (layout 138): a new name, and what it is the name of.
#pragma once

#include <wx/dialog.h>

#include <string>

class CRenameDlg : public wxDialog {
public:
    CRenameDlg(wxWindow* parent, const std::string& name, const std::string& what);
    // The name as typed (after OK).
    const std::string& GetNewName() const { return m_strName; }

    enum : int { IDC_WHAT = 1003, IDC_NAME = 1004 };

private:
    void OnOK(wxCommandEvent& event);
    std::string m_strName;
};
