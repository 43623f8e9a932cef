// Numbers as the Czech user interface shows them: printf formatting with a
// decimal comma, independent of the locales installed on the machine.
#pragma once

#include <string>

namespace platform {

// One floating-point value through a single printf conversion ("%g",
// "%.1f", "%5.2f"), its decimal point shown as a comma. Use only for shown or
// exported text, never for data files.
std::string FormatNumber(const char* conversion, double value);
// "%g" of a value: 21.5 -> "21,5".
std::string FormatNumberG(double value);

// The decimal separator of the user's locale (LC_ALL, LC_NUMERIC, LANG of the
// environment), '.' when it cannot be read. Program values typed by the user
// are parsed with it.
char UserDecimalSeparator();

}  // namespace platform
