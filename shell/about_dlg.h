// The About dialog (dialog 100): the program's picture, its name with the
// version and what it is for.
#pragma once

#include <wx/dialog.h>

class CAboutDlg : public wxDialog {
public:
    explicit CAboutDlg(wxWindow* parent);
    // The version line as the dialog shows it.
    static wxString VersionText();
};
