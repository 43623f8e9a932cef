// A picture of each family's set window with a few units, groups and
// programs, saved as a test artefact.
#include "config/gui/tests/set_window_test_support.h"

using namespace set_window_test;

namespace {

class SetWindowScreenshots : public SetWindowTest, public ::testing::WithParamInterface<Family> {
protected:
    void Shoot(Family family);
};

}  // namespace

// One window in each run of the program (see CMakeLists.txt): on a server
// without a window manager, a picture taken after the first one can still
// show the first window.
TEST_P(SetWindowScreenshots, OfTheWindowWithUnitsGroupsAndPrograms) {
    SizeClientArea(wxSize(1200, 600));
    Shoot(GetParam());
}

void SetWindowScreenshots::Shoot(Family family) {
    CSetChildFrameBase* set = OpenSet(family);
    ASSERT_NE(set, nullptr);
    AddUnits(2, 5);
    for (const char* name : {"Přízemí", "Patro", "Dílna"}) {
        document->AddGroup();
        document->RenameSelected(SetListKind::Groups, name);
    }
    for (const char* name : {"Pracovní den", "Víkend"}) {
        document->AddProgram();
        document->RenameSelected(SetListKind::Programs, name);
    }
    // The group runs its members' own programs every day.
    {
        CUnitSetDocBase& core = document->Core();
        std::lock_guard lock(core.m_csLists);
        for (WORD& day : core.m_groups.Find(2)->m_awDayPrograms) day = 0;
    }
    for (int room : {0, 1, 3}) {
        document->SetSelection(SetListKind::Rooms, static_cast<int>(RoomItemData(0, room)));
        document->AddRoomToGroup(2);
    }
    document->SetSelection(SetListKind::Groups, 2);
    document->UpdateAllViews(HINT_GROUPS);
    document->UpdateAllViews(HINT_GROUPSELECT);
    frame->Raise();
    frame->Refresh();
    frame->Update();
    Pump(500);

    const wxImage shot = Grab(frame);
    EXPECT_TRUE(SaveArtifact(shot, family == kG ? "set_window_g.png" : "set_window_older.png"));
    // The lists show what the document holds.
    EXPECT_EQ(set->GetGroupList()->GetItemCount(), 4);
    EXPECT_EQ(set->GetProgramList()->GetItemCount(), 3);
    EXPECT_EQ(set->GetRoomList()->GetItemCount(), 10);
    EXPECT_TRUE(set->GetRoomList()->IsItemChecked(3));
    EXPECT_EQ(set->GetGroupList()->GetSelItem(), 2);
}

INSTANTIATE_TEST_SUITE_P(BothFamilies, SetWindowScreenshots, ::testing::Values(kG, kOlder),
                         [](const auto& info) { return std::string(info.param == kG ? "G" : "Older"); });
