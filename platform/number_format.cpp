/*
 * Formats a double with snprintf and swaps the point for a comma in the finished text; separately,
 * it looks up the radix character of the environment's locale without changing the process locale.
 */
#include "platform/number_format.h"

#include <clocale>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <langinfo.h>
#include <locale.h>

namespace platform {

std::string FormatNumber(const char* conversion, double value) {
    // The process keeps LC_NUMERIC at "C", so snprintf writes a point.
    char buf[64];
    const int n = std::snprintf(buf, sizeof buf, conversion, value);
    // snprintf returns the length it wanted even when it cut the text: 80 becomes min(80, 63) =
    // 63. A negative result gives an empty string.
    std::string out(buf, n > 0 ? std::min<std::size_t>(static_cast<std::size_t>(n), sizeof buf - 1) : 0);
    for (char& c : out)
        if (c == '.') c = ',';
    return out;
}

std::string FormatNumberG(double value) { return FormatNumber("%g", value); }

char UserDecimalSeparator() {
    const char* name = nullptr;
    for (const char* var : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
        const char* v = std::getenv(var);
        if (v && *v) {
            name = v;
            break;
        }
    }
    if (!name) return '.';
    locale_t loc = newlocale(LC_NUMERIC_MASK, name, static_cast<locale_t>(0));
    if (loc == static_cast<locale_t>(0)) return '.';
    const char* radix = nl_langinfo_l(RADIXCHAR, loc);
    // A radix longer than one byte does not fit the char returned and falls back to the point.
    const char sep = radix && radix[0] && !radix[1] ? radix[0] : '.';
    freelocale(loc);
    return sep;
}

}  // namespace platform
