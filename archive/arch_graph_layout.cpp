/*
 * Works out tick spacing, value steps and value ranges for a graph pane from plain pixel and font
 * sizes. Both axis functions begin with a fine step and coarsen it until neighbouring marks are
 * far enough apart or a limit stops them.
 */
#include "archive/arch_graph_layout.h"

#include <climits>
#include <cstdint>

#include "archive/arch_series.h"

namespace {

// Integer division cuts toward zero, so a negative value with a remainder needs one step more: -7
// with step 5 gives -10.
int FloorTo(int v, int step) {
    const int q = v / step;
    return (v % step != 0 && v < 0 ? q - 1 : q) * step;
}

int CeilTo(int v, int step) {
    const int q = v / step;
    return (v % step != 0 && v > 0 ? q + 1 : q) * step;
}

}  // namespace

TimeTicks ComputeTimeTicks(int plotWidth, int window, int charWidth) {
    int tick = window <= 1440 ? 10 : 60;
    int label = window <= 1440 ? 60 : 1440;
    int minDistance = 4 * charWidth;
    if (window > 0) {
        // Ticks grow through 10, 20, 30 and 60 minutes, then the divisors of a day, then whole
        // days. With 600 pixels, 1440 minutes and 8-pixel characters the distances are 4, 8, 12,
        // 25 and 50 against a minimum of 32, so the tick ends at 120.
        while (static_cast<std::int64_t>(plotWidth) * tick / window < minDistance) {
            int next = tick;
            if (tick % 1440 == 0) {
                next = tick + 1440;
            } else if (tick % 60 == 0) {
                do next += 60;
                while (1440 % next != 0);
                if (next > 720) {
                    next = 1440;
                    label = 10080;
                    minDistance = 6 * charWidth;
                }
            } else {
                next = tick + 10;
                if (next > 30) {
                    next = 60;
                    label = 1440;
                }
            }
            if (next > window) break;
            tick = next;
        }
    }
    // Without this, a tick longer than the label interval would give 0 ticks per label.
    if (label < tick) label = 2 * tick;
    return {tick, label / tick};
}

ValueAxis ComputeValueAxis(int yMin, int yMax, int plotHeight, int lineHeight) {
    ValueAxis a{yMin, yMax, 1, 5};
    auto widenWhenFlat = [&a] {
        // Limits within the same step would leave no height: 5 to 5 with step 1 becomes 4 to 6.
        if (a.yMax / a.step == a.yMin / a.step) {
            a.yMin -= a.step;
            a.yMax += a.step;
        }
    };
    widenWhenFlat();
    if (lineHeight > 0 && plotHeight >= lineHeight) {
        // Steps run 1, 2, 5, 10, 20, 50 and so on. For -100 to 500 on 300 pixels with 15-pixel
        // lines, step 50 gives 25 pixels, short of the 30 needed, and step 100 gives 50.
        for (int change = 0;; ++change) {
            const std::int64_t range = static_cast<std::int64_t>(a.yMax) - a.yMin;
            if (range <= 0 || static_cast<std::int64_t>(plotHeight) * a.step / range >= 2 * lineHeight) break;
            const bool oneSigned = a.yMin >= 0 || a.yMax <= 0;
            if (oneSigned && a.step >= range) break;
            // Keeps the multiplications below within int.
            if (a.step > INT_MAX / 10 || a.majorStep > INT_MAX / 10) break;
            switch (change % 3) {
            case 0:
                a.step *= 2;
                a.majorStep *= 2;
                break;
            case 1:
                a.step = a.step * 5 / 2;
                break;
            default:
                a.step *= 2;
                a.majorStep *= 10;
                break;
            }
            a.yMin = FloorTo(a.yMin, a.step);
            a.yMax = CeilTo(a.yMax, a.step);
        }
    }
    a.yMin = FloorTo(a.yMin, a.step);
    a.yMax = CeilTo(a.yMax, a.step);
    widenWhenFlat();
    return a;
}

void PaneFixedRange(const CArchDoc& doc, int kind, int* yMin, int* yMax) {
    const ArchDisplay& d = doc.Display();
    const bool relative = d.consumptionMode != 0;
    switch (kind) {
    case ARCHKIND_CONSUMPTION:
        if (d.autoRange) {
            *yMin = 0;
            *yMax = relative ? 100 : 10000;
        } else {
            *yMin = doc.YMin(kind);
            *yMax = relative && doc.YMax(kind) > 100 ? 100 : doc.YMax(kind);
        }
        break;
    case ARCHKIND_REGULATION:
        *yMin = 0;
        *yMax = 1;
        break;
    default:
        if (kind < 0 || kind >= kArchiveKindCount || d.autoRange) {
            *yMin = -300;
            *yMax = 1000;
        } else {
            *yMin = doc.YMin(kind);
            *yMax = doc.YMax(kind);
        }
        break;
    }
}

void PaneValueRange(const CArchDoc& doc, int kind, int* yMin, int* yMax) {
    // Has to come first, because AutoValueRange leaves the limits untouched when it has nothing to
    // set.
    PaneFixedRange(doc, kind, yMin, yMax);
    if (doc.Display().autoRange) AutoValueRange(doc, kind, doc.Display().consumptionMode, yMin, yMax);
}
