// The application object itself, started in the test program as the program
// starts it, and driven as a user drives it: menu items chosen from the menu
// bar, toolbar buttons clicked, keys typed. Dialogs the program opens are
// answered through the modal-dialog hook.
#pragma once

#include <gtest/gtest.h>
#include <wx/evtloop.h>
#include <wx/modalhook.h>
#include <wx/timer.h>
#include <wx/wx.h>

#include <chrono>
#include <deque>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "foundation/frame/main_frame.h"
#include "shell/app.h"

namespace app_test {

// The folders of the run (set by the test program's main).
struct Folders {
    std::string program, home, runtime;
};
Folders& RunFolders();

// Answers the dialogs the program shows, in the order they were expected.
// A dialog nobody expected is cancelled and remembered.
class DialogAnswers : public wxModalDialogHook {
public:
    using Answer = std::function<int(wxDialog*)>;
    void Expect(Answer answer) { m_expected.push_back(std::move(answer)); }
    bool AllAnswered() const { return m_expected.empty(); }
    void Clear() {
        m_expected.clear();
        unexpected.clear();
    }
    std::vector<wxString> unexpected;

protected:
    int Enter(wxDialog* dialog) override {
        if (m_expected.empty()) {
            wxString what = dialog->GetClassInfo()->GetClassName() + wxString(": ") + dialog->GetTitle();
            for (wxWindow* w : dialog->GetChildren())
                if (auto* text = dynamic_cast<wxStaticText*>(w)) what += " / " + text->GetLabel();
            unexpected.push_back(what);
            return wxID_CANCEL;
        }
        Answer answer = std::move(m_expected.front());
        m_expected.pop_front();
        return answer(dialog);
    }
    void Exit(wxDialog*) override {}

private:
    std::deque<Answer> m_expected;
};
DialogAnswers& Answers();
// The caption and text of the box that the first start showed.
wxString& FirstStartBox();

// Runs an event loop of its own for about ms: it also serves when the
// caller is itself inside an event handler or a yield, as a dialog's loop
// would.
inline void Pump(int ms = 50) {
    wxEventLoop loop;
    wxTimer timer;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // Only this loop itself is ended: when the time is up while a dialog's
    // loop runs inside it, ending would end that one instead and leave this
    // loop running for ever; it is asked again once the dialog is gone.
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (wxEventLoopBase::GetActive() == &loop && std::chrono::steady_clock::now() >= end) loop.Exit();
    });
    timer.Start(10);
    loop.Run();
}

inline bool WaitFor(const std::function<bool()>& done, int timeoutMs = 10000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        Pump(10);
    }
    return true;
}

inline CMainFrame* Frame() { return wxGetApp().GetMainFrame(); }

// The item of the shown menu bar under popup (its label without the
// mnemonic) whose label begins with text; wxNOT_FOUND when none.
int FindMenuItem(const wxString& popup, const wxString& text);
// Chooses a menu item as the menu does when the user clicks it; false when
// it is not there or disabled.
bool ChooseMenuItem(int wxId);
inline bool ChooseMenu(const wxString& popup, const wxString& text) { return ChooseMenuItem(FindMenuItem(popup, text)); }
// Clicks the toolbar button of the command; false when it is not on the
// toolbar or disabled.
bool ClickTool(int command);
// Types a key with modifiers into the main window.
void TypeKey(int keyCode, int modifiers);

// The open documents, oldest first.
std::vector<wxDocument*> Documents();
void CloseAllDocuments();

inline wxString U(const char* utf8) { return wxString::FromUTF8(utf8); }

}  // namespace app_test
