// Menus built from tables of commands and string-table texts: the main
// frame's menu bar and the menu bars of the child windows, which repeat the
// main frame's Settings, Panels and Help menus.
#pragma once

#include <wx/menu.h>

#include <initializer_list>

// One item: command 0 is a separator; text is a string-table id.
struct CMenuEntry {
    int command;
    unsigned text;
    wxItemKind kind = wxITEM_NORMAL;
};

wxString MenuString(unsigned id);
wxMenu* BuildMenu(std::initializer_list<CMenuEntry> entries);

// The main frame's menus that every window's menu bar carries as well.
void AppendSettingsMenu(wxMenuBar* bar);
void AppendPanelsMenu(wxMenuBar* bar);
void AppendHelpMenu(wxMenuBar* bar);
