// The process locale: Czech where the machine has it (GTK's own dialogs then
// speak Czech), else the user's; numbers always in the "C" form so that no
// library formats a data number with a comma.
#pragma once

#include <string>

namespace platform {

// Returns the name of the locale taken for the messages and collation.
std::string SetUpProcessLocale();

}  // namespace platform
