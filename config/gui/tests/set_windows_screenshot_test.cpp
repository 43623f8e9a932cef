// The screenshot of the main window with two set windows, saved as a test
// artefact; a program of its own, so that no other test's window is on its
// screen.
#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/wx.h>

#include "config/gui/tests/set_frame_test_support.h"

using namespace frame_test;

TEST_F(SetFrameTest, ScreenshotOfTheMainWindowWithTwoSetWindows) {
    CMDIChildFrame* g = OpenChild(frame, IDR_TOOLBAR_GSET, U("Rodinný dům.gsf"));
    CMDIChildFrame* older = OpenChild(frame, IDR_TOOLBAR_SET, U("Chata.ksf"));
    ViewOf(g)->SetBackgroundColour(wxColour(255, 250, 235));
    ViewOf(older)->SetBackgroundColour(wxColour(235, 245, 255));
    // One restored beside the other shows the background and both captions.
    older->Restore();
    g->Activate();
    Pump(300);
    frame->Raise();
    frame->Refresh();
    frame->Update();
    Pump(500);
    const wxImage shot = Grab(frame);
    ASSERT_TRUE(SaveArtifact(shot, "main_frame_two_sets.png"));
    EXPECT_EQ(Tabs()->GetTabCount(), 2);
    EXPECT_EQ(frame->GetToolBarId(), 129u);
    // The active window lies over the other where they overlap.
    const wxPoint overlap = older->GetRect().GetTopLeft() + wxPoint(60, 60);
    ASSERT_TRUE(g->GetRect().Contains(overlap));
    const wxPoint at = Client()->ClientToScreen(overlap) - frame->GetScreenPosition();
    EXPECT_EQ(wxColour(shot.GetRed(at.x, at.y), shot.GetGreen(at.x, at.y), shot.GetBlue(at.x, at.y)),
              wxColour(255, 250, 235));
}
