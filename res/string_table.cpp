/*
 * Looks up the program's texts by number in a table compiled into it. Lookups go through one
 * sorted copy of the table and a binary search. A missing text gives an empty view, and LoadString
 * also tells the installed handler, while the optional lookup stays silent.
 */
#include "res/string_table.h"

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <vector>

namespace res {
namespace {

struct Entry {
    unsigned id;
    const char* text;
};

const Entry kEntries[] = {
#include "string_entries.inc"
};

// Sorted once, on first use. The stable sort keeps equal ids in table order, so Find returns the
// first of them.
const std::vector<Entry>& Sorted() {
    static const std::vector<Entry> sorted = [] {
        std::vector<Entry> v(std::begin(kEntries), std::end(kEntries));
        std::stable_sort(v.begin(), v.end(), [](const Entry& a, const Entry& b) { return a.id < b.id; });
        return v;
    }();
    return sorted;
}

const Entry* Find(unsigned id) {
    const auto& v = Sorted();
    auto it = std::lower_bound(v.begin(), v.end(), id, [](const Entry& e, unsigned i) { return e.id < i; });
    return it != v.end() && it->id == id ? &*it : nullptr;
}

std::atomic<MissingTextHandler> g_missingTextHandler{nullptr};

}  // namespace

std::string_view LoadString(unsigned id) {
    if (const Entry* e = Find(id)) return e->text;
    if (MissingTextHandler handler = g_missingTextHandler.load()) handler(id);
    return {};
}

std::string_view LoadOptionalString(unsigned id) {
    const Entry* e = Find(id);
    return e ? std::string_view(e->text) : std::string_view();
}

// Returns the previous handler, so a caller can put it back.
MissingTextHandler SetMissingTextHandler(MissingTextHandler handler) { return g_missingTextHandler.exchange(handler); }

bool HasString(unsigned id) { return Find(id) != nullptr; }

std::string FormatString(unsigned id, ...) {
    const std::string format(LoadString(id));
    va_list args;
    va_start(args, id);
    va_list copy;
    va_copy(copy, args);
    // The first pass only measures. It uses a copy because vsnprintf uses up its argument list,
    // and the second pass needs it again.
    const int n = std::vsnprintf(nullptr, 0, format.c_str(), copy);
    va_end(copy);
    std::string out(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
    if (n > 0) std::vsnprintf(out.data(), out.size() + 1, format.c_str(), args);
    va_end(args);
    return out;
}

// Every id once: checked by the resource tests.
std::vector<unsigned> DuplicateStringIds() {
    std::vector<unsigned> dups;
    const auto& v = Sorted();
    // Equal ids are neighbours after sorting. For 5, 5, 5 the second adds 5 and the third is
    // skipped, so each is listed once.
    for (std::size_t i = 1; i < v.size(); ++i)
        if (v[i].id == v[i - 1].id && (dups.empty() || dups.back() != v[i].id)) dups.push_back(v[i].id);
    return dups;
}

}  // namespace res
