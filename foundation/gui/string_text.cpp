/*
 * Passes the entry's length along, so the text needs no terminating zero.
 */
#include "foundation/gui/string_text.h"

#include "res/string_table.h"

wxString LoadText(unsigned id) {
    const std::string_view s = res::LoadString(id);
    return wxString::FromUTF8(s.data(), s.size());
}
