// Drags between the lists of a set window: what each list takes, the drop
// menus and the context menus, and one drag with the mouse driven from
// outside the program.
#include <wx/menu.h>
#include <wx/process.h>
#include <wx/utils.h>

#include <memory>

#include "config/day_assignment.h"
#include "config/gui/days/assign_commands_gui.h"
#include "config/gui/levels/device_level_dlgs.h"
#include "config/gui/levels/exchange_dlgs.h"
#include "config/gui/programs/browse_unit_programs_dlg.h"
#include "config/gui/tests/set_window_test_support.h"
#include "testsupport/modal_script.h"
#include "views/list_drag_drop.h"
#include "views/list_menus.h"

using namespace set_window_test;

namespace {

// Replaces the menu popup of all three lists with one that only records, so that a test can check
// which menu would open, and for which owner, without a menu waiting for input. Open must run
// first: set is null until then.
class ListDrops : public SetWindowTest {
protected:
    // The window is raised and given time to settle because the tests work with real positions of
    // rows on the screen.
    void Open(Family family) {
        RegisterListDragFormats();
        set = OpenSet(family);
        ASSERT_NE(set, nullptr);
        frame->Raise();
        Pump(50);
        for (CSetListView* list : {set->GetRoomList(), set->GetGroupList(), set->GetProgramList()})
            list->DragDrop().SetMenuPopup([this](wxWindow& owner, wxMenu& menu, const wxPoint&) {
                // The first entry is enough to tell the menus apart. It is read without a check,
                // so a menu must hold at least one entry by the time it is popped up.
                shown.push_back({&owner, FromWxId(menu.FindItemByPosition(0)->GetId())});
            });
    }
    // A point on a row's label, or (dx beyond the first column) beside it,
    // in the coordinates of the list's rows.
    static wxPoint RowAt(CSetListView* list, long row, int dx = 20) {
        // RowPoint answers in screen coordinates, which the mouse test uses as they are; the drag
        // and click handlers are called with client coordinates of the rows' window, hence the
        // conversion.
        return list->GetMainWindow()->ScreenToClient(RowPoint(list, row, dx));
    }
    // Five pixels above the bottom edge. This is empty space only while the list has too few rows
    // to fill its height, so tests that use it must keep their sets small.
    static wxPoint Below(CSetListView* list) {
        return wxPoint(20, list->GetMainWindow()->GetClientSize().y - 5);
    }
    // One menu that would have opened. The owner separates the two kinds: drop menus belong to the
    // list's rows window, context menus to the set window.
    struct Shown {
        wxWindow* owner;
        int firstCommand;
    };
    CSetChildFrameBase* set = nullptr;
    std::vector<Shown> shown;
};

}  // namespace

TEST_F(ListDrops, GDevicesTakeOnlyProgramsOfTheirTypeAndTheHighlightFollowsThePointer) {
    Open(kG);
    AddUnits(1, 3);
    auto& g = static_cast<CGSetDocAdapter*>(document)->Set();
    // Only device 1 of the first unit becomes a switch, so row 1 of the room list can take the
    // switch program while row 0 cannot.
    g.GetUnitByIndex(0)->m_anDeviceTypes[1] = DEVTYPE_SWITCH;
    WORD sw = 0;
    g.AddProgram(PROGTYPE_SWITCH, &sw, nullptr);
    // The set was changed behind the document's back, so the views have to be told, and the events
    // handled, before any row is measured.
    document->UpdateAllViews(HINT_ALL);
    Pump(50);
    // The drag handlers receive a format and a point but no data, so what is being dragged is
    // whatever the document has selected. This selection therefore has to precede the drag calls.
    document->SetSelection(SetListKind::Programs, sw);
    CListDragDrop& rooms = set->GetRoomList()->DragDrop();

    // A drag from another window: the document's flag is not set.
    EXPECT_EQ(rooms.OnDragOver(g_cfProgram, RowAt(set->GetRoomList(), 1)), wxDragNone);
    EXPECT_EQ(rooms.GetDropItem(), -1);

    // With the flag set, the position refused above is accepted below, which shows that the flag
    // alone made the difference.
    document->SetDragSource(true);
    rooms.OnDragEnter();
    EXPECT_TRUE(rooms.IsDragInside());
    EXPECT_EQ(rooms.OnDragOver(g_cfProgram, RowAt(set->GetRoomList(), 0)), wxDragNone);
    EXPECT_EQ(rooms.OnDragOver(g_cfProgram, RowAt(set->GetRoomList(), 1)), wxDragCopy);
    EXPECT_EQ(rooms.GetDropItem(), 1);
    // A wrong format over a good row is refused, and the next call with the right format is
    // accepted again, so a refusal must not stick.
    EXPECT_EQ(rooms.OnDragOver(g_cfGroup, RowAt(set->GetRoomList(), 1)), wxDragNone);
    EXPECT_EQ(rooms.OnDragOver(g_cfProgram, RowAt(set->GetRoomList(), 1)), wxDragCopy);
    EXPECT_EQ(rooms.OnDragOver(g_cfProgram, Below(set->GetRoomList())), wxDragNone);
    // Leaving the rows has to clear the highlighted item as well as refuse the drop.
    EXPECT_EQ(rooms.GetDropItem(), -1);

    // Dropping beside the rows opens nothing and ends the drag.
    EXPECT_FALSE(rooms.OnDrop(g_cfProgram, Below(set->GetRoomList())));
    EXPECT_FALSE(document->IsDragSource());
    // The events are handled before looking, as after the successful drops below; without this, an
    // empty record would not rule out a menu that opens a little later.
    Pump(50);
    EXPECT_TRUE(shown.empty());

    // Any program on the row of every device: group 0 becomes current and
    // the group day menu opens, owned by the list.
    document->SetDragSource(true);
    // Cleared so that the 0 expected after the drop can only come from the drop itself.
    document->SetSelection(SetListKind::Groups, -1);
    CSetListView* groups = set->GetGroupList();
    EXPECT_EQ(groups->DragDrop().OnDragOver(g_cfProgram, RowAt(groups, 0)), wxDragCopy);
    EXPECT_TRUE(groups->DragDrop().OnDrop(g_cfProgram, RowAt(groups, 0)));
    EXPECT_FALSE(document->IsDragSource());
    Pump(50);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].owner, groups->GetMainWindow());
    EXPECT_EQ(shown[0].firstCommand, static_cast<int>(ID_GROUP_ASSIGN_MONDAY));
    EXPECT_EQ(document->GetSelection(SetListKind::Groups), 0);

    // The row of every device cannot be dropped onto a program.
    document->SetDragSource(true);
    CSetListView* programs = set->GetProgramList();
    EXPECT_EQ(programs->DragDrop().OnDragOver(g_cfGroup, RowAt(programs, 1)), wxDragNone);
    // A device dropped onto a program: the room day menu, the program current.
    document->SetSelection(SetListKind::Rooms, static_cast<int>(RoomItemData(0, 1)));
    EXPECT_EQ(programs->DragDrop().OnDragOver(g_cfRoom, RowAt(programs, 0)), wxDragNone);
    EXPECT_EQ(programs->DragDrop().OnDragOver(g_cfRoom, RowAt(programs, 1)), wxDragCopy);
    EXPECT_TRUE(programs->DragDrop().OnDrop(g_cfRoom, RowAt(programs, 1)));
    Pump(50);
    // The record is not cleared between the drops, so a size of 2 means that this drop opened
    // exactly one more menu.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].firstCommand, static_cast<int>(ID_ROOM_ASSIGN_MONDAY));
    EXPECT_EQ(document->GetSelection(SetListKind::Programs), sw);
}

TEST_F(ListDrops, RightClicksOpenTheListsContextMenusOwnedByTheFrame) {
    Open(kOlder);
    AddUnits(1, 2);
    // Gives the group list a row 1 for the table below; row 0 is the row of every device.
    document->AddGroup();
    Pump(50);
    // The points are worked out while the table is built, so the lists must already have their
    // rows. A current of -2 skips both the reset and the selection check; a case without a menu
    // ends before that check, so its -1 only causes the reset.
    const struct {
        CSetListView* list;
        wxPoint at;
        int firstCommand;  // 0: no menu
        SetListKind kind;
        int current;
    } cases[] = {
        {set->GetRoomList(), Below(set->GetRoomList()), 0, SetListKind::Rooms, -1},
        {set->GetRoomList(), RowAt(set->GetRoomList(), 1, 400), 0, SetListKind::Rooms, -1},
        {set->GetRoomList(), RowAt(set->GetRoomList(), 1), ID_PROGRAM_WEEK_ASSIGNMENT, SetListKind::Rooms,
         static_cast<int>(RoomItemData(0, 1))},
        {set->GetGroupList(), Below(set->GetGroupList()), list_menu_ids::ID_EDIT_INSERT_GROUP, SetListKind::Groups,
         -2},
        {set->GetGroupList(), RowAt(set->GetGroupList(), 1), ID_PROGRAM_WEEK_ASSIGNMENT, SetListKind::Groups, 1},
        {set->GetProgramList(), Below(set->GetProgramList()), list_menu_ids::ID_EDIT_INSERT_PROGRAM,
         SetListKind::Programs, -2},
        {set->GetProgramList(), RowAt(set->GetProgramList(), 0), ID_PROGRAM_DEFINE, SetListKind::Programs, 1},
    };
    for (const auto& c : cases) {
        shown.clear();
        // Clearing the selection first proves that the click itself selected the row.
        if (c.current != -2) document->SetSelection(c.kind, -1);
        // The menu is expected before this call returns, so no events are pumped here, unlike
        // after a drop.
        c.list->DragDrop().OnRightClick(c.at);
        if (c.firstCommand == 0) {
            EXPECT_TRUE(shown.empty());
            continue;
        }
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].owner, static_cast<wxWindow*>(set));
        EXPECT_EQ(shown[0].firstCommand, c.firstCommand);
        if (c.current != -2) EXPECT_EQ(document->GetSelection(c.kind), c.current);
    }
}

TEST_F(ListDrops, ARoomsContextMenuOpensItsUnitsLevelsAndProgramBrowser) {
    Open(kG);
    AddUnits(1, 2);
    Pump(50);
    // The entry is chosen in the menu as a user chooses it: its command goes
    // to the menu's owner, the set window.
    int wanted = 0;
    // Takes the place of the recording popup for this list. It holds wanted by reference, so this
    // one handler serves all four rounds of the loop.
    set->GetRoomList()->DragDrop().SetMenuPopup([&wanted](wxWindow& owner, wxMenu& menu, const wxPoint&) {
        wxMenuItem* item = menu.FindItem(WxId(static_cast<UINT>(wanted)));
        ASSERT_NE(item, nullptr) << "no entry " << wanted;
        wxCommandEvent choice(wxEVT_MENU, item->GetId());
        choice.SetEventObject(&owner);
        owner.GetEventHandler()->ProcessEvent(choice);
    });
    std::vector<std::string> opened;
    // Notes the kind of each dialog and cancels it, so the loop can go on. An unexpected dialog is
    // noted with its title, which then appears in the failed comparison.
    auto record = [&](wxDialog& d) {
        if (dynamic_cast<CGOverlayProgramDlg*>(&d)) opened.push_back("overlay");
        else if (dynamic_cast<CExchangeProgramDlg*>(&d)) opened.push_back("exchange");
        else if (dynamic_cast<CPhoneProgramDlg*>(&d)) opened.push_back("telephone");
        else if (dynamic_cast<CBrowseUnitProgramsDlg*>(&d)) opened.push_back("browser");
        else opened.push_back("other: " + d.GetTitle().ToStdString(wxConvUTF8));
        d.EndModal(wxID_CANCEL);
    };
    // One step for each command in the loop, in the same order.
    ModalScript script({record, record, record, record});
    for (int command : {list_menu_ids::ID_PROGRAM_OVERLAY, list_menu_ids::ID_PROGRAM_EXCHANGE,
                        list_menu_ids::ID_PROGRAM_PHONE, list_menu_ids::ID_PROGRAM_BROWSE_UNIT}) {
        wanted = command;
        set->GetRoomList()->DragDrop().OnRightClick(RowAt(set->GetRoomList(), 1));
        Pump(50);
    }
    EXPECT_EQ(opened, (std::vector<std::string>{"overlay", "exchange", "telephone", "browser"}));
    EXPECT_EQ(document->GetSelection(SetListKind::Rooms), static_cast<int>(RoomItemData(0, 1)));
}

// Runs the whole path: real pointer movement, the drop, the first entry of the drop menu, the
// confirmation box and the stored day. It needs an X display and the xdotool program.
TEST_F(ListDrops, AProgramDraggedOntoARoomWithTheMouseGetsItsDay) {
    Open(kOlder);
    AddUnits(1, 2);
    Pump(100);
    // The drop menu: its first entry is chosen, its command sent to the
    // menu's owner as a choice in the menu sends it.
    for (CSetListView* list : {set->GetRoomList(), set->GetGroupList(), set->GetProgramList()})
        list->DragDrop().SetMenuPopup([](wxWindow& owner, wxMenu& menu, const wxPoint&) {
            wxCommandEvent choice(wxEVT_MENU, menu.FindItemByPosition(0)->GetId());
            choice.SetEventObject(&owner);
            owner.GetEventHandler()->ProcessEvent(choice);
        });
    // The drop menu's owner is a window inside the list, and the command event climbs from there
    // to the set window, where this handler runs the assignment. Skip passes on a command that the
    // assignment did not handle.
    set->Bind(wxEVT_MENU, [this](wxCommandEvent& e) {
        if (!RunDayAssignment(set, document->Core(), static_cast<UINT>(FromWxId(e.GetId())))) e.Skip();
    }, WxId(ID_ROOM_ASSIGN_MONDAY), WxId(ID_ROOM_ASSIGN_WEEK));
    // Arranged before the drag starts, because the box comes up while the test is already waiting
    // in WaitFor.
    AnswerNextBox("Ano");

    const wxPoint from = RowPoint(set->GetProgramList(), 0);
    const wxPoint to = RowPoint(set->GetRoomList(), 1);
    // The three short moves, 12 pixels together, let the pressed button be recognised as a drag
    // before the jump to the target. The last small move gives the target one more motion event
    // before the release, and the pauses leave time to handle each step.
    const wxString script = wxString::Format(
        "xdotool mousemove %d %d sleep 0.3 mousedown 1 sleep 0.2 mousemove_relative 4 0 sleep 0.1 "
        "mousemove_relative 4 0 sleep 0.1 mousemove_relative 4 0 sleep 0.2 mousemove %d %d sleep 0.3 "
        "mousemove_relative 1 1 sleep 0.3 mouseup 1",
        from.x, from.y, to.x, to.y);
    bool done = false;
    // A process whose end event is handled is not deleted by wx: it is ours.
    auto process = std::make_unique<wxProcess>();
    process->Bind(wxEVT_END_PROCESS, [&done](wxProcessEvent&) { done = true; });
    // It has to run asynchronously: the program must keep handling events while the pointer moves.
    // A process that could not be started gives no positive id.
    ASSERT_GT(wxExecute(script, wxEXEC_ASYNC, process.get()), 0);
    auto& older = static_cast<CKSetDocAdapter*>(document)->Set();
    CControlUnit* unit = older.GetUnitByIndex(0);
    // Slots count from 1, so slot 1 reads m_awSlotIds[0]. A slot of 0 or beyond kSlots yields
    // 0xFFFF, which cannot equal the expected key 1. The unit's lock is held for both reads so
    // that they belong together.
    auto mondayKey = [&] {
        CUnitLock lock(unit->Mutex());
        const BYTE slot = unit->m_abWeek[1][0];
        return slot >= 1 && slot <= CControlUnit::kSlots ? unit->m_awSlotIds[slot - 1] : WORD{0xFFFF};
    };
    EXPECT_TRUE(WaitFor([&] { return done && mondayKey() == 1; }, 20000));
    EXPECT_EQ(document->GetSelection(SetListKind::Rooms), static_cast<int>(RoomItemData(0, 1)));
    EXPECT_EQ(mondayKey(), 1);
    EXPECT_FALSE(document->IsDragSource());
    // If the wait above failed because the day was never stored, the script may still be running;
    // this gives it a further chance to end before ownership is decided.
    WaitFor([&] { return done; }, 5000);
    // Still running: it deletes itself when it ends.
    if (!done) process.release()->Detach();
}
