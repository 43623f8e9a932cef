/*
 * Builds the event window's menu bar from a newly built main menu bar: the first menu is replaced,
 * a second one is inserted after it and the remaining menus stay as they are. The caller gets the
 * finished bar.
 */
#include "archive/gui/event_window_menu.h"

#include "foundation/frame/frame_ids.h"
#include "foundation/frame/main_frame.h"
#include "foundation/frame/menu_builder.h"
#include "foundation/frame/window_bars.h"

namespace {

// The window's own texts (131000 + n) and those it shares with the main
// menu (128000 + n).
constexpr unsigned Own(unsigned n) { return 131000 + n; }
// The offset picks the text: Main(3) is 128003, while Own(3) is 131003.
constexpr unsigned Main(unsigned n) { return 128000 + n; }

}  // namespace

wxMenuBar* BuildEventWindowMenu() {
    // The main menu with the window's own "Soubor" and, after it, "Data".
    wxMenuBar* bar = CMainFrame::Bars().buildMenuBar();
    // Replace hands the old menu back to the caller, so it is deleted here; dropping the result
    // would leak it.
    delete bar->Replace(0,
                        BuildMenu({{ID_FILE_NEW, Main(1)},
                                   {ID_FILE_OPEN, Main(2)},
                                   {0, 0},
                                   {ID_FILE_OPEN_CONFIGURATION, Own(1)},
                                   {ID_FILE_OPEN_ARCHIVE, Main(3)},
                                   {0, 0},
                                   {ID_FILE_EXPORT, Own(2)},
                                   {ID_FILE_PRINT, Own(3)},
                                   {ID_FILE_PRINT_SETUP, Main(5)},
                                   {0, 0},
                                   {ID_FILE_MRU_FILE1, Main(6)},
                                   {0, 0},
                                   {ID_APP_EXIT, Main(7)}}),
                        MenuText(Main(0)));
    // Position 1 moves the main menu's remaining menus one place to the right.
    bar->Insert(1, BuildMenu({{ID_MONTH_PREV, Own(101)}, {ID_MONTH_NEXT, Own(102)}, {0, 0}, {ID_FILTER, Own(103)}}),
                MenuText(Own(100)));
    return bar;
}
