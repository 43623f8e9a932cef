// Menus built from tables of commands and string-table texts: the main
// frame's menu and the menus that child windows bring with them.
#pragma once

#include <wx/menu.h>

#include <initializer_list>

// An item of a menu: command 0 is a separator; the text is the string of
// id `text`.
struct CMenuItem {
    int command;
    unsigned text;
    wxItemKind kind = wxITEM_NORMAL;
};

// The string of a menu text id.
wxString MenuText(unsigned id);
// A menu of the items; the commands are the program's numbers.
wxMenu* BuildMenu(std::initializer_list<CMenuItem> items);

// The main frame's menus that every window's menu bar carries as well.
void AppendSettingsMenu(wxMenuBar* bar);
void AppendPanelsMenu(wxMenuBar* bar);
void AppendHelpMenu(wxMenuBar* bar);
