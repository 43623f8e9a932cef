/*
 * Shows the exception notice, and runs it as a small program of its own. The command line is
 * parsed first, then a bare wxWidgets application is started by hand and its texts are copied into
 * the dialog. The dialog moves those members into its controls just before it is shown. A
 * one-second timer then counts down and closes it, unless the user does so earlier. Exit codes are
 * 0 after the notice, 1 when wxWidgets does not start and 2 for unusable arguments.
 */
#include "shell/exception_dlg.h"

#include <wx/artprov.h>
#include <wx/init.h>
#include <wx/statbmp.h>
#include <wx/wx.h>

#include "res/string_table.h"
#include "shell/exception_ids.h"
#include "shell/exception_report.h"

namespace {

wxString FromUtf8(const std::string& s) { return wxString::FromUTF8(s.data(), s.size()); }

// The report texts carry CR LF line ends; the controls want LF.
wxString ControlText(const std::string& s) {
    wxString text = FromUtf8(s);
    text.Replace("\r\n", "\n");
    return text;
}

}  // namespace

// Builds the controls with empty texts, since the public members are filled after construction.
CExceptionDlg::CExceptionDlg(wxWindow* pParent)
    : wxDialog(pParent, IDD_EXCEPTION, wxString::FromUTF8("Detekce vyjímky"), wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxSTAY_ON_TOP) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* head = new wxBoxSizer(wxHORIZONTAL);
    head->Add(new wxStaticBitmap(this, IDC_EXCEPTION_ICON, wxArtProvider::GetBitmap(wxART_ERROR, wxART_MESSAGE_BOX)),
              0, wxALL, 10);
    m_description = new wxStaticText(this, IDC_EXCEPTION_DESCRIPTION, wxString());
    head->Add(m_description, 1, wxALL | wxALIGN_CENTER_VERTICAL, 10);
    top->Add(head, 0, wxEXPAND);

    m_dump = new wxTextCtrl(this, IDC_EXCEPTION_DUMP, wxString(), wxDefaultPosition, wxSize(620, 260),
                            wxTE_MULTILINE | wxTE_READONLY | wxTE_DONTWRAP | wxHSCROLL);
    // A fixed-width font keeps the columns of the dump aligned.
    m_dump->SetFont(wxFont(wxFontInfo(9).Family(wxFONTFAMILY_TELETYPE)));
    top->Add(m_dump, 1, wxEXPAND | wxLEFT | wxRIGHT, 10);

    m_notice = new wxStaticText(this, IDC_EXCEPTION_NOTICE, wxString());
    top->Add(m_notice, 0, wxEXPAND | wxALL, 10);

    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    m_countdown = new wxStaticText(this, IDC_EXCEPTION_COUNTDOWN, wxString());
    bottom->Add(m_countdown, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, 10);
    auto* ok = new wxButton(this, wxID_OK, "OK");
    ok->SetDefault();
    bottom->Add(ok, 0);
    top->Add(bottom, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);
    SetSizer(top);

    Bind(wxEVT_TIMER, &CExceptionDlg::OnTimer, this);
}

CExceptionDlg::~CExceptionDlg() { m_timer.Stop(); }

int CExceptionDlg::DoModal() {
    // Must run before ShowModal, and after the caller has set the members.
    OnInitDialog();
    return ShowModal();
}

void CExceptionDlg::OnInitDialog() {
    if (!m_strCaption.empty()) SetTitle(FromUtf8(m_strCaption));
    // SetLabelText shows an ampersand as it is, where SetLabel would take it for a mnemonic.
    m_description->SetLabelText(ControlText(m_strDescription));
    m_dump->ChangeValue(ControlText(m_strDump));
    m_notice->SetLabelText(ControlText(m_strNotice));
    m_countdown->SetLabelText(wxString());
    // With 0 or less no timer is started, and the notice stays until the user closes it.
    if (m_nSecondsLeft > 0) {
        // Shown from the start, so that the notice closes after exactly the
        // given number of seconds.
        ShowSecondsLeft();
        m_timer.SetOwner(this, static_cast<int>(m_nTimerId));
        m_timer.Start(1000);
    }
    // The size is computed here because the labels were empty in the constructor.
    GetSizer()->SetSizeHints(this);
    Fit();
    CentreOnScreen();
    wxBell();
}

void CExceptionDlg::ShowSecondsLeft() {
    m_countdown->SetLabelText(FromUtf8(res::FormatString(kTextNoticeCountdown, m_nSecondsLeft)));
}

void CExceptionDlg::OnTimer(wxTimerEvent&) {
    // With 3 seconds, the label starts at 3, the first two ticks show 2 and 1, and the third
    // reaches 0 and closes the dialog.
    if (--m_nSecondsLeft > 0) {
        ShowSecondsLeft();
        return;
    }
    m_timer.Stop();
    // EndModal is valid only while the dialog is modal.
    if (IsModal()) EndModal(wxID_OK);
}

namespace {

class NoticeApp : public wxApp {
public:
    // Skips the base class's OnInit, which would parse the command line.
    bool OnInit() override { return true; }
};

}  // namespace

int RunExceptionNotice(int argc, char** argv) {
    ExceptionNoticeArgs args;
    if (!ParseExceptionNoticeArgs(argc, argv, &args)) return 2;
    // Set before wxEntryStart, which then uses this instance; wxEntryCleanup deletes it.
    wxApp::SetInstance(new NoticeApp);
    // wxWidgets gets the program name alone, so it never sees the notice's own arguments.
    int wxArgc = 1;
    char* wxArgv[] = {argv[0], nullptr};
    if (!wxEntryStart(wxArgc, wxArgv)) return 1;
    wxTheApp->CallOnInit();
    {
        // The inner scope destroys the dialog before wxWidgets is shut down below.
        CExceptionDlg dlg(nullptr);
        dlg.m_strCaption = args.caption;
        dlg.m_strDescription = args.description;
        dlg.m_strDump = args.dump;
        dlg.m_strNotice = args.notice;
        dlg.m_nSecondsLeft = args.seconds;
        dlg.DoModal();
    }
    wxTheApp->OnExit();
    wxEntryCleanup();
    return 0;
}
