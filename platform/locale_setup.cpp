#include "platform/locale_setup.h"

#include <clocale>
#include <langinfo.h>

namespace platform {

std::string SetUpProcessLocale() {
    const char* taken = std::setlocale(LC_ALL, "cs_CZ.UTF-8");
    if (!taken) {
        taken = std::setlocale(LC_ALL, "");
        // File names and texts are UTF-8: a user locale of another character
        // set gives way to the UTF-8 form of the C locale.
        if (!taken || std::string(nl_langinfo(CODESET)) != "UTF-8") {
            const char* utf8 = std::setlocale(LC_ALL, "C.UTF-8");
            if (utf8) taken = utf8;
        }
    }
    if (!taken) taken = std::setlocale(LC_ALL, "C");
    const std::string name = taken ? taken : "C";
    std::setlocale(LC_NUMERIC, "C");
    return name;
}

}  // namespace platform
