#include "foundation/frame/menu_builder.h"

#include "foundation/frame/frame_ids.h"
#include "res/string_table.h"

wxString MenuTitle(unsigned textId) {
    const std::string_view s = res::LoadString(textId);
    return wxString::FromUTF8(s.data(), s.size());
}

wxMenu* BuildMenu(std::initializer_list<CMenuItem> items) {
    auto* menu = new wxMenu;
    for (const CMenuItem& item : items) {
        if (item.command == 0)
            menu->AppendSeparator();
        else
            menu->Append(WxId(item.command), MenuTitle(item.textId), wxEmptyString, item.kind);
    }
    return menu;
}
