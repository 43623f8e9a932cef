#include "platform/locale_setup.h"

#include <clocale>

namespace platform {

std::string SetUpProcessLocale() {
    const char* taken = std::setlocale(LC_ALL, "cs_CZ.UTF-8");
    if (!taken) taken = std::setlocale(LC_ALL, "");
    if (!taken) taken = std::setlocale(LC_ALL, "C");
    const std::string name = taken ? taken : "C";
    std::setlocale(LC_NUMERIC, "C");
    return name;
}

}  // namespace platform
