// The main frame's own bars: what it shows while no child window is active.
#include "foundation/frame/frame_ids.h"
#include "foundation/frame/main_frame.h"
#include "foundation/frame/menu_builder.h"
#include "foundation/frame/tool_buttons.h"
#include "foundation/frame/window_bars.h"

namespace {

// Makes a new bar on each call, because a CMDIChildFrame deletes the bar it was given, so two
// windows must not share one. The bar in turn owns the menus appended to it.
wxMenuBar* BuildMainMenu() {
    auto* bar = new wxMenuBar;
    bar->Append(BuildMenu({{ID_FILE_NEW, 128001},
                           {ID_FILE_OPEN, 128002},
                           {0, 0},
                           {ID_FILE_OPEN_ARCHIVE, 128003},
                           {ID_FILE_OPEN_EVENTS, 128004},
                           {0, 0},
                           {ID_FILE_PRINT_SETUP, 128005},
                           {0, 0},
                           {ID_FILE_MRU_FILE1, 128006},
                           {0, 0},
                           {ID_APP_EXIT, 128007}}),
                MenuText(128000));
    // These three are appended by functions with external linkage, so another menu builder can end
    // its bar with the same menus. The order of the calls is the order on screen.
    AppendSettingsMenu(bar);
    AppendPanelsMenu(bar);
    AppendHelpMenu(bar);
    return bar;
}

}  // namespace

void AppendSettingsMenu(wxMenuBar* bar) {
    bar->Append(BuildMenu({{ID_SETTINGS_DISPLAY, 128101},
                           {ID_SETTINGS_GENERAL, 128102},
                           {ID_SETTINGS_FONT, 128103},
                           {0, 0},
                           {ID_SETTINGS_NETWORK, 128104},
                           {0, 0},
                           {ID_SETTINGS_ADMIN, 128105}}),
                MenuText(128100));
}

void AppendPanelsMenu(wxMenuBar* bar) {
    // These are check items, so each can carry a tick; the other menus here leave the item kind at
    // its default.
    bar->Append(BuildMenu({{ID_VIEW_TOOLBAR, 128201, wxITEM_CHECK}, {ID_VIEW_STATUS_BAR, 128202, wxITEM_CHECK}}),
                MenuText(128200));
}

void AppendHelpMenu(wxMenuBar* bar) {
    bar->Append(BuildMenu({{ID_HELP_FINDER, 128301}, {0, 0}, {ID_APP_ABOUT, 128302}}), MenuText(128300));
}

const CWindowBars& CMainFrame::Bars() {
    using namespace tool_buttons;
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    // BuildMainMenu is stored, not called: a bar is made only when someone calls buildMenuBar, as
    // CMDIChildFrame::SetWindowBars does.
    static const CWindowBars bars{IDR_MAINFRAME,
                                  {kNew, kOpen, kSeparator, kHelp},
                                  {ID_SEPARATOR, ID_INDICATOR_TIME, ID_INDICATOR_DATE},
                                  BuildMainMenu};
    return bars;
}
