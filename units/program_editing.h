// The editing rules of the program editors, apart from any window: how typed
// values and segment ends are stored into 24 program bytes, the hourly
// editor's carry-forward, and what a click or a drag on the graph of a
// segment program does. Times are minutes of the day (0-1440).
#pragma once

#include <string>

#include "platform/win_types.h"
#include "units/program.h"

inline constexpr int kMinutesPerDay = 1440;

// ---- Segments ----------------------------------------------------------------
// The end of segment i; the end before segment 0 counts as 0 and the end after
// segment 7 as 1440.
int SegmentEnd(const BYTE* data, int i);
int PreviousSegmentEnd(const BYTE* data, int i);
int FollowingSegmentEnd(const BYTE* data, int i);
void SetSegmentEnd(BYTE* data, int i, int minutes);
inline bool SegmentEndsAt24(const BYTE* data, int i) { return data[3 * i + 1] == 24; }
// The segments up to and including the first one that ends at 24:00 are in
// use; the ones behind it are shown disabled.
int SegmentsInUse(const BYTE* data);
// A further segment fits while the seventh ends at 24:00.
inline bool SplitPossible(const BYTE* data) { return SegmentEndsAt24(data, 6); }
// "h:mm" of segment i's end.
std::string FormatSegmentEnd(const BYTE* data, int i);

// ---- Typed values -------------------------------------------------------------
// A typed value of the type, clamped to the type's raw range.
BYTE ParseClampedProgramValue(const char* text, int type, char separator);
// " (min-max°C)" of the type's shown range, as the value tooltips end.
std::string ProgramRangeSuffix(int type);

// A typed segment end: "hour:minute", each part decimal, 0 where unreadable.
struct TypedEnd {
    int hour = 0;
    int minute = 0;
};
TypedEnd ParseSegmentEnd(const char* text);
// Stores eight typed ends in order. An end not after the one before moves to
// a minute behind it (24:00 and the first end stay); one beyond 24:00
// becomes 24:00, and so does the eighth when eighthIs24 (the periods editor).
void StoreSegmentEnds(BYTE* data, const TypedEnd ends[kProgramSegments], bool eighthIs24);

// ---- Hourly editor ---------------------------------------------------------------
// The edit of hour gets the focus after the one of lastHour had it (-1: none
// yet): stepping on to the next hour carries the previous hour's value into
// it. Returns true when the value was carried.
bool CarryHourOnFocus(BYTE* data, int lastHour, int hour, bool editable);

// ---- Graph of a segment program ----------------------------------------------------
enum class GraphCursor { Arrow, Split, SizeWestEast, SizeNorthSouth };

// A pointer position on the graph: its time and its value.
struct GraphPoint {
    int hour = 0;
    int minute = 0;
    BYTE value = 0;
    int Minutes() const { return hour * 60 + minute; }
};

// What the mouse does on the graph of a periods program (type 1 or 2) or a
// switch program (type 3): splitting, grabbing a segment's level or end,
// following the pointer and the drop. The buffer changes as the user drags;
// a drop that is refused restores it as it was when the drag began.
class CSegmentGraphEdit {
public:
    enum DragMode { DRAG_NONE = 0, DRAG_LEVEL = 1, DRAG_END = 2 };
    static constexpr int kTimeTolerance = 10;

    explicit CSegmentGraphEdit(int type) : m_nType(type) {}
    void SetType(int type) { m_nType = type; }
    int Type() const { return m_nType; }
    bool IsSwitch() const { return m_nType == PROGTYPE_SWITCH; }

    bool m_bSplit = false;

    // A press on the graph of an editable program. Returns true when the
    // buffer changed at once (a split, or a switch state set by the click).
    bool Press(BYTE* data, const GraphPoint& p);
    // The pointer moved while a drag may run; true when the buffer changed.
    bool Move(BYTE* data, const GraphPoint& p);
    // The button was released: inside says the pointer is on the graph of an
    // editable program. Ends the drag.
    void Release(BYTE* data, bool inside, const GraphPoint& p);
    // A drag ended from outside (the mouse capture was lost).
    void Cancel(BYTE* data);

    DragMode Dragging() const { return m_nDragMode; }
    int DragSegment() const { return m_nDragSegment; }
    GraphCursor CursorAt(const BYTE* data, const GraphPoint& p) const;

private:
    int ValueTolerance() const;
    bool FramesValue(const BYTE* data, int k, BYTE v) const;
    bool LevelNear(const BYTE* data, int k, BYTE v) const;
    bool EndMayMoveTo(const BYTE* data, int t) const;
    void Split(BYTE* data, const GraphPoint& p);
    void BeginDrag(const BYTE* data, DragMode mode, int k, bool mayReach24);

    int m_nType;
    DragMode m_nDragMode = DRAG_NONE;
    int m_nDragSegment = 0;
    bool m_bEndMayReach24 = false;
    BYTE m_abBefore[kProgramBytes]{};
};
