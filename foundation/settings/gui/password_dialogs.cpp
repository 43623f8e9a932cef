/*
 * Runs the two password dialogs and the commands built on them. RunAdminSettings has the current
 * password confirmed before it takes a new one, while EnsureAdminPassword asks only when none is
 * set. Both store through AskNewPassword, which touches the settings only after the dialog ended
 * with OK.
 */
#include "foundation/settings/gui/password_dialogs.h"

#include "foundation/gui/dialog_helpers.h"
#include "foundation/gui/dialog_layouts.h"
#include "foundation/gui/message_box_timed.h"
#include "foundation/settings/settings.h"
#include "foundation/settings/settings_dialog_values.h"

namespace {
constexpr UINT kIdsWarning = 58022;

// Overwrites a password's characters before its memory is given back.
void Wipe(std::string& secret) {
    // Clearing alone would leave the characters in memory, and volatile keeps the compiler from
    // dropping the writes as useless.
    volatile char* p = secret.data();
    for (std::size_t i = 0; i < secret.size(); ++i) p[i] = 0;
    secret.clear();
}

// A new password through the administrator dialog; false on Cancel.
bool AskNewPassword(wxWindow* parent, Settings& settings) {
    CAdminDlg dialog(parent);
    if (dialog.ShowModal() != wxID_OK) return false;
    std::string password = dialog.GetPassword();
    SetAdminPassword(settings, password);
    Wipe(password);
    return true;
}
}  // namespace

CPasswordDlg::CPasswordDlg(wxWindow* parent) {
    LoadDialogLayout(this, parent, "209");
    // With OK as its only button, wx would take Esc and the close box for OK
    // and hand the empty field on as an entry: they cancel.
    SetEscapeId(wxID_CANCEL);
}

PasswordEntry AskPassword(wxWindow* parent) {
    CPasswordDlg dialog(parent);
    PasswordEntry entry;
    entry.confirmed = dialog.ShowModal() == wxID_OK;
    // The typed text passes to the caller, who has to wipe it after use as RunAdminSettings does.
    if (entry.confirmed) entry.text = GetDlgItemString(&dialog, CPasswordDlg::IDC_PASSWORD);
    return entry;
}

CAdminDlg::CAdminDlg(wxWindow* parent) {
    LoadDialogLayout(this, parent, "151");
    Bind(wxEVT_BUTTON, &CAdminDlg::OnOK, this, wxID_OK);
}

void CAdminDlg::OnOK(wxCommandEvent&) {
    std::string password = GetDlgItemString(this, IDC_ADMIN_PASSWORD);
    std::string retype = GetDlgItemString(this, IDC_ADMIN_RETYPE);
    const DialogRefusal refusal = CheckAdminEntries(password, retype);
    // The comparison was the only use of the second entry, so it goes before either outcome.
    Wipe(retype);
    if (refusal) {
        Wipe(password);
        MessageBoxTimed(this, refusal.messageId, kIdsWarning, MB_ICONINFORMATION, 0);
        // Returning without EndModal keeps the dialog open for another try.
        return;
    }
    // Overwritten first, because the assignment alone need not erase the old characters.
    Wipe(m_strPassword);
    m_strPassword = std::move(password);
    EndModal(wxID_OK);
}

bool RunAdminSettings(wxWindow* parent, Settings& settings) {
    // With no password set there is nothing to confirm, so the new one is asked for directly.
    if (!HasAdminPassword(settings)) return AskNewPassword(parent, settings);
    PasswordEntry entry = AskPassword(parent);
    const bool known = CheckAdminPassword(settings, entry.text);
    // The result is held in known so that the text can be wiped ahead of both returns.
    Wipe(entry.text);
    if (!known) return false;
    return AskNewPassword(parent, settings);
}

AdminPasswordState EnsureAdminPassword(wxWindow* parent, Settings& settings) {
    if (HasAdminPassword(settings)) return AdminPasswordState::Present;
    // The settings are asked again, since an OK alone does not prove that they now hold a
    // password.
    if (AskNewPassword(parent, settings) && HasAdminPassword(settings)) return AdminPasswordState::NewlySet;
    return AdminPasswordState::Missing;
}
