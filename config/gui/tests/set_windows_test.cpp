// The set windows of both families as a user meets them: the four panes in
// the stored proportions, groups inserted, sorted and renamed from the
// keyboard and the mouse, and rooms ticked into a group.
#include <wx/splitter.h>
#include <wx/uiaction.h>

#include "config/gui/tests/set_window_test_support.h"

using namespace set_window_test;

namespace {

class SetWindows : public SetWindowTest, public ::testing::WithParamInterface<Family> {};

std::vector<wxString> GroupNames(int n) {
    std::vector<wxString> names;
    for (int i = 1; i <= n; ++i) names.push_back(wxString::Format("Skupina %d", i));
    return names;
}

wxString AllRow(Family family) { return U(family == kG ? "Všechny pozice" : "Všechny místnosti"); }

// The sash of a splitter, in screen coordinates.
wxPoint SashPoint(wxSplitterWindow* splitter) {
    return splitter->ClientToScreen(wxPoint(splitter->GetSashPosition() + splitter->GetSashSize() / 2, 200));
}

// A click that the next one will not make a double click of.
void ClickAlone(wxUIActionSimulator& sim) {
    sim.MouseClick();
    Pump(800);
}

}  // namespace

TEST_P(SetWindows, FourPanesInTheStoredProportionsFollowTheUsersLayout) {
    SizeClientArea(wxSize(1200, 600));
    CSetChildFrameBase* set = OpenSet(GetParam());
    ASSERT_NE(set, nullptr);
    ASSERT_TRUE(set->IsMaximized());
    ASSERT_EQ(set->GetContentRect().GetSize(), wxSize(1200, 600));
    EXPECT_EQ(set->GetColumnWidth(0), 400);
    EXPECT_EQ(set->GetColumnWidth(1), 240);
    EXPECT_EQ(set->GetGroupRowHeight(), 300);
    // The drawing pane takes the rest.
    EXPECT_GT(set->GetDrawingPane()->GetSize().x, 500);
    EXPECT_EQ(set->GetDrawingPane()->GetScreenRect().GetRight(),
              set->ClientToScreen(set->GetContentRect().GetBottomRight()).x);

    // The user drags the first column to 300 pixels, then the window grows.
    auto* outer = dynamic_cast<wxSplitterWindow*>(set->GetRoomList()->GetParent());
    ASSERT_NE(outer, nullptr);
    frame->Raise();
    wxUIActionSimulator sim;
    sim.MouseMove(SashPoint(outer));
    Pump(50);
    sim.MouseDown();
    Pump(50);
    sim.MouseMove(SashPoint(outer) - wxPoint(100, 0));
    Pump(50);
    sim.MouseUp();
    ASSERT_TRUE(WaitFor([&] { return wxWindow::GetCapture() == nullptr; }, 5000));
    ASSERT_EQ(set->GetColumnWidth(0), 300);
    frame->SetSize(frame->GetSize() + wxSize(300, 0));
    ASSERT_TRUE(WaitFor([&] { return set->GetContentRect().GetWidth() == 1500; }));
    EXPECT_EQ(set->GetColumnWidth(0), 375);
    EXPECT_FLOAT_EQ(settings.afSetFramePane[0], 4.0f);
    EXPECT_TRUE(settings.bConfigDirty);
}

TEST_P(SetWindows, InsertedGroupsAreNamedInOrderAndSortByName) {
    CSetChildFrameBase* set = OpenSet(GetParam());
    ASSERT_NE(set, nullptr);
    CSetListView* groups = set->GetGroupList();
    EXPECT_EQ(Names(groups), std::vector<wxString>{AllRow(GetParam())});
    frame->Raise();
    wxUIActionSimulator sim;
    sim.MouseMove(RowPoint(groups, 0));
    ClickAlone(sim);
    EXPECT_EQ(document->GetListMode(), 1);
    for (int i = 0; i < 3; ++i) {
        sim.Char(WXK_INSERT);
        Pump(50);
    }
    std::vector<wxString> expected{AllRow(GetParam())};
    for (const wxString& name : GroupNames(3)) expected.push_back(name);
    ASSERT_EQ(Names(groups), expected);
    // The last inserted group is selected, with the arrow on its row.
    EXPECT_EQ(groups->GetSelItem(), 3);
    EXPECT_EQ(groups->GetRowIcon(3), 1);

    // Twice by name: descending, the "all" row last.
    sim.MouseMove(HeaderPoint(groups, 0));
    ClickAlone(sim);
    EXPECT_EQ(Names(groups), expected);
    ClickAlone(sim);
    EXPECT_EQ(groups->GetSortColumn(), -1);
    EXPECT_EQ(Names(groups), (std::vector<wxString>{"Skupina 3", "Skupina 2", "Skupina 1", AllRow(GetParam())}));
    // The selection stays on its group.
    EXPECT_EQ(groups->GetItemText(groups->GetSelItem()), "Skupina 3");
}

TEST_P(SetWindows, ARenameAfterASortRenamesTheGroupOnTheSelectedRowAndAnEmptyNameKeepsTheOld) {
    CSetChildFrameBase* set = OpenSet(GetParam());
    ASSERT_NE(set, nullptr);
    CSetListView* groups = set->GetGroupList();
    for (int i = 0; i < 3; ++i) document->AddGroup();
    Pump(50);
    groups->SortByColumn(0);
    groups->SortByColumn(0);
    ASSERT_EQ(groups->GetItemText(1), "Skupina 2");
    frame->Raise();
    wxUIActionSimulator sim;
    // Select "Skupina 2" on its sorted row and rename it with F2.
    sim.MouseMove(RowPoint(groups, 1));
    sim.MouseClick();
    Pump(100);
    ASSERT_EQ(document->GetSelection(SetListKind::Groups), 2);
    sim.Char(WXK_F2);
    Pump(100);
    sim.Text("Koupelna");
    sim.Char(WXK_RETURN);
    ASSERT_TRUE(WaitFor([&] { return groups->FindRow(2) >= 0 && groups->GetItemText(groups->FindRow(2)) == "Koupelna"; },
                        5000));
    const std::vector<SetGroupRow> rows = document->ReadGroupRows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].name, "Skupina 1");
    EXPECT_EQ(rows[1].name, "Koupelna");
    EXPECT_EQ(rows[2].name, "Skupina 3");
    // The refill is in document order; the selection stays on the group.
    EXPECT_EQ(groups->GetItemText(groups->GetSelItem()), "Koupelna");

    // An empty name: the document refuses it and the row shows the old one.
    sim.Char(WXK_F2);
    Pump(100);
    sim.Char(WXK_BACK);
    sim.Char(WXK_RETURN);
    Pump(200);
    EXPECT_EQ(document->ReadGroupRows()[1].name, "Koupelna");
    EXPECT_EQ(groups->GetItemText(groups->FindRow(2)), "Koupelna");
}

TEST_P(SetWindows, ARoomsBoxTogglesItsMembershipOfTheCurrentGroup) {
    CSetChildFrameBase* set = OpenSet(GetParam());
    ASSERT_NE(set, nullptr);
    AddUnits(2, 3);
    CSetListView* rooms = set->GetRoomList();
    ASSERT_EQ(rooms->GetItemCount(), 6);
    const int groupColumn = GetParam() == kG ? 3 : 2;
    EXPECT_EQ(rooms->GetItemText(4, groupColumn), "");  // no group yet
    frame->Raise();
    wxUIActionSimulator sim;
    // With the "all" row current a box changes nothing.
    sim.MouseMove(RowPoint(rooms, 4, 8));
    ClickAlone(sim);
    EXPECT_EQ(document->ReadRoomRows()[4].groupKey, 0);
    EXPECT_FALSE(rooms->IsItemChecked(4));

    document->AddGroup();
    Pump(50);
    ClickAlone(sim);
    EXPECT_EQ(document->CountRoomsInGroup(1), 1);
    EXPECT_TRUE(rooms->IsItemChecked(4));
    EXPECT_EQ(rooms->GetItemText(4, groupColumn), "Skupina 1");
    EXPECT_EQ(document->GetSelection(SetListKind::Rooms), static_cast<int>(RoomItemData(1, 1)));
    // The group list counts the member.
    CSetListView* groups = set->GetGroupList();
    EXPECT_EQ(groups->GetItemText(1, GetParam() == kG ? 2 : 1), "1");

    ClickAlone(sim);
    EXPECT_EQ(document->CountRoomsInGroup(1), 0);
    EXPECT_FALSE(rooms->IsItemChecked(4));
    EXPECT_EQ(rooms->GetItemText(4, groupColumn), "");
}

INSTANTIATE_TEST_SUITE_P(BothFamilies, SetWindows, ::testing::Values(kG, kOlder),
                         [](const auto& info) { return std::string(info.param == kG ? "G" : "Older"); });
