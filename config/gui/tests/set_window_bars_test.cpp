// The set windows' bars in the main frame: their toolbars and their
// status-bar panes, which give way and fall back like every window's.
#include <gtest/gtest.h>
#include <wx/statusbr.h>
#include <wx/wx.h>

#include <algorithm>

#include "config/gui/tests/set_frame_test_support.h"
#include "platform/clock.h"

using namespace frame_test;

TEST_F(SetFrameTest, ToolbarAndIndicatorsFollowTheKindOfTheActiveWindow) {
    ExpectFrameBars(frame);

    CMDIChildFrame* gset = OpenChild(frame, IDR_TOOLBAR_GSET, "Dum.gsf");
    ExpectToolBarOf(frame, 129);
    EXPECT_EQ(frame->GetPaneCount(), 12);
    EXPECT_EQ(frame->GetPaneId(1), ID_INDICATOR_LABEL_ROOM);
    EXPECT_EQ(frame->GetPaneText(1), U("Míst:"));
    EXPECT_EQ(frame->GetPaneText(7), U("Oper:"));
    // The older family has no connect button.
    std::vector<int> older = FindWindowBars(130)->Commands(), g = FindWindowBars(129)->Commands();
    g.erase(std::find(g.begin(), g.end(), ID_SERVICE_CONNECT));
    EXPECT_EQ(older, g);

    gset->Close();
    ASSERT_TRUE(WaitFor([&] { return frame->GetToolBarId() == 128u; }));
    ExpectFrameBars(frame);
}

TEST_F(SetFrameTest, LabelPanesGiveWayOnANarrowFrameAndComeBack) {
    OpenChild(frame, IDR_TOOLBAR_SET, "Dum.ksf");
    const std::vector<int> labels = {1, 3, 5, 7};
    auto labelsShown = [&] {
        for (int i : labels)
            if (frame->IsPaneTextHidden(i) || frame->GetPaneWidth(i) == 0) return false;
        return true;
    };
    auto labelsHidden = [&] {
        for (int i : labels)
            if (!frame->IsPaneTextHidden(i) || frame->GetPaneWidth(i) != 0) return false;
        return true;
    };
    frame->SetSize(1400, 700);
    ASSERT_TRUE(WaitFor(labelsShown));
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(1), U("Míst:"));
    EXPECT_GE(frame->GetStretchWidth(), 3 * frame->MeasurePaneText("XXXXXXXXXXXX"));

    frame->SetSize(520, 700);
    ASSERT_TRUE(WaitFor(labelsHidden));
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(1), wxString());
    // Stable: further idle passes at the same width keep them hidden.
    Pump(200);
    EXPECT_TRUE(labelsHidden());

    frame->SetSize(1400, 700);
    ASSERT_TRUE(WaitFor(labelsShown));
}

TEST_F(SetFrameTest, DateAndTimePanesFollowTheClockAndOtherPanesFallBack) {
    platform::ManualClock clock(SYSTEMTIME{2026, 3, 4, 5, 7, 8, 9, 0});
    platform::SetClock(&clock);
    OpenChild(frame, IDR_TOOLBAR_GSET, "Dum.gsf");
    frame->UpdateStatusPanes();
    const int time = frame->CommandToPaneIndex(ID_INDICATOR_TIME);
    const int date = frame->CommandToPaneIndex(ID_INDICATOR_DATE);
    EXPECT_EQ(frame->GetPaneText(time), "07:08:09");
    EXPECT_EQ(frame->GetPaneText(date), "05.03.2026");
    EXPECT_EQ(frame->GetPaneWidth(time), frame->MeasurePaneText("07:08:09") + 3);
    clock.AdvanceMs(1000);
    // The one-second timers bring the idle pass that refreshes the pane.
    EXPECT_TRUE(WaitFor([&] { return frame->GetPaneText(time) == "07:08:10"; }));
    // Nobody feeds the room pane: a single space, disabled.
    const int room = frame->CommandToPaneIndex(ID_INDICATOR_ROOM);
    EXPECT_EQ(frame->GetPaneText(room), " ");
    EXPECT_FALSE(frame->IsPaneEnabled(room));
    platform::SetClock(nullptr);
}
