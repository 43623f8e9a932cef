/*
 * Turns the run of one kind into a text table: the columns are fixed first from the document's
 * items, then one pass over the time-ordered records gathers the current period's cells and writes
 * a row when the period changes. Columns rise by unit and point because the item map is ordered by
 * address, and the binary search for a record's columns depends on that. The text is converted to
 * its output encoding once, at the end.
 */
#include "archive/arch_export.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/cp1250.h"
#include "platform/number_format.h"
#include "res/string_table.h"

namespace {

constexpr unsigned IDS_DATE = 58107;  // "Datum"
constexpr unsigned IDS_TIME = 58108;  // "Čas"

struct Column {
    DWORD key;  // unit address << 16 | point
    std::string name;
};

struct Cell {
    double sum = 0;
    int count = 0;
};

std::string CellText(int kind, const Cell& cell) {
    if (cell.count == 0) return "\t";
    // A consumption cell holds the last valid reading of the period, not a mean, and is written
    // undivided.
    if (kind == ARCHKIND_CONSUMPTION) return "\t" + std::to_string(static_cast<int>(cell.sum));
    const double mean = cell.sum / cell.count;
    if (kind == ARCHKIND_REGULATION) return "\t" + platform::FormatNumber("%.1g", mean);
    // A sum of 430 over 2 readings gives a mean of 215, which is formatted as 21.5.
    return "\t" + platform::FormatNumber("%.1f", mean / 10);
}

}  // namespace

std::string ArchiveExportText(const CArchDoc& doc, const ArchExportRequest& request) {
    std::vector<Column> columns;
    for (const auto& [address, item] : doc.Items()) {
        if (address < 1 || address > 255) continue;
        for (int c = 0; c < item.channelCount; ++c)
            if (request.allPoints || (item.visibleMask >> c & 1))
                columns.push_back({DWORD{address} << 16 | static_cast<DWORD>(c), item.pointNames[c]});
    }
    std::string text = std::string(res::LoadString(IDS_DATE)) + "\t" + std::string(res::LoadString(IDS_TIME));
    for (const Column& col : columns) text += "\t" + col.name;
    text += "\r\n";

    const int step = std::clamp(request.step, 1, 60);
    // Moves the start down to a period boundary, so the first period is whole: 607 with a step of
    // 5 becomes 605.
    const int start = request.windowStart - request.windowStart % step;
    std::vector<Cell> cells(columns.size());
    int period = -1;
    bool any = false;
    auto flush = [&] {
        // A period without a valid value in any column leaves no row; the first call also ends
        // here.
        if (!any) return;
        char head[48];
        // Minute 1445 of the month becomes day 2, 00:05.
        std::snprintf(head, sizeof head, "%d.%d.%d\t%02d:%02d", period / 1440 + 1, doc.Month(), doc.Year(),
                      period % 1440 / 60, period % 60);
        text += head;
        for (const Cell& cell : cells) text += CellText(request.kind, cell);
        text += "\r\n";
        std::fill(cells.begin(), cells.end(), Cell{});
        any = false;
    };
    for (const ARCHIVEREC& r : doc.Run(request.kind)) {
        const int t = MinuteOfMonth(r);
        const int p = t - t % step;
        if (p < start) continue;
        // The run is in time order, so nothing later can match. The period starting exactly at the
        // window's end is still taken.
        if (p > start + request.window) break;
        if (p != period) {
            flush();
            period = p;
        }
        const int used = UsedValueCount(r);
        const DWORD unitKey = DWORD{r.unit} << 16;
        auto it = std::lower_bound(columns.begin(), columns.end(), unitKey,
                                   [](const Column& col, DWORD key) { return col.key < key; });
        for (; it != columns.end() && (it->key >> 16) == r.unit; ++it) {
            const int c = static_cast<int>(it->key & 0xFFFF);
            if (c >= used || static_cast<WORD>(r.values[c]) == ARCHIVE_VALUE_INVALID) continue;
            Cell& cell = cells[static_cast<std::size_t>(it - columns.begin())];
            if (request.kind == ARCHKIND_CONSUMPTION) {
                cell.sum = r.values[c];
                cell.count = 1;
            } else {
                cell.sum += r.values[c];
                ++cell.count;
            }
            any = true;
        }
    }
    // No later record triggers the row of the last period.
    flush();
    return platform::Utf8ToCp1250(text);
}
