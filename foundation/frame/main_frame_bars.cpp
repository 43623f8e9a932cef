// The main frame's own bars: what it shows while no child window is active.
#include "foundation/frame/frame_ids.h"
#include "foundation/frame/main_frame.h"
#include "foundation/frame/menu_builder.h"
#include "foundation/frame/tool_buttons.h"
#include "foundation/frame/window_bars.h"

namespace {

// Menu text n of the main menu.
constexpr unsigned MainMenu(unsigned n) { return 128000 + n; }

wxMenuBar* BuildMainMenu() {
    auto* bar = new wxMenuBar;
    bar->Append(BuildMenu({{ID_FILE_NEW, MainMenu(1)},
                           {ID_FILE_OPEN, MainMenu(2)},
                           {0, 0},
                           {ID_FILE_OPEN_ARCHIVE, MainMenu(3)},
                           {ID_FILE_OPEN_EVENTS, MainMenu(4)},
                           {0, 0},
                           {ID_FILE_PRINT_SETUP, MainMenu(5)},
                           {0, 0},
                           {ID_FILE_MRU_FILE1, MainMenu(6)},
                           {0, 0},
                           {ID_APP_EXIT, MainMenu(7)}}),
                MenuTitle(MainMenu(0)));
    bar->Append(BuildMenu({{ID_SETTINGS_DISPLAY, MainMenu(101)},
                           {ID_SETTINGS_GENERAL, MainMenu(102)},
                           {ID_SETTINGS_FONT, MainMenu(103)},
                           {0, 0},
                           {ID_SETTINGS_NETWORK, MainMenu(104)},
                           {0, 0},
                           {ID_SETTINGS_ADMIN, MainMenu(105)}}),
                MenuTitle(MainMenu(100)));
    bar->Append(BuildMenu({{ID_VIEW_TOOLBAR, MainMenu(201), wxITEM_CHECK}, {ID_VIEW_STATUS_BAR, MainMenu(202), wxITEM_CHECK}}),
                MenuTitle(MainMenu(200)));
    bar->Append(BuildMenu({{ID_HELP_FINDER, MainMenu(301)}, {0, 0}, {ID_APP_ABOUT, MainMenu(302)}}), MenuTitle(MainMenu(300)));
    return bar;
}

}  // namespace

const CWindowBars& CMainFrame::Bars() {
    using namespace tool_buttons;
    static const CWindowBars bars{IDR_MAINFRAME,
                                  {kNew, kOpen, kSeparator, kHelp},
                                  {ID_SEPARATOR, ID_INDICATOR_TIME, ID_INDICATOR_DATE},
                                  BuildMainMenu};
    return bars;
}
