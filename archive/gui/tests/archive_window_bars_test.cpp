// The event and archive windows' bars in the main frame.
#include "archive/gui/archive_window_bars.h"

#include <gtest/gtest.h>
#include <wx/wx.h>

#include "foundation/frame/tests/frame_test_support.h"

using namespace frame_test;

namespace {

// The frame with the bars registered, as the application registers them.
class ArchiveFrameTest : public FrameTest {
protected:
    void SetUp() override {
        // Registered before the base class sets up the frame, so the bars are already known when
        // the frame starts to use them.
        RegisterArchiveWindowBars();
        FrameTest::SetUp();
    }
};

}  // namespace

TEST_F(ArchiveFrameTest, ToolbarAndIndicatorsFollowTheKindOfTheActiveWindow) {
    ExpectFrameBars(frame);

    CMDIChildFrame* events = OpenChild(frame, IDR_TOOLBAR_EVENTS, "Dum.0812.kef");
    ExpectToolBarOf(frame, 131);
    EXPECT_EQ(PaneIds(frame),
              (std::vector<int>{ID_SEPARATOR, ID_INDICATOR_OPERATION, ID_INDICATOR_TIME, ID_INDICATOR_DATE}));

    // The newly opened window becomes the active one, so toolbar and panes change although the
    // event window stays open.
    CMDIChildFrame* archive = OpenChild(frame, IDR_TOOLBAR_ARCHIVE, "Dum.0812.kaf");
    EXPECT_EQ(frame->GetToolBarId(), 132u);
    EXPECT_EQ(PaneIds(frame), (std::vector<int>{ID_SEPARATOR, ID_INDICATOR_OPERATION, ID_INDICATOR_COUNTS,
                                                ID_INDICATOR_DATA, ID_INDICATOR_TIME, ID_INDICATOR_DATE}));

    archive->Close();
    events->Close();
    // Closing a child window may finish only in later events, so the return to the frame's own
    // toolbar is waited for.
    ASSERT_TRUE(WaitFor([&] { return frame->GetToolBarId() == 128u; }));
    ExpectFrameBars(frame);
}
