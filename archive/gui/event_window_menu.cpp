#include "archive/gui/event_window_menu.h"

#include <wx/menu.h>

#include <initializer_list>

#include "foundation/frame/frame_ids.h"
#include "res/string_table.h"

namespace {

// The window's own texts (131000 + n) and those it shares with the main
// menu (128000 + n).
constexpr unsigned Own(unsigned n) { return 131000 + n; }
constexpr unsigned Main(unsigned n) { return 128000 + n; }

struct Item {
    int command;  // 0: a separator
    unsigned text;
    wxItemKind kind = wxITEM_NORMAL;
};

wxString Text(unsigned id) {
    const std::string_view s = res::LoadString(id);
    return wxString::FromUTF8(s.data(), s.size());
}

wxMenu* Popup(std::initializer_list<Item> items) {
    auto* menu = new wxMenu;
    for (const Item& item : items) {
        if (item.command == 0)
            menu->AppendSeparator();
        else
            menu->Append(WxId(item.command), Text(item.text), wxEmptyString, item.kind);
    }
    return menu;
}

}  // namespace

wxMenuBar* BuildEventWindowMenu() {
    auto* bar = new wxMenuBar;
    bar->Append(Popup({{ID_FILE_NEW, Main(1)},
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
                Text(Own(0)));
    bar->Append(Popup({{ID_MONTH_PREV, Own(101)}, {ID_MONTH_NEXT, Own(102)}, {0, 0}, {ID_FILTER, Own(103)}}),
                Text(Own(100)));
    bar->Append(Popup({{ID_SETTINGS_DISPLAY, Main(101)},
                       {ID_SETTINGS_GENERAL, Main(102)},
                       {ID_SETTINGS_FONT, Main(103)},
                       {0, 0},
                       {ID_SETTINGS_NETWORK, Main(104)},
                       {0, 0},
                       {ID_SETTINGS_ADMIN, Main(105)}}),
                Text(Main(100)));
    bar->Append(Popup({{ID_VIEW_TOOLBAR, Main(201), wxITEM_CHECK}, {ID_VIEW_STATUS_BAR, Main(202), wxITEM_CHECK}}),
                Text(Main(200)));
    bar->Append(Popup({{ID_HELP_FINDER, Main(301)}, {0, 0}, {ID_APP_ABOUT, Main(302)}}), Text(Main(300)));
    return bar;
}
