/*
 * Checks the life of the splash window through the static functions of CSplashWnd: whether it is
 * allowed at all, that a second request keeps the window already there, where it stands, and the
 * ways it ends, which are its time running out, a key or mouse press, and the end of its owning
 * frame. The permission and the current splash outlive a single test, so the tests that switch the
 * splash on hold a SplashOff to put both back.
 */
#include <gtest/gtest.h>
#include <wx/uiaction.h>
#include <wx/wx.h>

#include <chrono>

#include "foundation/frame/splash_wnd.h"
#include "foundation/frame/tests/frame_test_support.h"

using namespace frame_test;

namespace {

// Works from a destructor because a failing ASSERT_ macro returns from the test at once; the
// splash is still hidden and forbidden again before the next test starts.
struct SplashOff {
    ~SplashOff() {
        CSplashWnd::HideSplashScreen();
        CSplashWnd::EnableSplashScreen(false);
    }
};

}  // namespace

TEST(Splash, NotAllowedShowsNothing) {
    CSplashWnd::EnableSplashScreen(false);
    auto* frame = new CMainFrame;
    ASSERT_TRUE(frame->Create("Zolvanta"));
    EXPECT_EQ(CSplashWnd::GetSplash(), nullptr);
    delete frame;
}

TEST(Splash, ShowsTheStartPictureCentredAndGoesAfterItsTime) {
    SplashOff off;
    CSplashWnd::EnableSplashScreen(true);
    auto* frame = new CMainFrame;
    // Taken before Create, which brings up the splash, so the measured span cannot come out
    // shorter than the time the splash was really there.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(frame->Create("Zolvanta", wxPoint(0, 0), wxSize(800, 600)));
    CSplashWnd* splash = CSplashWnd::GetSplash();
    ASSERT_NE(splash, nullptr);
    EXPECT_TRUE(splash->IsShown());
    EXPECT_EQ(splash->GetParent(), frame);
    // Only one at a time.
    CSplashWnd::ShowSplashScreen(frame);
    EXPECT_EQ(CSplashWnd::GetSplash(), splash);
    frame->Show();
    Pump(100);
    // On a slow run the splash may have gone during Pump, so the pointer is used only while
    // GetSplash still returns a window.
    if (CSplashWnd::GetSplash()) {
        const wxRect screen = wxGetClientDisplayRect();
        const wxPoint at = splash->GetScreenPosition();
        const wxSize size = splash->GetSize();
        EXPECT_EQ(size, wxSize(420, 260));
        // Integer halving can lose a pixel on either side of the comparison, hence the tolerance
        // of 2.
        EXPECT_NEAR(at.x + size.x / 2, screen.x + screen.width / 2, 2);
        EXPECT_NEAR(at.y + size.y / 2, screen.y + screen.height / 2, 2);
    }
    ASSERT_TRUE(WaitFor([] { return CSplashWnd::GetSplash() == nullptr; }, 30000));
    // Timers never fire early.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(CSplashWnd::kShowMs - 50));
    delete frame;
}

TEST(Splash, KeyOrMousePressHidesItAndIsStillDelivered) {
    SplashOff off;
    CSplashWnd::EnableSplashScreen(true);
    auto* frame = new CMainFrame;
    ASSERT_TRUE(frame->Create("Zolvanta", wxPoint(0, 0), wxSize(800, 600)));
    ASSERT_NE(CSplashWnd::GetSplash(), nullptr);
    auto* text = new wxTextCtrl(frame->GetClientWindow(), wxID_ANY, "", wxPoint(10, 10), wxSize(200, 30));
    int keys = 0;
    text->Bind(wxEVT_KEY_DOWN, [&](wxKeyEvent& e) {
        ++keys;
        // Skip lets the text control go on with its own handling after the key is counted.
        e.Skip();
    });
    frame->Show();
    Pump(200);
    // Straight through the filter: an event for another window.
    wxKeyEvent key(wxEVT_KEY_DOWN);
    key.SetEventObject(text);
    // ProcessEvent runs the handlers before it returns, so both results can be checked at once
    // without pumping.
    text->GetEventHandler()->ProcessEvent(key);
    EXPECT_EQ(CSplashWnd::GetSplash(), nullptr);
    EXPECT_EQ(keys, 1);

    // Again with a real key press from the input system.
    CSplashWnd::ShowSplashScreen(frame);
    CSplashWnd* splash = CSplashWnd::GetSplash();
    ASSERT_NE(splash, nullptr);
    // A press on the splash itself is reported as the splash's.
    wxMouseEvent click(wxEVT_LEFT_DOWN);
    click.SetEventObject(splash);
    // True is returned for a press on the splash itself, while the key above still reached the
    // text control and was counted there.
    EXPECT_TRUE(CSplashWnd::PreTranslateAppMessage(click));
    EXPECT_EQ(CSplashWnd::GetSplash(), nullptr);

    CSplashWnd::ShowSplashScreen(frame);
    ASSERT_NE(CSplashWnd::GetSplash(), nullptr);
    frame->Raise();
    text->SetFocus();
    Pump(200);
    wxUIActionSimulator sim;
    sim.Char('a');
    // A simulated key arrives through the event loop at some later moment, so both effects are
    // waited for, up to 5 seconds each.
    ASSERT_TRUE(WaitFor([&] { return CSplashWnd::GetSplash() == nullptr; }, 5000));
    EXPECT_TRUE(WaitFor([&] { return text->GetValue() == "a"; }, 5000));
    delete frame;
}

TEST(Splash, GoesWithTheFrameThatOwnsIt) {
    SplashOff off;
    CSplashWnd::EnableSplashScreen(true);
    auto* frame = new CMainFrame;
    ASSERT_TRUE(frame->Create("Zolvanta"));
    ASSERT_NE(CSplashWnd::GetSplash(), nullptr);
    delete frame;
    EXPECT_EQ(CSplashWnd::GetSplash(), nullptr);
    // Gives events still queued for the destroyed windows a chance to run while this test is the
    // one to fail.
    Pump(50);
}
