/*
 * Builds the popup menu for one list entry item by item. LoadListMenu picks the case, DayItems
 * supplies the block of day commands that four of the entries use, directly or as a submenu, and
 * Add pairs a command with its text. Both families read the same string table range, so gFamily
 * decides which items appear and not how they are worded.
 */
#include "views/list_menus.h"

#include <wx/menu.h>

#include <string>

#include "config/day_assignment.h"
#include "foundation/frame/frame_ids.h"
#include "res/string_table.h"

namespace {

using namespace list_menu_ids;

// The texts of both menus: 142000 + n.
wxString Text(unsigned n) {
    // The view is passed on with its length, so it needs no terminating zero.
    const std::string_view s = res::LoadString(142000 + n);
    return wxString::FromUTF8(s.data(), s.size());
}

// Offsets for Text: kDelete (38) reads string 142038. DayItems counts on from kDaysFirst and uses
// 10 to 20, so no other text may take a number in that range.
enum : unsigned {
    kDaysFirst = 10,  // Monday to Sunday, working days, weekend, week, list of days
    kWeekAssignment = 30,
    kAssignFor = 31,
    kBrowse = 32,
    kExchange = 33,
    kOverlay = 34,
    kPhone = 35,
    kName = 36,
    kUnitName = 37,
    kDelete = 38,
    kDefine = 39,
    kInsertGroup = 40,
    kInsertProgram = 41,
};

void Add(wxMenu& menu, int command, unsigned text) { menu.Append(WxId(command), Text(text)); }

// The day items with the room or the group commands.
wxMenu* DayItems(UINT first, UINT listCommand) {
    // The ten commands from first must be consecutive: Monday is first, Sunday is first + 6 with
    // text 142016, and the three day ranges are first + 7 to first + 9. The command for a list of
    // days is passed separately and need not follow them.
    auto* menu = new wxMenu;
    for (unsigned d = 0; d < 7; ++d) Add(*menu, static_cast<int>(first + d), kDaysFirst + d);
    menu->AppendSeparator();
    for (unsigned i = 0; i < 3; ++i) Add(*menu, static_cast<int>(first + 7 + i), kDaysFirst + 7 + i);
    menu->AppendSeparator();
    Add(*menu, static_cast<int>(listCommand), kDaysFirst + 10);
    return menu;
}

}  // namespace

// Each entry needs a case that fills menu, because the title call after the switch dereferences
// it. The family matters to the Room entry alone, which gains two items.
std::unique_ptr<wxMenu> LoadListMenu(ListMenuEntry entry, bool gFamily) {
    std::unique_ptr<wxMenu> menu;
    switch (entry) {
        case ListMenuEntry::RoomDays:
            menu.reset(DayItems(ID_ROOM_ASSIGN_MONDAY, ID_ROOM_ASSIGN_DAYS));
            break;
        case ListMenuEntry::GroupDays:
            menu.reset(DayItems(ID_GROUP_ASSIGN_MONDAY, ID_GROUP_ASSIGN_DAYS));
            break;
        case ListMenuEntry::Room:
            menu = std::make_unique<wxMenu>();
            Add(*menu, ID_PROGRAM_WEEK_ASSIGNMENT, kWeekAssignment);
            // The parent menu takes ownership of the submenu and deletes it with itself.
            menu->AppendSubMenu(DayItems(ID_ROOM_ASSIGN_MONDAY, ID_ROOM_ASSIGN_DAYS), Text(kAssignFor));
            Add(*menu, ID_PROGRAM_BROWSE_UNIT, kBrowse);
            menu->AppendSeparator();
            if (gFamily) Add(*menu, ID_PROGRAM_EXCHANGE, kExchange);
            Add(*menu, ID_PROGRAM_OVERLAY, kOverlay);
            if (gFamily) Add(*menu, ID_PROGRAM_PHONE, kPhone);
            menu->AppendSeparator();
            Add(*menu, ID_ROOM_RENAME, kName);
            Add(*menu, ID_ROOM_UNIT_RENAME, kUnitName);
            break;
        case ListMenuEntry::Group:
            menu = std::make_unique<wxMenu>();
            Add(*menu, ID_PROGRAM_WEEK_ASSIGNMENT, kWeekAssignment);
            menu->AppendSubMenu(DayItems(ID_GROUP_ASSIGN_MONDAY, ID_GROUP_ASSIGN_DAYS), Text(kAssignFor));
            menu->AppendSeparator();
            Add(*menu, ID_GROUP_RENAME, kName);
            menu->AppendSeparator();
            Add(*menu, ID_EDIT_DELETE_GROUP, kDelete);
            break;
        case ListMenuEntry::Program:
            menu = std::make_unique<wxMenu>();
            Add(*menu, ID_PROGRAM_DEFINE, kDefine);
            Add(*menu, ID_PROGRAM_RENAME, kName);
            Add(*menu, ID_EDIT_DELETE_PROGRAM, kDelete);
            break;
        case ListMenuEntry::Hidden:
            // A plain item, not a menu, that is never shown; its id (65535)
            // has no wx id, so it gets any.
            menu = std::make_unique<wxMenu>();
            menu->Append(wxID_ANY, Text(5));
            break;
        case ListMenuEntry::GroupSpace:
            menu = std::make_unique<wxMenu>();
            Add(*menu, ID_EDIT_INSERT_GROUP, kInsertGroup);
            break;
        case ListMenuEntry::ProgramSpace:
            menu = std::make_unique<wxMenu>();
            Add(*menu, ID_EDIT_INSERT_PROGRAM, kInsertProgram);
            break;
    }
    menu->SetTitle(wxEmptyString);
    return menu;
}
