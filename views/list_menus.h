// The popup menus of the set lists: the day menus that a drop opens and
// the context menus of a right click. Menu 142 belongs to the G family,
// 137 to the older family; both have eight entries used by position.
#pragma once

#include <memory>

class wxMenu;

enum class ListMenuEntry {
    RoomDays = 0,      // a program dropped on a room, a room on a program
    GroupDays = 1,     // a program dropped on a group, a group on a program
    Room = 2,          // right click on a room
    Group = 3,         // right click on a group
    Program = 4,       // right click on a program
    Hidden = 5,        // never shown
    GroupSpace = 6,    // right click on the empty part of a group list
    ProgramSpace = 7,  // right click on the empty part of a program list
};

inline constexpr unsigned IDR_LIST_MENU_G = 142;
inline constexpr unsigned IDR_LIST_MENU = 137;
// Commands of other menus that the context menus carry too.
namespace list_menu_ids {
inline constexpr int ID_PROGRAM_BROWSE_UNIT = 32810;
inline constexpr int ID_PROGRAM_OVERLAY = 32812;
inline constexpr int ID_PROGRAM_EXCHANGE = 32869;
inline constexpr int ID_PROGRAM_PHONE = 32870;
inline constexpr int ID_ROOM_RENAME = 32806;
inline constexpr int ID_GROUP_RENAME = 32807;
inline constexpr int ID_PROGRAM_RENAME = 32808;
inline constexpr int ID_ROOM_UNIT_RENAME = 32858;
inline constexpr int ID_EDIT_INSERT_GROUP = 32813;
inline constexpr int ID_EDIT_INSERT_PROGRAM = 32814;
inline constexpr int ID_EDIT_DELETE_GROUP = 32815;
inline constexpr int ID_EDIT_DELETE_PROGRAM = 32816;
}  // namespace list_menu_ids

// One entry of the family's menu (gFamily: menu 142, else 137), its items
// carrying the wx ids of the commands.
std::unique_ptr<wxMenu> LoadListMenu(ListMenuEntry entry, bool gFamily);
