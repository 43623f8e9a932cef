/*
 * Offers the modem lines by name, shows what the selected one can do, and edits the phone number
 * and access code. ShowLineCaps runs once on opening and again on each choice, and also records
 * the chosen device in m_nLine. Phone and code are stored on OK, after which the caller reads the
 * results through the getters.
 */
#include "config/gui/dialogs/modem_dlg.h"

#include <wx/choice.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include "config/comm_dialog_rules.h"
#include "foundation/gui/dialog_helpers.h"
#include "foundation/gui/dialog_layouts.h"
#include "links/modem_lines.h"

namespace {

wxString FromUtf8(const std::string& s) { return wxString::FromUTF8(s.data(), s.size()); }

void SetStatic(wxWindow* dialog, int id, const std::string& text) {
    if (auto* c = dynamic_cast<wxStaticText*>(dialog->FindWindow(id))) c->SetLabel(FromUtf8(text));
}

}  // namespace

CModemDlg::CModemDlg(wxWindow* parent, int line, const std::string& phone, DWORD accessCode)
    : m_nLine(line), m_strPhone(phone), m_nAccessCode(accessCode) {
    wxBusyCursor wait;
    LoadDialogLayout(this, parent, "172");
    if (auto* lines = dynamic_cast<wxChoice*>(FindWindow(IDC_LINE))) {
        const std::vector<ModemLineDevice> devices = ModemLineDevices();
        for (std::size_t i = 0; i < devices.size(); ++i) {
            if (devices[i].name.empty()) continue;
            const int item = lines->Append(FromUtf8(devices[i].name));
            // Unnamed devices are left out, so list positions and device indexes can differ: if
            // device 0 has no name, device 1 becomes item 0 and carries the index 1 here.
            lines->SetClientData(item, reinterpret_cast<void*>(static_cast<std::intptr_t>(i)));
            if (static_cast<int>(i) == line) lines->SetSelection(item);
        }
        lines->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { ShowLineCaps(); });
    }
    if (auto* number = dynamic_cast<wxTextCtrl*>(FindWindow(IDC_PHONE))) number->ChangeValue(FromUtf8(phone));
    SetDlgItemNumber(this, IDC_ACCESS_CODE, static_cast<long>(accessCode));
    ShowLineCaps();
    Bind(wxEVT_BUTTON, &CModemDlg::OnOK, this, wxID_OK);
    Layout();
    Fit();
}

void CModemDlg::ShowLineCaps() {
    auto* lines = dynamic_cast<wxChoice*>(FindWindow(IDC_LINE));
    // Without a selection m_nLine keeps the line it was given, even if that line is not in the
    // list.
    if (!lines || lines->GetSelection() == wxNOT_FOUND) return;
    m_nLine = static_cast<int>(reinterpret_cast<std::intptr_t>(lines->GetClientData(lines->GetSelection())));
    ModemLineCaps caps;
    const bool haveCaps = GetModemLineCaps(m_nLine, &caps);
    const ModemLineTexts texts = DescribeModemLine(haveCaps, caps);
    SetStatic(this, IDC_API_VERSION, texts.apiVersion);
    SetStatic(this, IDC_MAX_RATE, texts.maxRate);
    SetStatic(this, IDC_MEDIA, texts.mediaMode);
    SetStatic(this, IDC_BEARER, texts.bearerMode);
    SetStatic(this, IDC_SERIAL_CLASS, texts.serialClass);
    Layout();
}

void CModemDlg::OnOK(wxCommandEvent&) {
    long code = 0;
    // A refused code keeps the dialog open, with neither phone nor code stored.
    if (!GetDlgItemNumber(this, IDC_ACCESS_CODE, 0, kMaxModemAccessCode, &code)) return;
    if (auto* number = dynamic_cast<wxTextCtrl*>(FindWindow(IDC_PHONE)))
        m_strPhone = number->GetValue().ToStdString(wxConvUTF8);
    m_nAccessCode = static_cast<DWORD>(code);
    EndModal(wxID_OK);
}
