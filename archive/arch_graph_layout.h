// The axes of an archive graph pane, computed without a device context: the
// time ticks and major grid lines for a window and a plot width, the value
// steps for a range and a plot height, and the fixed value range a pane uses
// for its kind.
#pragma once

#include "archive/arch_doc.h"

struct TimeTicks {
    int tick = 10;       // minutes between ticks
    int labelTicks = 6;  // ticks between major grid lines
};

// charWidth: the font's average character width; ticks stay at least four
// (for weekly labels six) character widths apart while the window allows.
TimeTicks ComputeTimeTicks(int plotWidth, int window, int charWidth);

struct ValueAxis {
    int yMin = 0;
    int yMax = 0;
    int step = 1;
    int majorStep = 5;
};

// The range widened and rounded to steps that keep labels at least two line
// heights apart; a range of one sign is never stepped beyond its span.
ValueAxis ComputeValueAxis(int yMin, int yMax, int plotHeight, int lineHeight);

// The range a pane falls back to (and keeps, without the automatic range).
void PaneFixedRange(const CArchDoc& doc, int kind, int* yMin, int* yMax);

// The value range of a pane: the fixed range, or with the automatic range
// the shown values of the month where there are any.
void PaneValueRange(const CArchDoc& doc, int kind, int* yMin, int* yMax);
