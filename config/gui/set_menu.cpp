/*
 * Puts together the menu bar of a unit set window, popup by popup, in the order of the Append
 * calls. Both families go through the same code, and the family flag matters in two places: the
 * service popup and the program popup. Each entry pairs a command id with a text number. No
 * handler is bound here, so a choice travels as an ordinary menu event to the window that shows
 * the bar.
 */
#include "config/gui/set_menu.h"

#include "config/gui/set_command_ids.h"
#include "foundation/frame/frame_ids.h"
#include "foundation/frame/menu_builder.h"

namespace {

// Texts of the set menus: popup n, item k is text 129000 + 100 n + k; the
// application's settings, the bars and the help keep the main menu's texts.
constexpr unsigned kText = 129000;
// Base for the five settings entries that reuse main menu texts, for example kMainText + 101 =
// 128101.
constexpr unsigned kMainText = 128000;

// Builds the service popup. The entries common to both families come first, and the G family's
// switch is then put on top of them.
wxMenu* ServiceMenu(bool familyG) {
    wxMenu* menu = BuildMenu({{ID_SERVICE_READ_ALL, kText + 602},
                              {ID_SERVICE_WRITE_ALL, kText + 603},
                              {0, 0},
                              {ID_SERVICE_SYNC_TIME, kText + 604},
                              {ID_SERVICE_RESET_CONSUMPTION, kText + 605}});
    if (familyG) {
        // Prepending works backwards: the separator goes in first, so that the connect item
        // prepended after it ends up above it. Swapping the two calls would leave the separator as
        // the topmost entry.
        menu->PrependSeparator();
        menu->Prepend(WxId(ID_SERVICE_CONNECT), MenuText(kText + 601), wxEmptyString, wxITEM_CHECK);
    }
    return menu;
}

}  // namespace

// Returns a new bar that the caller must attach to a frame or delete. Item 0 of a popup's text
// block is its title and the entries count from 1, so popup 2 has the title 129200 and its first
// entry is 129201.
wxMenuBar* BuildSetMenuBar(bool familyG) {
    auto* bar = new wxMenuBar;
    // Text numbers need not follow the position: the export entry uses 129013 but stands before
    // the recent files entry, which uses 129011.
    bar->Append(BuildMenu({{ID_FILE_NEW, kText + 1},
                           {ID_FILE_OPEN, kText + 2},
                           {ID_FILE_CLOSE, kText + 3},
                           {ID_FILE_SAVE, kText + 4},
                           {ID_FILE_SAVE_AS, kText + 5},
                           {0, 0},
                           {ID_FILE_OPEN_ARCHIVE, kText + 6},
                           {ID_FILE_OPEN_EVENTS, kText + 7},
                           {0, 0},
                           {ID_FILE_PRINT, kText + 8},
                           {ID_FILE_PRINT_PREVIEW, kText + 9},
                           {ID_FILE_PRINT_SETUP, kText + 10},
                           {ID_FILE_EXPORT, kText + 13},
                           {0, 0},
                           {ID_FILE_MRU_FILE1, kText + 11},
                           {0, 0},
                           {ID_APP_EXIT, kText + 12}}),
                MenuText(kText + 0));
    bar->Append(BuildMenu({{ID_EDIT_INSERT_GROUP, kText + 101},
                           {ID_EDIT_INSERT_PROGRAM, kText + 102},
                           {0, 0},
                           {ID_EDIT_DELETE_GROUP, kText + 103},
                           {ID_EDIT_DELETE_PROGRAM, kText + 104}}),
                MenuText(kText + 100));
    bar->Append(BuildMenu({{ID_ROOM_RENAME, kText + 201}, {ID_ROOM_UNIT_RENAME, kText + 202}}), MenuText(kText + 200));
    bar->Append(BuildMenu({{ID_GROUP_RENAME, kText + 301}}), MenuText(kText + 300));
    // Kept in a variable because the G family still adds an entry below before the popup joins the
    // bar.
    wxMenu* programs = BuildMenu({{ID_PROGRAM_RENAME, kText + 401},
                                  {0, 0},
                                  {ID_PROGRAM_WEEK_ASSIGNMENT, kText + 402},
                                  {0, 0},
                                  {ID_PROGRAM_OVERLAY_GLOBAL, kText + 403}});
    // The exchange levels exist in the G family only.
    if (familyG) programs->Append(WxId(ID_PROGRAM_EXCHANGE_GLOBAL), MenuText(kText + 404));
    bar->Append(programs, MenuText(kText + 400));
    bar->Append(BuildMenu({{ID_VIEW_TEMPERATURES, kText + 501, wxITEM_CHECK},
                           {ID_VIEW_CONSUMPTION, kText + 502, wxITEM_CHECK}}),
                MenuText(kText + 500));
    bar->Append(ServiceMenu(familyG), MenuText(kText + 600));
    bar->Append(BuildMenu({{ID_SETTINGS_CONFIGURATION, kText + 701},
                           {ID_SETTINGS_COMMUNICATION, kText + 702},
                           {ID_SETTINGS_ARCHIVING, kText + 703},
                           {0, 0},
                           {ID_SETTINGS_DISPLAY, kMainText + 101},
                           {ID_SETTINGS_GENERAL, kMainText + 102},
                           {ID_SETTINGS_FONT, kMainText + 103},
                           {0, 0},
                           {ID_SETTINGS_NETWORK, kMainText + 104},
                           {0, 0},
                           {ID_SETTINGS_ADMIN, kMainText + 105}}),
                MenuText(kText + 700));
    // These two helpers extend the bar that is passed in, so they run after the set's own popups
    // are in place.
    AppendPanelsMenu(bar);
    AppendHelpMenu(bar);
    return bar;
}
