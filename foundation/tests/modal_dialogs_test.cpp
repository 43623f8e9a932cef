#include "foundation/gui/modal_dialogs.h"

#include <gtest/gtest.h>
#include <wx/evtloop.h>
#include <wx/wx.h>

// A dialog opened inside another's modal loop: ending them from outside,
// again and again as a termination request does, ends both. Asking the outer
// one to end while the inner loop runs would hide it and leave its loop
// running for ever; the watchdog then breaks the test out.
TEST(ModalDialogs, NestedDialogsEndFromTheInnermostOut) {
    TrackModalDialogs();
    TrackModalDialogs();  // a second call changes nothing
    auto* owner = new wxFrame(nullptr, wxID_ANY, "owner");
    owner->Show();
    wxDialog outer(owner, wxID_ANY, "outer");
    wxDialog inner(owner, wxID_ANY, "inner");

    wxTimer ender;
    ender.Bind(wxEVT_TIMER, [](wxTimerEvent&) { EndInnermostModalDialog(wxID_CANCEL); });
    bool hung = false;
    wxTimer watchdog;
    watchdog.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        hung = true;
        if (wxEventLoopBase* loop = wxEventLoopBase::GetActive()) loop->Exit();
    });
    watchdog.StartOnce(15000);

    int innerResult = 0;
    bool innerShown = false;
    outer.CallAfter([&] {
        EXPECT_TRUE(outer.IsModal());
        ender.Start(100);
        innerShown = true;
        innerResult = inner.ShowModal();
    });
    const int outerResult = outer.ShowModal();
    ender.Stop();
    watchdog.Stop();

    EXPECT_FALSE(hung) << "a dialog was left hidden in its modal loop";
    EXPECT_TRUE(innerShown);
    EXPECT_EQ(innerResult, wxID_CANCEL);
    EXPECT_EQ(outerResult, wxID_CANCEL);
    EXPECT_FALSE(EndInnermostModalDialog(wxID_CANCEL)) << "no dialog is left in a modal loop";
    owner->Destroy();
}
