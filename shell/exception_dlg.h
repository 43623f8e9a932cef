// The exception notice (dialog "Detekce vyjímky"): the thread's name as its
// caption, the description, the register dump and the notice, closing by
// itself when its countdown runs out.
#pragma once

#include <string>

#include <wx/dialog.h>
#include <wx/timer.h>

#include "platform/win_types.h"

class wxStaticText;
class wxTextCtrl;

class CExceptionDlg : public wxDialog {
public:
    explicit CExceptionDlg(wxWindow* pParent);
    ~CExceptionDlg() override;

    // Fill the members, then show it: it returns when OK is pressed or the
    // countdown has run out.
    int DoModal();

    UINT m_nTimerId = 1;
    std::string m_strCaption;      // UTF-8
    std::string m_strDescription;  // shown in IDC_EXCEPTION_DESCRIPTION
    std::string m_strDump;         // shown in IDC_EXCEPTION_DUMP
    std::string m_strNotice;       // shown in IDC_EXCEPTION_NOTICE
    int m_nSecondsLeft = 0;        // countdown, shown in IDC_EXCEPTION_COUNTDOWN

private:
    void OnInitDialog();
    void OnTimer(wxTimerEvent& event);
    void ShowSecondsLeft();

    wxTimer m_timer;
    wxStaticText* m_description = nullptr;
    wxTextCtrl* m_dump = nullptr;
    wxStaticText* m_notice = nullptr;
    wxStaticText* m_countdown = nullptr;
};

// The notice mode of the program: shows the notice described by the command
// line (see ParseExceptionNoticeArgs) and returns the process's exit code.
int RunExceptionNotice(int argc, char** argv);
