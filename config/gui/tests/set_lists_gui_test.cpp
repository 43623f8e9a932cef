// The report lists of a set window in use: focus and the list mode,
// selection hints, the program list's keys and double click, sorting with
// header arrows across refills, display settings and column widths.
#include <wx/uiaction.h>

#include "config/gui/tests/set_window_test_support.h"
#include "foundation/frame/frame_ids.h"

using namespace set_window_test;

namespace {

class SetLists : public SetWindowTest {
protected:
    void Open(Family family) {
        set = OpenSet(family);
        ASSERT_NE(set, nullptr);
        frame->Raise();
        Pump(50);
    }
    void ClickRow(CSetListView* list, long row) {
        sim.MouseMove(RowPoint(list, row));
        sim.MouseClick();
        Pump(800);  // the next click is no double click
    }
    int DrawingUpdates() { return set->GetDrawingPane()->GetLayoutCount(); }

    CSetChildFrameBase* set = nullptr;
    wxUIActionSimulator sim;
};

}  // namespace

TEST_F(SetLists, FocusingAListMakesItActiveOnceAndSelectionsReachTheOtherPanes) {
    Open(kG);
    AddUnits(1, 4);
    ClickRow(set->GetRoomList(), 2);
    EXPECT_EQ(document->GetListMode(), 0);
    EXPECT_EQ(document->GetSelection(SetListKind::Rooms), static_cast<int>(RoomItemData(0, 2)));
    EXPECT_EQ(set->GetRoomList()->GetRowIcon(2), 1);
    EXPECT_EQ(set->GetRoomList()->GetRowIcon(1), 0);

    // The program list: focus (hint 12) and selection (hint 9) both reach
    // the drawing pane; a second click on the active list sends no hint 12.
    document->AddProgram();
    Pump(50);
    int before = DrawingUpdates();
    ClickRow(set->GetProgramList(), 0);
    EXPECT_EQ(document->GetListMode(), 2);
    EXPECT_EQ(document->GetSelection(SetListKind::Programs), 1);
    EXPECT_EQ(DrawingUpdates(), before + 2);
    before = DrawingUpdates();
    ClickRow(set->GetProgramList(), 1);
    EXPECT_EQ(document->GetSelection(SetListKind::Programs), 2);
    EXPECT_EQ(DrawingUpdates(), before + 1);
}

TEST_F(SetLists, InsInTheProgramListAddsAnHourlyProgramAndADoubleClickOpensTheDefinition) {
    Open(kG);
    int defines = 0;
    set->Bind(wxEVT_MENU, [&](wxCommandEvent&) { ++defines; }, ID_PROGRAM_DEFINE);
    CSetListView* programs = set->GetProgramList();
    ASSERT_EQ(programs->GetItemCount(), 1);  // the basic program
    ClickRow(programs, 0);
    sim.Char(WXK_INSERT);
    Pump(100);
    ASSERT_EQ(programs->GetItemCount(), 2);
    EXPECT_EQ(programs->GetItemText(1), "Program 2");
    EXPECT_EQ(programs->GetItemText(1, 1), "HM");
    EXPECT_EQ(programs->GetItemText(1, 2), "0");
    EXPECT_EQ(programs->GetSelItem(), 1);
    sim.MouseMove(RowPoint(programs, 0));
    sim.MouseDblClick();
    Pump(200);
    EXPECT_EQ(defines, 1);
    EXPECT_EQ(document->GetSelection(SetListKind::Programs), 1);
}

TEST_F(SetLists, F2StartsNoEditOnTheAllRow) {
    Open(kOlder);
    ClickRow(set->GetGroupList(), 0);
    sim.Char(WXK_F2);
    Pump(200);
    EXPECT_EQ(set->GetGroupList()->GetEditControl(), nullptr);
}

TEST_F(SetLists, ARefillAfterASortShowsDocumentOrderWithTheArrowKept) {
    Open(kG);
    AddUnits(2, 2);
    CSetListView* rooms = set->GetRoomList();
    // Position ascending is where a G room list starts: the first click on
    // it sorts descending.
    EXPECT_EQ(rooms->GetSortColumn(), 3);
    rooms->SortByColumn(2);
    EXPECT_EQ(rooms->GetSortColumn(), -3);
    EXPECT_EQ(rooms->GetItemData(0), RoomItemData(1, 1));
    EXPECT_EQ(rooms->GetSortIndicator(), 2);
    EXPECT_FALSE(rooms->IsAscendingSortIndicator());
    document->UpdateAllViews(HINT_ROOMS);
    EXPECT_EQ(rooms->GetItemData(0), RoomItemData(0, 0));
    EXPECT_EQ(rooms->GetSortIndicator(), 2);
    // Another column: ascending, and the arrow moves there.
    rooms->SortByColumn(0);
    EXPECT_EQ(rooms->GetSortColumn(), 1);
    EXPECT_EQ(rooms->GetSortIndicator(), 0);
    EXPECT_TRUE(rooms->IsAscendingSortIndicator());
}

TEST_F(SetLists, SortingByCountKeepsTheAllRowOnTopBothWays) {
    Open(kOlder);
    AddUnits(1, 3);
    for (int i = 0; i < 2; ++i) document->AddGroup();
    document->SetSelection(SetListKind::Rooms, static_cast<int>(RoomItemData(0, 1)));
    document->AddRoomToGroup(2);
    Pump(50);
    CSetListView* groups = set->GetGroupList();
    groups->SortByColumn(1);
    EXPECT_EQ(groups->GetItemData(0), 0u);
    EXPECT_EQ(groups->GetItemData(1), 1u);
    groups->SortByColumn(1);
    EXPECT_EQ(groups->GetItemData(0), 0u);
    EXPECT_EQ(groups->GetItemData(1), 2u);
    EXPECT_EQ(groups->GetSortIndicator(), -1);
}

TEST_F(SetLists, DisplaySettingsKeepTheRowsAndTheSelection) {
    Open(kG);
    CSetListView* programs = set->GetProgramList();
    document->AddProgram();
    Pump(50);
    const long selected = programs->GetSelItem();
    ASSERT_EQ(selected, 1);
    settings.bGridLines = TRUE;
    settings.bUseBackColor = TRUE;
    settings.nBackgroundMode = 0;
    document->UpdateAllViews(HINT_DISPLAY);
    EXPECT_TRUE(programs->HasFlag(wxLC_HRULES));
    EXPECT_EQ(programs->GetBackgroundColour(), wxColour(192, 192, 192));
    EXPECT_EQ(programs->GetItemCount(), 2);
    EXPECT_EQ(programs->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED), selected);

    // Hover selection after the set time.
    settings.bAutoSelect = TRUE;
    settings.nAutoSelectTime = 50;
    document->UpdateAllViews(HINT_DISPLAY);
    sim.MouseMove(RowPoint(programs, 0));
    Pump(50);
    sim.MouseMove(RowPoint(programs, 0, 40));
    EXPECT_TRUE(WaitFor([&] { return document->GetSelection(SetListKind::Programs) == 1; }, 3000));
}

TEST_F(SetLists, ColumnWidthsComeFromTheSettingsAndGoBackAtClosing) {
    settings.anColumnWidth[0] = 77;   // device name
    settings.anColumnWidth[1] = -1;   // position: measured
    settings.anColumnWidth[3] = 0;    // type: hidden
    settings.bShowPositionColumn = FALSE;
    Open(kG);
    CSetListView* rooms = set->GetRoomList();
    EXPECT_EQ(rooms->GetColumnWidth(0), 77);
    EXPECT_EQ(rooms->GetColumnWidth(1), 0);
    // The position column is there, but without width while it is off.
    EXPECT_EQ(rooms->GetColumnWidth(2), 0);
    EXPECT_GT(static_cast<CRoomListView*>(rooms)->GetPositionWidth(), 20);
    rooms->SetColumnWidth(0, 90);
    document->GetFirstView()->GetFrame()->Close();
    Pump(100);
    EXPECT_EQ(settings.anColumnWidth[0], 90);
    EXPECT_EQ(settings.anColumnWidth[1], -1);  // hidden: not stored
    EXPECT_EQ(settings.anColumnWidth[3], 0);

    // Shown and dragged to nothing: stored as measure-anew.
    settings.bShowPositionColumn = TRUE;
    Open(kOlder);
    rooms = set->GetRoomList();
    EXPECT_GT(rooms->GetColumnWidth(1), 20);
    rooms->SetColumnWidth(1, 0);
    document->GetFirstView()->GetFrame()->Close();
    Pump(100);
    EXPECT_EQ(settings.anColumnWidth[1], -1);
}

TEST_F(SetLists, DelAsksFirstAndAGroupKeptByNoIsNoLongerSelected) {
    Open(kOlder);
    AddUnits(1, 2);
    document->AddGroup();
    document->SetSelection(SetListKind::Rooms, static_cast<int>(RoomItemData(0, 1)));
    document->AddRoomToGroup(1);
    Pump(50);
    CSetListView* groups = set->GetGroupList();
    ClickRow(groups, 1);
    ASSERT_EQ(document->GetSelection(SetListKind::Groups), 1);

    AnswerNextBox("Ne");
    sim.Char(WXK_DELETE);
    Pump(300);
    EXPECT_EQ(groups->GetItemCount(), 2);
    EXPECT_EQ(document->GetSelection(SetListKind::Groups), -1);
    // Drawings and exports then show every room, not the first of each unit.
    EXPECT_EQ(document->Core().GroupDrawSelection(), 0);

    // The row still looks selected: the user selects it anew.
    ClickRow(groups, 0);
    ClickRow(groups, 1);
    AnswerNextBox("Ano");
    sim.Char(WXK_DELETE);
    Pump(300);
    EXPECT_EQ(Names(groups), std::vector<wxString>{U("Všechny místnosti")});
    EXPECT_EQ(groups->GetSelItem(), 0);
    EXPECT_EQ(document->ReadRoomRows()[1].groupKey, 0);
    // Del on the "all" row asks nothing.
    sim.Char(WXK_DELETE);
    Pump(300);
    EXPECT_EQ(groups->GetItemCount(), 1);
}
