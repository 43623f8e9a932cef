// The main frame's own bars: what it shows while no child window is active.
#include "foundation/frame/frame_ids.h"
#include "foundation/frame/main_frame.h"
#include "foundation/frame/menu_builder.h"
#include "foundation/frame/tool_buttons.h"
#include "foundation/frame/window_bars.h"

namespace {

// Texts of the main menu: popup n, item k is text 128000 + 100 n + k.
constexpr unsigned kText = 128000;

wxMenuBar* BuildMainMenu() {
    auto* bar = new wxMenuBar;
    bar->Append(BuildMenu({{ID_FILE_NEW, kText + 1},
                           {ID_FILE_OPEN, kText + 2},
                           {0, 0},
                           {ID_FILE_OPEN_ARCHIVE, kText + 3},
                           {ID_FILE_OPEN_EVENTS, kText + 4},
                           {0, 0},
                           {ID_FILE_PRINT_SETUP, kText + 5},
                           {0, 0},
                           {ID_FILE_MRU_FILE1, kText + 6},
                           {0, 0},
                           {ID_APP_EXIT, kText + 7}}),
                MenuText(kText + 0));
    bar->Append(BuildMenu({{ID_SETTINGS_DISPLAY, kText + 101},
                           {ID_SETTINGS_GENERAL, kText + 102},
                           {ID_SETTINGS_FONT, kText + 103},
                           {0, 0},
                           {ID_SETTINGS_NETWORK, kText + 104},
                           {0, 0},
                           {ID_SETTINGS_ADMIN, kText + 105}}),
                MenuText(kText + 100));
    bar->Append(BuildMenu({{ID_VIEW_TOOLBAR, kText + 201, wxITEM_CHECK}, {ID_VIEW_STATUS_BAR, kText + 202, wxITEM_CHECK}}),
                MenuText(kText + 200));
    bar->Append(BuildMenu({{ID_HELP_FINDER, kText + 301}, {0, 0}, {ID_APP_ABOUT, kText + 302}}), MenuText(kText + 300));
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
