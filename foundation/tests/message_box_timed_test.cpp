/*
 * Runs MessageBoxTimed with real wx windows and checks its result and layout. The call blocks in a
 * modal loop, so a test that has to act on the box starts a wxTimer beforehand, whose handler runs
 * inside that loop and finds the dialog among the top-level windows.
 */
#include "foundation/gui/message_box_timed.h"

#include <gtest/gtest.h>
#include <wx/wx.h>

#include <chrono>

TEST(MessageBoxTimed, ClosesItselfAfterTheTimeoutAndReturnsZero) {
    wxFrame* owner = new wxFrame(nullptr, wxID_ANY, "owner");
    owner->Show();
    const auto start = std::chrono::steady_clock::now();
    const int result = MessageBoxTimed(owner, 58153, 58023, MB_OKCANCEL | MB_ICONEXCLAMATION, 1500);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(result, IDTIMEOUT);
    // The lower bound is 100 ms under the timeout to allow for timer inaccuracy, and the wide
    // upper bound allows for a slow machine.
    EXPECT_GE(elapsed, std::chrono::milliseconds(1400));
    EXPECT_LT(elapsed, std::chrono::seconds(20));
    owner->Destroy();
}

TEST(MessageBoxTimed, ButtonPressReturnsItsResult) {
    wxFrame* owner = new wxFrame(nullptr, wxID_ANY, "owner");
    owner->Show();
    // Press "No" once the box is up: find the modal dialog and click it.
    wxTimer presser;
    presser.Bind(wxEVT_TIMER, [](wxTimerEvent&) {
        for (wxWindow* w : wxTopLevelWindows) {
            auto* dialog = dynamic_cast<wxDialog*>(w);
            if (!dialog || !dialog->IsModal()) continue;
            for (wxWindow* child : dialog->GetChildren()) {
                auto* button = dynamic_cast<wxButton*>(child);
                if (button && button->GetLabel().Contains("Ne")) {
                    // The event is built by hand, so it needs the button's id and object set; as a
                    // command event it can travel up from the button to the dialog.
                    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
                    click.SetEventObject(button);
                    button->GetEventHandler()->ProcessEvent(click);
                    return;
                }
            }
        }
    });
    // The timer repeats, so a tick that comes before the box is modal does no harm and the next
    // one tries again.
    presser.Start(200);
    EXPECT_EQ(MessageBoxTimed(owner, 58153, 58022, MB_YESNO | MB_DEFBUTTON2, 0), IDNO);
    presser.Stop();
    owner->Destroy();
}

TEST(MessageBoxTimed, BoxIsWideEnoughForItsText) {
    wxFrame* owner = new wxFrame(nullptr, wxID_ANY, "owner");
    owner->Show();
    wxSize size, textSize;
    wxTimer probe;
    probe.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        for (wxWindow* w : wxTopLevelWindows) {
            auto* dialog = dynamic_cast<wxDialog*>(w);
            if (!dialog || !dialog->IsModal()) continue;
            size = dialog->GetSize();
            for (wxWindow* child : dialog->GetChildren())
                if (auto* text = dynamic_cast<wxStaticText*>(child)) textSize = text->GetBestSize();
            // With no timeout given, the probe has to close the box itself or the call would not
            // return.
            dialog->EndModal(IDOK);
        }
    });
    probe.StartOnce(300);
    MessageBoxTimed(owner, 58153, 58023, MB_OK | MB_ICONHAND, 0);
    // textSize starts at 0 by 0, so this also fails when no static text was found.
    EXPECT_GT(textSize.GetWidth(), 100);
    EXPECT_GT(size.GetWidth(), textSize.GetWidth());
    owner->Destroy();
}
