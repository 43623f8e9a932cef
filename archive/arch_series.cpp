/*
 * Turns the readings of one point into clipped vertices and then into pieces per pixel column, so
 * that many connected readings in one column collapse into one piece. SeriesVertices walks a
 * unit's records in time order with two sets of state: the previous record of the unit, and the
 * last value or counter of the point. CSeriesColumnCache keeps the reduced pieces until the
 * document's generation changes. AutoValueRange works apart from these and scans the whole month
 * for axis limits.
 */
#include "archive/arch_series.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Collects the line as vertices, clipping each piece to the plot's width.
class LineBuilder {
public:
    LineBuilder(std::vector<SeriesVertex>& out, int left, int right) : out_(out), left_(left), right_(right) {}

    // Expects x1 not to exceed x2. An end outside the plot moves to the edge with its value
    // interpolated: a line from (0, 100) to (100, 200) with the left edge at 25 starts at value
    // 125. Vertical lines skip this, as x2 - x1 would divide by zero.
    void Line(int x1, int v1, int x2, int v2) {
        if (x2 < left_ || x1 > right_) return;
        double a1 = v1, a2 = v2;
        int c1 = x1, c2 = x2;
        if (x1 < left_ && x2 != x1) {
            a1 = v1 + (v2 - v1) * double(left_ - x1) / double(x2 - x1);
            c1 = left_;
        }
        if (x2 > right_ && x2 != x1) {
            a2 = v1 + (v2 - v1) * double(right_ - x1) / double(x2 - x1);
            c2 = right_;
        }
        Vertex(c1, static_cast<int>(std::lround(a1)), false, false);
        Vertex(c2, static_cast<int>(std::lround(a2)), true, false);
    }
    void Marker(int x, int v) {
        if (x < left_ || x > right_) return;
        // A marker on the end of the line flags the vertex already there, so the line can go on
        // from it without a break.
        if (!out_.empty() && out_.back().x == x && out_.back().value == v) {
            out_.back().marker = true;
            return;
        }
        Vertex(x, v, false, true);
    }

private:
    void Vertex(int x, int v, bool connected, bool marker) {
        // A piece that starts where the last one ended continues it.
        if (!connected && !out_.empty() && out_.back().x == x && out_.back().value == v) return;
        out_.push_back({x, v, connected, marker});
    }

    std::vector<SeriesVertex>& out_;
    int left_, right_;
};

}  // namespace

std::vector<SeriesVertex> SeriesVertices(const CArchDoc& doc, int kind, int consumptionMode, WORD unit, int point,
                                         const GraphMapping& m) {
    std::vector<SeriesVertex> out;
    if (kind < 0 || kind >= kArchiveKindCount || point < 0 || point >= ARCHIVE_VALUE_COUNT) return out;
    const auto run = doc.Run(kind);
    LineBuilder line(out, m.left, m.right);
    const bool relative = kind == ARCHKIND_CONSUMPTION && consumptionMode != 0;
    const int period = consumptionMode == 2 ? 60 : 5;
    // The pause in minutes at which a line breaks. Records up to this far before the window are
    // read as well, so that a line entering from the left has its starting point.
    int gap = 120;
    if (kind == ARCHKIND_ACTUAL) gap = 90;
    if (kind == ARCHKIND_AVERAGE) gap = 70;
    if (relative) gap = consumptionMode == 2 ? 90 : 60;

    bool havePrevX = false, havePrevRecord = false;
    int prevX = 0, prevT = 0;
    bool haveLast = false;  // the point's last drawn value
    int last = 0;
    bool haveCounter = false;  // relative modes: the point's previous counter
    int counter = 0;

    for (const DWORD place : doc.UnitRecords(kind, unit)) {
        const ARCHIVEREC& r = run[place];
        int t = MinuteOfMonth(r);
        if (relative) t -= t % 5;
        if (t - m.windowStart < -gap) continue;
        // For relative values only the first record of each period counts, so that counter
        // differences are taken from one period to a later one.
        if (relative && havePrevRecord && t / period == prevT / period) continue;
        // Actual readings at minutes 600 and 689 are joined, those at 600 and 690 are not.
        // Averages at 600 and 670 still are, because their comparison is strict.
        const bool gapBreak = kind == ARCHKIND_AVERAGE ? t > prevT + gap : t >= prevT + gap;
        if (havePrevRecord && gapBreak) havePrevX = false;
        const int x = m.X(t);
        int nextX = x;
        const bool present = point < UsedValueCount(r);
        const WORD raw = static_cast<WORD>(r.values[point]);
        // An invalid value ends both the line and the counter chain, so nothing is drawn or
        // calculated across it.
        if (present && raw == ARCHIVE_VALUE_INVALID) {
            haveLast = false;
            haveCounter = false;
        } else if (present) {
            const int v = r.values[point];
            if (relative) {
                if (havePrevX && haveCounter) {
                    const int periods = t / period - prevT / period;
                    // In mode 2, a counter going from 40 to 41 over two hours gives 100 * 1 / 2 =
                    // 50 for both hours. A counter that went backwards gives 0.
                    const int pct = std::clamp(100 * (v - counter) / std::max(periods, 1), 0, 100);
                    if (x > m.left) {
                        const int from = std::max(prevX, m.left);
                        if (haveLast) line.Line(from, last, from, pct);
                        line.Line(from, pct, std::min(x, m.right), pct);
                    }
                    // Kept even when the piece lies left of the plot, so the first visible piece
                    // joins on at the correct height.
                    last = pct;
                    haveLast = true;
                }
                counter = v;
                haveCounter = true;
            } else if (kind == ARCHKIND_AVERAGE) {
                // An average is drawn over the 60 minutes from its own time, and the end of that
                // bar is where the next one connects.
                const int xe = m.X(t + 60);
                if (xe > m.left) {
                    const int xs = std::max(x, m.left);
                    if (havePrevX && prevX > m.left && haveLast) line.Line(prevX, last, xs, v);
                    line.Line(xs, v, std::min(xe, m.right), v);
                }
                last = v;
                haveLast = true;
                nextX = xe;
            } else if (kind == ARCHKIND_REQUIRED || kind == ARCHKIND_REGULATION) {
                if (x >= m.left && havePrevX && haveLast) {
                    const int to = std::min(x, m.right);
                    // The old value holds until the time of the new record and then jumps, which
                    // draws a staircase.
                    line.Line(std::max(prevX, m.left), last, to, last);
                    line.Line(to, last, to, v);
                } else {
                    line.Marker(x, v);
                }
                last = v;
                haveLast = true;
            } else {
                // The remaining readings are joined by sloping lines with a marker on each; the
                // first one after a break gets a marker alone.
                if (x >= m.left && havePrevX && haveLast) {
                    line.Line(prevX, last, x, v);
                    if (x <= m.right) line.Marker(x, v);
                } else {
                    line.Marker(x, v);
                }
                last = v;
                haveLast = true;
            }
        }
        // Tested after drawing, so the first record past the right edge still carries the line up
        // to that edge.
        if (kind == ARCHKIND_AVERAGE ? nextX >= m.right : x > m.right) break;
        // The previous record advances even when this point had no value in it, unlike last and
        // counter.
        prevX = nextX;
        prevT = t;
        havePrevX = true;
        havePrevRecord = true;
    }
    return out;
}

// Connected vertices in one column are merged: values 10, 30, 20 give first 10, last 20, low 10
// and high 30. An unconnected vertex starts a new piece even in the same column, so breaks in the
// line survive.
std::vector<ColumnPiece> ReduceToColumns(const std::vector<SeriesVertex>& vertices) {
    std::vector<ColumnPiece> pieces;
    for (const SeriesVertex& v : vertices) {
        if (!pieces.empty() && v.connected && pieces.back().x == v.x) {
            ColumnPiece& p = pieces.back();
            p.last = v.value;
            p.low = std::min(p.low, v.value);
            p.high = std::max(p.high, v.value);
        } else {
            ColumnPiece p;
            p.x = v.x;
            p.first = p.last = p.low = p.high = v.value;
            p.connected = v.connected && !pieces.empty();
            pieces.push_back(p);
        }
        if (v.marker) {
            ColumnPiece& p = pieces.back();
            // The marker flag tells whether markerLow and markerHigh hold values yet; the first
            // marker sets both, later ones widen them.
            p.markerLow = p.marker ? std::min(p.markerLow, v.value) : v.value;
            p.markerHigh = p.marker ? std::max(p.markerHigh, v.value) : v.value;
            p.marker = true;
        }
    }
    return pieces;
}

const std::vector<ColumnPiece>& CSeriesColumnCache::Columns(const CArchDoc& doc, int kind, int consumptionMode,
                                                            WORD unit, int point, const GraphMapping& mapping) {
    // The generation is all that is compared, so one cache has to stay with one document. Clearing
    // also ends the references handed out earlier.
    if (m_generation != doc.Generation()) {
        m_series.clear();
        m_generation = doc.Generation();
    }
    // The mode matters for consumption alone; using 0 for the other kinds lets a change of mode
    // reuse their entries.
    const Key key{kind, kind == ARCHKIND_CONSUMPTION ? consumptionMode : 0, unit, point, mapping};
    auto it = m_series.find(key);
    if (it == m_series.end())
        it = m_series.emplace(key, ReduceToColumns(SeriesVertices(doc, kind, consumptionMode, unit, point, mapping)))
                 .first;
    return it->second;
}

// Leaves both limits as passed for regulation, relative consumption and unknown kinds, and when no
// shown value is found, so the caller must have set them beforehand.
void AutoValueRange(const CArchDoc& doc, int kind, int consumptionMode, int* yMin, int* yMax) {
    if (kind < 0 || kind >= kArchiveKindCount || kind == ARCHKIND_REGULATION ||
        (kind == ARCHKIND_CONSUMPTION && consumptionMode != 0))
        return;
    int lo = INT_MAX, hi = INT_MIN;
    const auto run = doc.Run(kind);
    for (const auto& [address, item] : doc.Items()) {
        if (!item.visibleMask) continue;
        for (const DWORD place : doc.UnitRecords(kind, address)) {
            const ARCHIVEREC& r = run[place];
            for (int c = 0; c < ARCHIVE_VALUE_COUNT; ++c) {
                const WORD raw = static_cast<WORD>(r.values[c]);
                if (raw == ARCHIVE_VALUE_END) break;
                if (raw == ARCHIVE_VALUE_INVALID || !(item.visibleMask >> c & 1)) continue;
                lo = std::min<int>(lo, r.values[c]);
                hi = std::max<int>(hi, r.values[c]);
            }
        }
    }
    if (lo != INT_MAX) *yMin = lo;
    if (hi != INT_MIN) *yMax = hi;
}
