// The administrator password: CPasswordDlg (layout 209) asks for it before a
// protected command, CAdminDlg (layout 151) takes a new one typed twice. No
// field is ever filled with a password; the settings keep only its hash.
#pragma once

#include <wx/dialog.h>

#include <string>

struct Settings;

class CPasswordDlg : public wxDialog {
public:
    explicit CPasswordDlg(wxWindow* parent);
    enum : int { IDC_PASSWORD = 1077 };
};

// What was typed into the password dialog and whether it was confirmed
// with OK (closing the window cancels); the caller decides what a cancel
// means.
struct PasswordEntry {
    bool confirmed = false;
    std::string text;
};
PasswordEntry AskPassword(wxWindow* parent);

class CAdminDlg : public wxDialog {
public:
    explicit CAdminDlg(wxWindow* parent);
    // The new password (after OK).
    const std::string& GetPassword() const { return m_strPassword; }

private:
    void OnOK(wxCommandEvent& event);
    std::string m_strPassword;
};

// The administrator command: the current password first (a wrong one ends
// the command without a message), then the new one. True when a new
// password was stored; the caller sends it to the network peers.
bool RunAdminSettings(wxWindow* parent, Settings& settings);

// Before a command that needs the administrator password: with none set,
// a new one is asked for first.
enum class AdminPasswordState { Present, NewlySet, Missing };
AdminPasswordState EnsureAdminPassword(wxWindow* parent, Settings& settings);
