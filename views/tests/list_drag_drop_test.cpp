// Which list takes which drag, and the popup menus of the lists.
#include <gtest/gtest.h>
#include <wx/menu.h>

#include <string>
#include <vector>

#include "config/day_assignment.h"
#include "foundation/frame/frame_ids.h"
#include "views/list_drag_drop.h"
#include "views/list_menus.h"

namespace {

using K = SetListKind;
using D = DragKind;

// The label keeps its & mnemonic marks, which GetItemLabelText would strip, so the menus are
// checked for their access keys too. The conversion to UTF-8 lets it compare with the literals of
// this file byte for byte.
std::string Label(const wxMenuItem* item) { return item->GetItemLabel().ToStdString(wxConvUTF8); }

}  // namespace

// Each row is one question to IsDropAllowed with its answer. Where types is false, the list, the
// dragged kind and the source flag decide; where it is true, the program type must also fit the
// device type, as in type 2 on DEVTYPE_BOILER.
TEST(ListDragDrop, TheDropMatrix) {
    // programType/deviceType: -1 none; device 3 a group of any devices.
    struct Case {
        // The list under the mouse, that is the target; dragged is the kind of the row being
        // carried, so a program list with a dragged room assigns in the opposite direction to a
        // room list with a dragged program.
        K list;
        D dragged;
        bool source, types;
        // A -1 on either side is no match, with one exception: a program dropped on the row of
        // every device. Type 3 with device -1 passes there, but program -1 is refused even there.
        int programType, deviceType;
        // The row of every device is not symmetrical. As a target it takes a program of any known
        // type, while dragged onto a program it is refused when types count and accepted when they
        // do not.
        bool allRow, allowed;
    } cases[] = {
        // Formats: room and group lists take programs, program lists rooms and groups.
        {K::Rooms, D::Program, true, false, 0, 0, false, true},
        {K::Groups, D::Program, true, false, 0, 0, false, true},
        {K::Programs, D::Room, true, false, 0, 0, false, true},
        {K::Programs, D::Group, true, false, 0, 0, true, true},
        {K::Rooms, D::Room, true, false, 0, 0, false, false},
        {K::Rooms, D::Group, true, false, 0, 0, false, false},
        {K::Groups, D::Group, true, false, 0, 0, false, false},
        {K::Programs, D::Program, true, false, 0, 0, false, false},
        // A drag from another window: the flag is not set.
        {K::Rooms, D::Program, false, false, 0, 0, false, false},
        {K::Programs, D::Group, false, true, 0, 0, false, false},
        // G types: room programs (0, 1) on rooms, boiler (2) on boilers, switch (3) on switches.
        {K::Rooms, D::Program, true, true, 0, DEVTYPE_ROOM, false, true},
        {K::Rooms, D::Program, true, true, 1, DEVTYPE_ROOM, false, true},
        {K::Rooms, D::Program, true, true, 3, DEVTYPE_ROOM, false, false},
        {K::Rooms, D::Program, true, true, 3, DEVTYPE_SWITCH, false, true},
        {K::Rooms, D::Program, true, true, 2, DEVTYPE_SWITCH, false, false},
        {K::Rooms, D::Program, true, true, -1, DEVTYPE_ROOM, false, false},
        {K::Groups, D::Program, true, true, 2, DEVTYPE_BOILER, false, true},
        {K::Groups, D::Program, true, true, 2, DEVTYPE_ROOM, false, false},
        {K::Groups, D::Program, true, true, 3, DEVTYPE_ANY, false, true},
        {K::Groups, D::Program, true, true, 3, -1, true, true},   // the row of every device
        {K::Groups, D::Program, true, true, -1, -1, true, false},  // no current program
        {K::Programs, D::Group, true, true, 0, DEVTYPE_ROOM, false, true},
        {K::Programs, D::Group, true, true, 2, DEVTYPE_ROOM, false, false},
        {K::Programs, D::Group, true, true, 0, -1, true, false},  // the row of every device dragged
        {K::Programs, D::Room, true, true, 2, DEVTYPE_BOILER, false, true},
        {K::Programs, D::Room, true, true, 0, DEVTYPE_BOILER, false, false},
        {K::Programs, D::Room, true, true, 0, -1, false, false},  // no current device
    };
    int i = 0;
    for (const Case& c : cases) {
        // The values go in by position. The two flags, and likewise the two types, could be
        // swapped without a compile error, so this order has to follow the fields of DropCheck.
        const DropCheck check{c.list, c.dragged, c.source, c.types, c.programType, c.deviceType, c.allRow};
        // The rows have no names, so the index counted from 0 identifies a failure: case 12 is the
        // switch program (3) on a room device.
        EXPECT_EQ(IsDropAllowed(check), c.allowed) << "case " << i;
        ++i;
    }
}

TEST(ListDragDrop, FormatsAreRegisteredByNameAndNameTheirKinds) {
    // Registration comes before the checks because they read the global formats, whose names it
    // sets. A custom format is known by its name, so a changed string is a different format to
    // every other window.
    RegisterListDragFormats();
    EXPECT_EQ(g_cfGroup.GetId(), "KAVREL_GROUP");
    EXPECT_EQ(g_cfRoom.GetId(), "KAVREL_ROOM");
    EXPECT_EQ(g_cfProgram.GetId(), "KAVREL_PROGRAMM");
    const struct {
        K list;
        D kind;
    } cases[] = {{K::Rooms, D::Room}, {K::Groups, D::Group}, {K::Programs, D::Program}};
    // The round trip from list to format to kind must end at the kind of the list's own rows; two
    // lists sharing a format would fail here.
    for (const auto& c : cases) {
        DragKind kind;
        // An assertion, because kind starts uninitialised and the comparison below may not read it
        // after a failed lookup.
        ASSERT_TRUE(DragKindOf(DragFormatOf(c.list), &kind));
        EXPECT_EQ(kind, c.kind);
    }
    DragKind kind;
    // A custom format of an unknown name and the standard text format must both be turned down, so
    // that foreign data is not taken for a list row.
    EXPECT_FALSE(DragKindOf(wxDataFormat("KAVREL_OTHER"), &kind));
    EXPECT_FALSE(DragKindOf(wxDataFormat(wxDF_TEXT), &kind));
}

TEST(ListMenus, DayMenusCarryTheRoomOrGroupCommands) {
    // The thirteen positions of the menu in order; an empty string marks a separator, here at 7
    // and 11.
    const std::vector<std::string> labels = {"P&ondělí", "Ú&terý", "&Středu", "Čt&vrtek", "&Pátek", "So&botu",
                                             "&Neděli", "",         "P&racovní dny", "&Víkend", "&Celý týden",
                                             "",        "Se&znam dnů"};
    const struct {
        ListMenuEntry entry;
        int first, list;
    } cases[] = {{ListMenuEntry::RoomDays, ID_ROOM_ASSIGN_MONDAY, ID_ROOM_ASSIGN_DAYS},
                 {ListMenuEntry::GroupDays, ID_GROUP_ASSIGN_MONDAY, ID_GROUP_ASSIGN_DAYS}};
    for (const auto& c : cases) {
        // The day menus do not depend on the family, so both flags must give the same entries.
        for (bool g : {true, false}) {
            auto menu = LoadListMenu(c.entry, g);
            // The entries are fetched by position below, and a shorter menu would yield a null
            // item, so the count has to stop the test.
            ASSERT_EQ(menu->GetMenuItemCount(), labels.size());
            for (size_t i = 0; i < labels.size(); ++i) {
                const wxMenuItem* item = menu->FindItemByPosition(i);
                if (labels[i].empty()) {
                    EXPECT_TRUE(item->IsSeparator()) << i;
                    continue;
                }
                EXPECT_EQ(Label(item), labels[i]);
                // Separators take a position but no command number. Days 0 to 6 are first + i,
                // positions 8 to 10 are first + i - 1 (the weekend at 9 is first + 8), and
                // position 12 has its own command. The ten assign commands must therefore stay
                // consecutive from Monday on.
                const int command = i < 7 ? c.first + static_cast<int>(i) : i < 11 ? c.first + static_cast<int>(i) - 1 : c.list;
                EXPECT_EQ(FromWxId(item->GetId()), command) << labels[i];
            }
        }
    }
}

TEST(ListMenus, ContextMenusByFamily) {
    using namespace list_menu_ids;
    struct Item {
        int command;  // 0 separator, -1 submenu
        const char* label;
    };
    // The room menu is the one listed for both families: the G family has ten entries, the other
    // eight, as it lacks the exchange and phone programs.
    const struct {
        ListMenuEntry entry;
        bool g;
        std::vector<Item> items;
    } cases[] = {
        {ListMenuEntry::Room, true,
         {{ID_PROGRAM_WEEK_ASSIGNMENT, "Přiřa&zení programů v týdnu"}, {-1, "Přiřaď &program pro"},
          {ID_PROGRAM_BROWSE_UNIT, "&Prohlížení programů ŘJ"}, {0, ""}, {ID_PROGRAM_EXCHANGE, "&Výměnné programy"},
          {ID_PROGRAM_OVERLAY, "Pře&kryvné programy"}, {ID_PROGRAM_PHONE, "&Telefonní programy"}, {0, ""},
          {ID_ROOM_RENAME, "&Název"}, {ID_ROOM_UNIT_RENAME, "Název řídicí &jednotky"}}},
        {ListMenuEntry::Room, false,
         {{ID_PROGRAM_WEEK_ASSIGNMENT, "Přiřa&zení programů v týdnu"}, {-1, "Přiřaď &program pro"},
          {ID_PROGRAM_BROWSE_UNIT, "&Prohlížení programů ŘJ"}, {0, ""}, {ID_PROGRAM_OVERLAY, "Pře&kryvné programy"},
          {0, ""}, {ID_ROOM_RENAME, "&Název"}, {ID_ROOM_UNIT_RENAME, "Název řídicí &jednotky"}}},
        {ListMenuEntry::Group, false,
         {{ID_PROGRAM_WEEK_ASSIGNMENT, "Přiřa&zení programů v týdnu"}, {-1, "Přiřaď &program pro"}, {0, ""},
          {ID_GROUP_RENAME, "&Název"}, {0, ""}, {ID_EDIT_DELETE_GROUP, "&Smazat"}}},
        {ListMenuEntry::Program, true,
         {{ID_PROGRAM_DEFINE, "&Definice"}, {ID_PROGRAM_RENAME, "&Název"}, {ID_EDIT_DELETE_PROGRAM, "&Smazat"}}},
        {ListMenuEntry::GroupSpace, true, {{ID_EDIT_INSERT_GROUP, "Vložit novou &skupinu"}}},
        {ListMenuEntry::ProgramSpace, false, {{ID_EDIT_INSERT_PROGRAM, "Vložit nový &program"}}},
        {ListMenuEntry::Hidden, true, {{-1, "Mistnost2"}}},
    };
    for (const auto& c : cases) {
        auto menu = LoadListMenu(c.entry, c.g);
        ASSERT_EQ(menu->GetMenuItemCount(), c.items.size()) << static_cast<int>(c.entry) << c.g;
        for (size_t i = 0; i < c.items.size(); ++i) {
            const wxMenuItem* item = menu->FindItemByPosition(i);
            if (c.items[i].command == 0) {
                EXPECT_TRUE(item->IsSeparator());
                continue;
            }
            EXPECT_EQ(Label(item), c.items[i].label);
            // A submenu entry (-1) is checked by its label alone, since its own id is no command.
            if (c.items[i].command > 0) EXPECT_EQ(FromWxId(item->GetId()), c.items[i].command) << c.items[i].label;
        }
    }
    // The submenu of a room context menu holds the room day commands, of a
    // group the group day commands.
    EXPECT_EQ(FromWxId(LoadListMenu(ListMenuEntry::Room, true)->FindItemByPosition(1)->GetSubMenu()
                           ->FindItemByPosition(0)->GetId()), ID_ROOM_ASSIGN_MONDAY);
    // Position 12 counts both separators: seven days, a separator, three day ranges and another
    // separator precede the list of days.
    EXPECT_EQ(FromWxId(LoadListMenu(ListMenuEntry::Group, true)->FindItemByPosition(1)->GetSubMenu()
                           ->FindItemByPosition(12)->GetId()), ID_GROUP_ASSIGN_DAYS);
}
