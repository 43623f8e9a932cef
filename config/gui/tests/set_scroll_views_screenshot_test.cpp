// The screenshot of a set window of one family with a few units, groups and
// programs and a room drawn in its pane, saved as a test artefact; a program
// of its own per family, so that no other window was ever on its screen.
#include <wx/uiaction.h>

#include "config/gui/tests/set_window_test_support.h"
#include "units/gui/tests/drawing_test_support.h"

using namespace set_window_test;

namespace {

class ScrollViewScreenshot : public SetWindowTest {};

}  // namespace

TEST_F(ScrollViewScreenshot, AWindowWithUnitsGroupsAndPrograms) {
    const Family family = ZOLVANTA_SET_FAMILY;
    SizeClientArea(wxSize(1200, 600));
    CSetChildFrameBase* set = OpenSet(family);
    ASSERT_NE(set, nullptr);
    AddUnits(3, 4);
    document->AddGroup();
    document->AddGroup();
    document->AddProgram();
    document->AddProgram();
    Pump(100);
    frame->Raise();
    wxUIActionSimulator sim;
    sim.MouseMove(RowPoint(set->GetRoomList(), 5));
    Pump(50);
    sim.MouseClick();
    Pump(300);
    ASSERT_EQ(document->GetListMode(), 0);
    frame->Refresh();
    frame->Update();
    Pump(500);
    const wxImage shot = Grab(set);
    ASSERT_TRUE(shot.IsOk());
    drawing_test::SaveArtifact(shot, family == kG ? "set_window_g" : "set_window_older");
}
