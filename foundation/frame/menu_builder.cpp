/*
 * Turns a table of items into a wxMenu owned by the caller: texts are read as UTF-8, program
 * commands pass through WxId, and command 0 makes a separator.
 */
#include "foundation/frame/menu_builder.h"

#include "foundation/frame/frame_ids.h"
#include "res/string_table.h"

wxString MenuText(unsigned id) {
    const std::string_view s = res::LoadString(id);
    return wxString::FromUTF8(s.data(), s.size());
}

wxMenu* BuildMenu(std::initializer_list<CMenuItem> items) {
    auto* menu = new wxMenu;
    for (const CMenuItem& item : items) {
        if (item.command == 0)
            menu->AppendSeparator();
        else
            menu->Append(WxId(item.command), MenuText(item.text), wxEmptyString, item.kind);
    }
    return menu;
}
