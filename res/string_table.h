// The string table: every user-visible text of the program, loaded by id.
// Texts are UTF-8. Each subsystem keeps its entries in res/strings/<name>.inc
// as lines `{id, "text"},`; all of them are compiled into one table.
#pragma once

#include <string>
#include <string_view>

namespace res {

// The text of id; an empty view when the table has no such id.
std::string_view LoadString(unsigned id);
bool HasString(unsigned id);
// printf-style formatting of a string-table entry (C-locale numbers).
std::string FormatString(unsigned id, ...);

}  // namespace res
