// Menus of the menu bars built from tables: an item's command and the
// string-table id of its text.
#pragma once

#include <wx/menu.h>

#include <initializer_list>

// Command 0 is a separator.
struct CMenuItem {
    int command;
    unsigned textId;
    wxItemKind kind = wxITEM_NORMAL;
};

wxMenu* BuildMenu(std::initializer_list<CMenuItem> items);
// The string-table text of id, for a menu's title.
wxString MenuTitle(unsigned textId);
