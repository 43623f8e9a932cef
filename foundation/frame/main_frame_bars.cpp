// The main frame's own bars: what it shows while no child window is active.
#include <wx/menu.h>

#include <initializer_list>

#include "foundation/frame/frame_ids.h"
#include "foundation/frame/main_frame.h"
#include "foundation/frame/tool_buttons.h"
#include "foundation/frame/window_bars.h"
#include "res/string_table.h"

namespace {

// Menu text n of the main menu.
wxString MenuText(unsigned n) {
    const std::string_view s = res::LoadString(128000 + n);
    return wxString::FromUTF8(s.data(), s.size());
}

// An item of a menu: command 0 is a separator; the text is menu text n.
struct MenuItem {
    int command;
    unsigned text;
    wxItemKind kind = wxITEM_NORMAL;
};

wxMenu* BuildMenu(std::initializer_list<MenuItem> items) {
    auto* menu = new wxMenu;
    for (const MenuItem& item : items) {
        if (item.command == 0)
            menu->AppendSeparator();
        else
            menu->Append(WxId(item.command), MenuText(item.text), wxEmptyString, item.kind);
    }
    return menu;
}

wxMenuBar* BuildMainMenu() {
    auto* bar = new wxMenuBar;
    bar->Append(BuildMenu({{ID_FILE_NEW, 1},
                           {ID_FILE_OPEN, 2},
                           {0, 0},
                           {ID_FILE_OPEN_ARCHIVE, 3},
                           {ID_FILE_OPEN_EVENTS, 4},
                           {0, 0},
                           {ID_FILE_PRINT_SETUP, 5},
                           {0, 0},
                           {ID_FILE_MRU_FILE1, 6},
                           {0, 0},
                           {ID_APP_EXIT, 7}}),
                MenuText(0));
    bar->Append(BuildMenu({{ID_SETTINGS_DISPLAY, 101},
                           {ID_SETTINGS_GENERAL, 102},
                           {ID_SETTINGS_FONT, 103},
                           {0, 0},
                           {ID_SETTINGS_NETWORK, 104},
                           {0, 0},
                           {ID_SETTINGS_ADMIN, 105}}),
                MenuText(100));
    bar->Append(BuildMenu({{ID_VIEW_TOOLBAR, 201, wxITEM_CHECK}, {ID_VIEW_STATUS_BAR, 202, wxITEM_CHECK}}),
                MenuText(200));
    bar->Append(BuildMenu({{ID_HELP_FINDER, 301}, {0, 0}, {ID_APP_ABOUT, 302}}), MenuText(300));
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
