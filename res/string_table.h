// The string table: every user-visible text of the program, loaded by id.
// Texts are UTF-8. Each subsystem keeps its entries in res/strings/<name>.inc
// as lines `{id, "text"},`; all of them are compiled into one table.
#pragma once

#include <string>
#include <string_view>

namespace res {

// The text of id. An id without a text is a fault: the handler set below
// hears of it, and the text is empty.
std::string_view LoadString(unsigned id);
bool HasString(unsigned id);
// A text that may be absent, as a command's prompt: empty then, and no fault.
std::string_view LoadOptionalString(unsigned id);

// Called with every id that LoadString finds no text for; the program leaves
// it unset, tests fail on it. Returns the handler set before.
using MissingTextHandler = void (*)(unsigned id);
MissingTextHandler SetMissingTextHandler(MissingTextHandler handler);
// printf-style formatting of a string-table entry (C-locale numbers).
std::string FormatString(unsigned id, ...);

}  // namespace res
