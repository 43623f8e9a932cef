/*
 * Edits the 24 program bytes in place, mostly as eight triples of value, end hour and end minute.
 * Typed ends pass through ParseSegmentEnd and then StoreSegmentEnds, which forces them into order.
 * In CSegmentGraphEdit, Press either changes the buffer at once or starts a drag and saves a copy;
 * Move then writes into the live buffer, and Release or Cancel ends the drag, restoring the copy
 * if the result is not kept. The caller must therefore pass the same buffer from Press to the end
 * of the drag.
 */
#include "units/program_editing.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/number_format.h"

int SegmentEnd(const BYTE* data, int i) { return data[3 * i + 1] * 60 + data[3 * i + 2]; }

int PreviousSegmentEnd(const BYTE* data, int i) { return i <= 0 ? 0 : SegmentEnd(data, i - 1); }

int FollowingSegmentEnd(const BYTE* data, int i) {
    return i >= kProgramSegments - 1 ? kMinutesPerDay : SegmentEnd(data, i + 1);
}

// The end of the day is stored as hour 24, minute 0 (1440 / 60 and 1440 % 60), the form that
// SegmentEndsAt24 looks for.
void SetSegmentEnd(BYTE* data, int i, int minutes) {
    minutes = std::clamp(minutes, 0, kMinutesPerDay);
    data[3 * i + 1] = static_cast<BYTE>(minutes / 60);
    data[3 * i + 2] = static_cast<BYTE>(minutes % 60);
}

// Without an end at 24:00, all eight segments count as in use.
int SegmentsInUse(const BYTE* data) {
    for (int i = 0; i < kProgramSegments; ++i)
        if (SegmentEndsAt24(data, i)) return i + 1;
    return kProgramSegments;
}

std::string FormatSegmentEnd(const BYTE* data, int i) {
    char text[16];
    std::snprintf(text, sizeof text, "%d:%02d", data[3 * i + 1], data[3 * i + 2]);
    return text;
}

BYTE ParseClampedProgramValue(const char* text, int type, char separator) {
    const VALUESCALE& s = g_aValueScale[IsValidProgramType(type) ? type : 0];
    // Clamping has to come before the narrowing: "40" in type 1 parses to 350 and becomes 255,
    // while a bare cast would wrap it to 94.
    return static_cast<BYTE>(std::clamp<int>(ParseProgramValue(text, type, separator), s.minimum, s.maximum));
}

std::string ProgramRangeSuffix(int type) {
    if (!IsValidProgramType(type)) return {};
    const VALUESCALE& s = g_aValueScale[type];
    char conversion[16];
    std::snprintf(conversion, sizeof conversion, "%%.%df", static_cast<int>(s.decimals));
    return " (" + platform::FormatNumber(conversion, ProgramDisplayValue(type, s.minimum)) + "-" +
           platform::FormatNumber(conversion, ProgramDisplayValue(type, s.maximum)) + "\u00B0C)";
}

namespace {

// A decimal number at *p (blanks and a sign allowed); 0 and p unmoved when
// there is none. Decimal on purpose: a shown minute such as "08" must read
// back as 8, not as an unreadable octal number.
int ReadDecimal(const char*& p) {
    char* end = nullptr;
    const long v = std::strtol(p, &end, 10);
    if (end == p) return 0;
    p = end;
    // The limit keeps hour * 60 + minute within an int when the two parts are combined later.
    return static_cast<int>(std::clamp<long>(v, -100000, 100000));
}

}  // namespace

// The colon must follow the hour directly. "6:08" gives 6 and 8, "7" gives 7:00, and ":30" gives
// 0:00 because the minute is not read without an hour.
TypedEnd ParseSegmentEnd(const char* text) {
    TypedEnd end;
    if (!text) return end;
    const char* p = text;
    const char* start = p;
    end.hour = ReadDecimal(p);
    if (p == start || *p != ':') return end;
    ++p;
    end.minute = ReadDecimal(p);
    return end;
}

// Each end is compared with the end just stored, not with the one typed before it, so a correction
// carries on: typed 6:00, 5:00, 5:30 are stored as 6:00, 6:01, 6:02.
void StoreSegmentEnds(BYTE* data, const TypedEnd ends[kProgramSegments], bool eighthIs24) {
    int prev = 0;
    for (int i = 0; i < kProgramSegments; ++i) {
        const TypedEnd& e = ends[i];
        const int t = e.hour * 60 + e.minute;
        if (t > prev) {
            if (t > kMinutesPerDay || (eighthIs24 && i == kProgramSegments - 1)) {
                prev = kMinutesPerDay;
                SetSegmentEnd(data, i, prev);
            } else {
                data[3 * i + 1] = static_cast<BYTE>(e.hour);
                data[3 * i + 2] = static_cast<BYTE>(e.minute);
                prev = t;
            }
        } else {
            // Behind 24:00 there is no later minute: the end stays at 24:00
            // rather than running into 24:01.
            if (e.hour != 24 && prev != 0) prev = std::min(prev + 1, kMinutesPerDay);
            SetSegmentEnd(data, i, prev);
        }
    }
}

bool CarryHourOnFocus(BYTE* data, int lastHour, int hour, bool editable) {
    // Only a single step forward carries: from hour 7 to 8 copies byte 7 into byte 8, while a jump
    // to 9 or a step back writes nothing. The bounds keep both indexes inside the buffer.
    if (lastHour < 0 || hour != lastHour + 1 || !editable || hour <= 0 || hour >= kProgramBytes) return false;
    data[hour] = data[hour - 1];
    return true;
}

// ---- CSegmentGraphEdit ----------------------------------------------------------

int CSegmentGraphEdit::ValueTolerance() const {
    const VALUESCALE& s = g_aValueScale[IsValidProgramType(m_nType) ? m_nType : 1];
    // One 25th of the raw range, at least 1: 255 / 25 = 10 for type 1 (one degree) and 95 / 25 = 3
    // for type 2.
    return std::max(1, (s.maximum - s.minimum) / 25);
}

// Tells whether v lies on the vertical edge between segments k and k + 1, widened by the
// tolerance: levels 100 and 150 in type 1 accept 90 to 160. It reads the next segment, so k must
// be at most 6.
bool CSegmentGraphEdit::FramesValue(const BYTE* data, int k, BYTE v) const {
    const int a = data[3 * k], b = data[3 * (k + 1)];
    const int tol = ValueTolerance();
    return v >= std::min(a, b) - tol && v <= std::max(a, b) + tol;
}

bool CSegmentGraphEdit::LevelNear(const BYTE* data, int k, BYTE v) const {
    const int tol = ValueTolerance();
    const int level = data[3 * k];
    // The upper bound is exclusive: with a tolerance of 10, level 150 is caught from v = 141 to
    // 160.
    return level >= v - tol && level < v + tol;
}

// An end must stay strictly between its neighbours: between 6:00 and 22:00 it may go from 6:01 to
// 21:59. Two edges are exempt: the first segment may shrink to 0:00, which Release then removes,
// and 24:00 is allowed if BeginDrag was told so.
bool CSegmentGraphEdit::EndMayMoveTo(const BYTE* data, int t) const {
    const int k = m_nDragSegment;
    const bool afterPrevious = t > PreviousSegmentEnd(data, k) || (t == 0 && k == 0);
    const bool beforeNext = t < FollowingSegmentEnd(data, k) || (t >= kMinutesPerDay && m_bEndMayReach24);
    return afterPrevious && beforeNext;
}

void CSegmentGraphEdit::Split(BYTE* data, const GraphPoint& p) {
    // Cleared before anything else, so one press uses up the split mode even if no segment can be
    // cut.
    m_bSplit = false;
    const int t = p.Minutes();
    int k = 0;
    while (k < kProgramSegments && SegmentEnd(data, k) <= t) ++k;
    // Only a segment with one behind it can be cut: the eighth has no room.
    if (k > kProgramSegments - 2) return;
    // Moves segments k to 6 up by one and drops the old eighth. Segment k keeps its value and gets
    // the clicked time as its end; the copy behind it keeps the old end and takes the new value.
    std::memmove(data + 3 * (k + 1), data + 3 * k, static_cast<std::size_t>(3 * (kProgramSegments - 1 - k)));
    data[3 * k + 1] = static_cast<BYTE>(p.hour);
    data[3 * k + 2] = static_cast<BYTE>(p.minute);
    if (IsSwitch())
        data[3 * (k + 1)] = data[3 * k] != kSwitchOff ? kSwitchOff : kSwitchOn;
    else
        data[3 * (k + 1)] = p.value;
}

void CSegmentGraphEdit::BeginDrag(const BYTE* data, DragMode mode, int k, bool mayReach24) {
    std::memcpy(m_abBefore, data, kProgramBytes);
    m_nDragMode = mode;
    m_nDragSegment = k;
    m_bEndMayReach24 = mayReach24;
}

bool CSegmentGraphEdit::Press(BYTE* data, const GraphPoint& p) {
    if (m_bSplit) {
        Split(data, p);
        return true;
    }
    const int t = p.Minutes();
    for (int k = 0; k < kProgramSegments; ++k) {
        const int end = SegmentEnd(data, k);
        // Tested before end > t, so an end at 6:00 is caught from 5:50 to 6:10, also from inside
        // the next segment.
        const bool endNear = std::abs(end - t) <= kTimeTolerance;
        if (IsSwitch()) {
            if (endNear) {
                // The test for the last segment comes first, so that k + 1 never reads past the
                // eighth.
                BeginDrag(data, DRAG_END, k, k == kProgramSegments - 1 || SegmentEndsAt24(data, k + 1));
                return false;
            }
            if (end > t) {
                data[3 * k] = p.value;
                return true;
            }
            continue;
        }
        if (endNear && k <= kProgramSegments - 2) {
            if (FramesValue(data, k, p.value)) BeginDrag(data, DRAG_END, k, SegmentEndsAt24(data, k + 1));
            return false;
        }
        if (end > t) {
            if (LevelNear(data, k, p.value)) BeginDrag(data, DRAG_LEVEL, k, false);
            return false;
        }
    }
    return false;
}

bool CSegmentGraphEdit::Move(BYTE* data, const GraphPoint& p) {
    const int k = m_nDragSegment;
    if (m_nDragMode == DRAG_LEVEL) {
        if (data[3 * k] == p.value) return false;
        data[3 * k] = p.value;
        return true;
    }
    if (m_nDragMode != DRAG_END) return false;
    const int t = p.Minutes();
    // A forbidden position is ignored, which leaves the end at the last allowed one while the drag
    // goes on.
    if (t == SegmentEnd(data, k) || !EndMayMoveTo(data, t)) return false;
    SetSegmentEnd(data, k, t);
    return true;
}

// Applies the drop position itself instead of relying on the last Move. A drop outside or at a
// forbidden time undoes the whole drag, including what Move has already written.
void CSegmentGraphEdit::Release(BYTE* data, bool inside, const GraphPoint& p) {
    if (m_nDragMode == DRAG_NONE) return;
    const int k = m_nDragSegment;
    const int t = p.Minutes();
    if (!inside) {
        std::memcpy(data, m_abBefore, kProgramBytes);
    } else if (m_nDragMode == DRAG_LEVEL) {
        data[3 * k] = p.value;
    } else if (!EndMayMoveTo(data, t)) {
        std::memcpy(data, m_abBefore, kProgramBytes);
    } else {
        SetSegmentEnd(data, k, t);
        // EndMayMoveTo allows 0 only for segment 0, so shifting from the start of the buffer
        // removes the right one.
        if (t == 0) {
            // The first segment shrank to nothing: the others move up and
            // the eighth keeps what it held.
            std::memmove(data, data + 3, 3 * (kProgramSegments - 1));
        }
    }
    m_nDragMode = DRAG_NONE;
}

void CSegmentGraphEdit::Cancel(BYTE* data) {
    // Without a running drag the saved copy is stale or empty, so a Cancel after Release must not
    // write it back.
    if (m_nDragMode == DRAG_NONE) return;
    std::memcpy(data, m_abBefore, kProgramBytes);
    m_nDragMode = DRAG_NONE;
}

// Walks the segments as Press does, with a near end taking precedence over a level, but changes
// nothing.
GraphCursor CSegmentGraphEdit::CursorAt(const BYTE* data, const GraphPoint& p) const {
    if (m_bSplit) return GraphCursor::Split;
    const int t = p.Minutes();
    for (int k = 0; k < kProgramSegments; ++k) {
        const int end = SegmentEnd(data, k);
        const bool endNear = std::abs(end - t) <= kTimeTolerance;
        if (IsSwitch()) {
            if (endNear) return GraphCursor::SizeWestEast;
            if (end > t) return GraphCursor::Arrow;
            continue;
        }
        if (endNear && k <= kProgramSegments - 2 && FramesValue(data, k, p.value)) return GraphCursor::SizeWestEast;
        if (end > t) return LevelNear(data, k, p.value) ? GraphCursor::SizeNorthSouth : GraphCursor::Arrow;
    }
    return GraphCursor::Arrow;
}
