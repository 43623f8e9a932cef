/*
 * Turns archive settings and file lists into display texts and checked numbers, keeping no state
 * between calls. A graph range takes two steps: the limits and scale are chosen by kind, then
 * applied to what was entered. Dialog rows are gathered from a file list, formatted, sorted, and
 * only then searched for the row to select.
 */
#include "archive/archive_window_values.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "platform/number_format.h"
#include "res/string_table.h"

namespace {

// Indexed by kind, so the order must follow the kind numbers.
constexpr unsigned kKindTextIds[kArchiveKindCount] = {58024, 58025, 58026, 58183, 58197};
constexpr unsigned IDS_GRAPH = 58122;  // "Graf"

}  // namespace

std::string ArchKindText(int kind) {
    if (kind < 0 || kind >= kArchiveKindCount) return {};
    return std::string(res::LoadString(kKindTextIds[kind]));
}

std::string ArchCountsPaneText(const ArchDisplay& display) {
    return ArchKindText(display.paneKind[0]) + " - " + ArchKindText(display.paneKind[1]);
}

std::string ArchWindowPaneText(int timeWindow) {
    switch (timeWindow) {
        case 60: return std::string(res::LoadString(58031));
        case 480: return std::string(res::LoadString(58117));
        case 1440: return std::string(res::LoadString(58120));
        case 10080: return std::string(res::LoadString(58118));
        default: return std::string(res::LoadString(58119));
    }
}

std::string ArchGraphPaneText(int pane) {
    char number[16];
    std::snprintf(number, sizeof number, " %d.", pane);
    return std::string(res::LoadString(IDS_GRAPH)) + number;
}

int PeriodChoiceOfWindow(int timeWindow) {
    switch (timeWindow) {
        case 60: return 0;
        case 480: return 1;
        case 1440: return 2;
        case 10080: return 3;
        // A month has no fixed length in minutes, so every other value counts as one.
        default: return 4;
    }
}

int WindowOfPeriodChoice(int choice, int daysOfMonth) {
    constexpr int kWindows[4] = {60, 480, 1440, 10080};
    // A 30-day month gives 43200 minutes; a choice outside 0 to 3 also gives the month.
    return choice >= 0 && choice < 4 ? kWindows[choice] : daysOfMonth * 1440;
}

// The limits apply to values already multiplied by the scale: with -300, 1000 and 10, entries from
// -30 to 100 fit.
GraphRangeLimits GraphRangeLimitsOf(int kind, int consumptionMode) {
    if (kind == ARCHKIND_CONSUMPTION) return {0, consumptionMode == 0 ? 10000 : 100, 1};
    if (kind == ARCHKIND_REGULATION) return {0, 1, 1};
    return {-300, 1000, 10};
}

void ApplyGraphRange(int enteredMin, int enteredMax, const GraphRangeLimits& limits, int* yMin, int* yMax) {
    int lo = enteredMin * limits.scale;
    int hi = enteredMax * limits.scale;
    if (lo > hi) std::swap(lo, hi);
    // Equal entries would leave a range of zero height: 25 and 25 at scale 10 become 249 to 251.
    // Clipping comes afterwards, so 100 and 100 end as 999 to 1000.
    if (lo == hi) {
        --lo;
        ++hi;
    }
    if (hi > limits.upper) hi = limits.upper;
    if (lo < limits.lower) lo = limits.lower;
    *yMin = lo;
    *yMax = hi;
}

bool FilterValuesValid(int startDay, int startHour, int startMinute, int endDay, int endHour, int endMinute) {
    // Each field is checked alone, without comparing start and end. Day 0 is accepted only for the
    // start.
    auto in = [](int v, int lo, int hi) { return v >= lo && v <= hi; };
    return in(startDay, 0, 31) && in(endDay, 1, 31) && in(startHour, 0, 24) && in(endHour, 0, 24) &&
           in(startMinute, 0, 60) && in(endMinute, 0, 60);
}

std::string DataFileSizeText(DWORD size) {
    char text[32];
    // The comparisons are strict, so exactly 1000000 bytes shows as "1000kB" and 1000 as "1000B".
    // Between 10000 and 1000000 the division truncates: 12999 gives "12kB".
    if (size > 1000000) {
        const double mb = size * 0.000001;
        // Two significant digits, but from 100 MB up whole megabytes: "%.2g"
        // alone would switch to an exponent there.
        return platform::FormatNumber(mb < 99.5 ? "%.2g" : "%.0f", mb) + "MB";
    }
    if (size > 10000) {
        std::snprintf(text, sizeof text, "%ukB", size / 1000);
        return text;
    }
    if (size > 1000) return platform::FormatNumber("%.2g", size * 0.001) + "kB";
    std::snprintf(text, sizeof text, "%uB", size);
    return text;
}

std::vector<OpenDataRow> OpenDataRows(const CDataFileLists& lists, int mode, const std::string& configName,
                                      WORD year, WORD month, int* selected) {
    std::vector<OpenDataRow> rows;
    std::size_t pos = 0;
    DATAFILEINFO info;
    const DWORD recordSize = mode == 0 ? ARCHIVEREC_SIZE : EVENTREC_SIZE;
    for (;;) {
        const BOOL found = mode == 0 ? lists.GetNextArchiveFile(pos, configName, info)
                                     : lists.GetNextEventFile(pos, configName, info);
        if (!found) break;
        OpenDataRow row;
        row.year = info.year;
        row.month = info.month;
        char text[32];
        std::snprintf(text, sizeof text, "%d - %02d", info.year, info.month);
        row.period = text;
        // Whole records only: 130 bytes of 62-byte records count as 2.
        row.records = std::to_string(info.size / recordSize);
        row.size = DataFileSizeText(info.size);
        rows.push_back(std::move(row));
        // Position 0 starts the walk and also marks its end. The test follows the push because the
        // call that delivers the last file may already reset it; going on would begin again at the
        // first file.
        if (pos == 0) break;
    }
    // The year sits above the month in the key, so 2004 - 03 precedes 2003 - 12.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const OpenDataRow& a, const OpenDataRow& b) { return a.data() > b.data(); });
    *selected = -1;
    // Searched after sorting, since the index must refer to the final order.
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].year == year && rows[i].month == month) *selected = static_cast<int>(i);
    return rows;
}
