// What a graph pane draws of one series, computed without a device context:
// the per-record values (line breaks after gaps, steps, hourly averages,
// relative consumption) as a line in pixel columns, and that line reduced to
// the first, last, lowest and highest value per pixel column, so that a
// month of records costs a repaint no more than a few points per column.
#pragma once

#include <map>
#include <tuple>
#include <vector>

#include "archive/arch_doc.h"

// How a pane maps the month's minutes onto its plot: x(t) = left +
// truncate((t - windowStart) * pixelsPerMinute).
struct GraphMapping {
    int windowStart = 0;  // minute of the month at the left edge
    int left = 0;
    int right = 0;
    double pixelsPerMinute = 1.0;
    int X(double t) const { return left + static_cast<int>((t - windowStart) * pixelsPerMinute); }
    bool operator<(const GraphMapping& o) const {
        return std::tie(windowStart, left, right, pixelsPerMinute) <
               std::tie(o.windowStart, o.left, o.right, o.pixelsPerMinute);
    }
};

// One corner of the drawn line, in the kind's value units (the percentage
// for relative consumption), already clipped to the plot's width.
struct SeriesVertex {
    int x = 0;
    int value = 0;
    bool connected = false;  // a line runs from the vertex before
    bool marker = false;     // a record's point that gets a marker
};

// The vertices of point `point` of a unit in a pane of `kind`.
std::vector<SeriesVertex> SeriesVertices(const CArchDoc& doc, int kind, int consumptionMode, WORD unit, int point,
                                         const GraphMapping& mapping);

// The line through one pixel column: drawn as a line from the last value of
// the piece before (when connected) to `first`, and a vertical line from
// `low` to `high`; markers at markerLow and markerHigh.
struct ColumnPiece {
    int x = 0;
    int first = 0, last = 0, low = 0, high = 0;
    bool connected = false;
    bool marker = false;
    int markerLow = 0, markerHigh = 0;
};

std::vector<ColumnPiece> ReduceToColumns(const std::vector<SeriesVertex>& vertices);

// The reduced series of a pane, kept until the document loads again or the
// pane's mapping changes, so that a repaint only walks the columns.
class CSeriesColumnCache {
public:
    const std::vector<ColumnPiece>& Columns(const CArchDoc& doc, int kind, int consumptionMode, WORD unit,
                                            int point, const GraphMapping& mapping);
    void Clear() { m_series.clear(); }

private:
    using Key = std::tuple<int, int, WORD, int, GraphMapping>;
    unsigned m_generation = ~0u;
    std::map<Key, std::vector<ColumnPiece>> m_series;
};

// The automatic Y range of a pane: the lowest and highest shown value of the
// kind in the whole month; a side without values keeps the fixed limit.
// Relative consumption and the regulation state always use the fixed range.
void AutoValueRange(const CArchDoc& doc, int kind, int consumptionMode, int* yMin, int* yMax);
