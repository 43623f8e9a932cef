/*
 * Drives the program editing functions on raw program bytes in memory, from typed text and from
 * simulated pointer input on the segment graph. Tests on stored programs build the bytes with
 * Segments or by filling them, pass data() to code that edits in place, and read the bytes or
 * their formatted ends back. A CSegmentGraphEdit keeps state between calls: Press starts a drag or
 * edits at once, Move follows the pointer, and Release keeps the result or restores the bytes from
 * before the drag.
 */
#include "units/program_editing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "units/tests/segment_program.h"

using programtest::Bytes;
using programtest::Segments;

namespace {

// Formats the end of every segment, including those behind the first 24:00, so a comparison also
// covers segments that are not in use.
std::vector<std::string> Ends(const Bytes& data) {
    std::vector<std::string> out;
    for (int i = 0; i < kProgramSegments; ++i) out.push_back(FormatSegmentEnd(data.data(), i));
    return out;
}

// The value is the raw byte on the program's scale: 140 in a periods graph means 19,0 degrees, not
// 14,0.
GraphPoint At(int hour, int minute, BYTE value) { return {hour, minute, value}; }

}  // namespace

// Ends must rise: one that is unreadable or not later than its predecessor becomes the predecessor
// plus one minute, so 5:00 after 6:00 is stored as 6:01. The chain stops at 24:00, and 30:00 is
// cut down to it.
TEST(ProgramEditing, TypedEndsAreStoredInOrder) {
    struct Case {
        std::vector<const char*> typed;
        bool eighthIs24;
        std::vector<std::string> stored;
    };
    const Case cases[] = {
        {{"6:00", "5:00", "24:00", "24:00", "24:00", "24:00", "24:00", "24:00"}, true,
         {"6:00", "6:01", "24:00", "24:00", "24:00", "24:00", "24:00", "24:00"}},
        {{"30:00", "1:00", "2:00", "3:00", "4:00", "5:00", "6:00", "7:00"}, true,
         {"24:00", "24:00", "24:00", "24:00", "24:00", "24:00", "24:00", "24:00"}},
        // The eighth end is never typed in the periods editor; the switch
        // editor keeps it.
        {{"1:00", "2:00", "3:00", "4:00", "5:00", "6:00", "7:00", "8:00"}, true,
         {"1:00", "2:00", "3:00", "4:00", "5:00", "6:00", "7:00", "24:00"}},
        {{"1:00", "2:00", "3:00", "4:00", "5:00", "6:00", "7:00", "8:00"}, false,
         {"1:00", "2:00", "3:00", "4:00", "5:00", "6:00", "7:00", "8:00"}},
        // A shown minute with a leading zero reads back as it is shown.
        {{"6:08", "09:09", "x", "24:00", "24:00", "24:00", "24:00", "24:00"}, true,
         {"6:08", "9:09", "9:10", "24:00", "24:00", "24:00", "24:00", "24:00"}},
        // An end typed behind 24:00 stays at 24:00.
        {{"24:00", "5:00", "5:00", "24:00", "24:00", "24:00", "24:00", "24:00"}, false,
         {"24:00", "24:00", "24:00", "24:00", "24:00", "24:00", "24:00", "24:00"}},
    };
    for (const Case& c : cases) {
        TypedEnd ends[kProgramSegments];
        for (int i = 0; i < kProgramSegments; ++i) ends[i] = ParseSegmentEnd(c.typed[i]);
        Bytes data = Segments({});
        StoreSegmentEnds(data.data(), ends, c.eighthIs24);
        EXPECT_EQ(Ends(data), c.stored) << c.typed[0] << " " << c.typed[1];
    }
}

// Type 1 stores tenths above 5,0, so 40 gives 400 - 50 = 350 and is cut to 255 (30,5), while 4
// gives -10 and is raised to 0. Types 0 and 2 store whole degrees, limited to 5-32 and 0-95.
TEST(ProgramEditing, TypedValuesAreClampedToTheTypeRange) {
    struct Case {
        const char* text;
        int type;
        BYTE raw;
    };
    const Case cases[] = {{"40", 1, 255}, {"4", 1, 0}, {"20,5", 1, 155}, {"40", 0, 32},
                          {"2", 0, 5},    {"99", 2, 95}, {"-3", 2, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(ParseClampedProgramValue(c.text, c.type, ','), c.raw) << c.text << " type " << c.type;
    EXPECT_EQ(FormatProgramValue(1, 255), "30,5");
    EXPECT_EQ(FormatProgramValue(1, 0), "5,0");
    EXPECT_EQ(ProgramRangeSuffix(0), " (5-32\u00B0C)");
    EXPECT_EQ(ProgramRangeSuffix(1), " (5,0-30,5\u00B0C)");
    EXPECT_EQ(ProgramRangeSuffix(2), " (0-95\u00B0C)");
}

// The value is carried only if the step goes to the very next hour and the last argument is true.
// From 5 to 6 the 21 overwrites the 18; a jump from 2, no previous hour (-1) or a false flag
// returns false and leaves the bytes alone.
TEST(ProgramEditing, FocusStepsOnToTheNextHourCarryTheValue) {
    Bytes data{};
    data.fill(18);
    data[5] = 21;
    EXPECT_TRUE(CarryHourOnFocus(data.data(), 5, 6, true));
    EXPECT_EQ(data[6], 21);
    // Reset, so that a 21 carried despite the false flag would show in the last check.
    data[6] = 18;
    EXPECT_FALSE(CarryHourOnFocus(data.data(), 2, 6, true));
    EXPECT_FALSE(CarryHourOnFocus(data.data(), -1, 6, true));
    EXPECT_FALSE(CarryHourOnFocus(data.data(), 5, 6, false));
    EXPECT_EQ(data[6], 18);
}

// The click at 12:00 falls into the second segment, 6:00 to 24:00. The part before the click keeps
// 160, and the new part up to 24:00 takes the height of the click, 110. Press returns true because
// the bytes changed, and clears m_bSplit, so a further split has to be armed again.
TEST(ProgramEditing, ArmedSplitCutsTheClickedSegmentAndDisarms) {
    Bytes data = Segments({{130, 6, 0}, {160, 24, 0}});  // 18,0 and 21,0
    CSegmentGraphEdit edit(PROGTYPE_PERIODS);
    ASSERT_TRUE(SplitPossible(data.data()));
    edit.m_bSplit = true;
    EXPECT_EQ(edit.CursorAt(data.data(), At(12, 0, 110)), GraphCursor::Split);
    EXPECT_TRUE(edit.Press(data.data(), At(12, 0, 110)));  // 16,0
    EXPECT_FALSE(edit.m_bSplit);
    EXPECT_EQ(Ends(data)[0], "6:00");
    EXPECT_EQ(Ends(data)[1], "12:00");
    EXPECT_EQ(Ends(data)[2], "24:00");
    EXPECT_EQ(FormatProgramValue(1, data[0]), "18,0");
    EXPECT_EQ(FormatProgramValue(1, data[3]), "21,0");
    EXPECT_EQ(FormatProgramValue(1, data[6]), "16,0");
    EXPECT_EQ(edit.Dragging(), CSegmentGraphEdit::DRAG_NONE);

    // The switch's new segment takes the opposite state.
    Bytes sw = Segments({{kSwitchOn, 24, 0}});
    CSegmentGraphEdit switchEdit(PROGTYPE_SWITCH);
    switchEdit.m_bSplit = true;
    // The click is at the height of "on", yet the new segment from 8:30 becomes "off": for a
    // switch the split does not take the state from the height.
    switchEdit.Press(sw.data(), At(8, 30, kSwitchOn));
    EXPECT_EQ(Ends(sw)[0], "8:30");
    EXPECT_EQ(sw[0], kSwitchOn);
    EXPECT_EQ(sw[3], kSwitchOff);
}

// The press is within reach of the first end, and 140 lies between the values on either side, 130
// and 160, so the end is grabbed. Dropped at 8:00 it stays there. Dropped at 0:00 it leaves the
// first segment without any time, so that segment goes and 160 moves to the front. Dropped at
// 13:00, behind the next end at 12:00, it returns to 6:00.
TEST(ProgramEditing, DraggedEndsAreDroppedOrPutBack) {
    const Bytes start = Segments({{130, 6, 0}, {160, 12, 0}, {110, 24, 0}});
    struct Case {
        const char* what;
        std::vector<GraphPoint> moves;  // the first is the press, the last the drop
        std::vector<std::string> ends;
        BYTE firstValue;
    };
    const Case cases[] = {
        {"to 8:00", {At(6, 5, 140), At(7, 0, 140), At(8, 0, 140)}, {"8:00", "12:00", "24:00"}, 130},
        {"to 0:00 removes the first", {At(6, 0, 140), At(3, 0, 140), At(0, 0, 140)}, {"12:00", "24:00", "24:00"}, 160},
        {"past the next end", {At(6, 0, 140), At(10, 0, 140), At(13, 0, 140)}, {"6:00", "12:00", "24:00"}, 130},
    };
    for (const Case& c : cases) {
        Bytes data = start;
        CSegmentGraphEdit edit(PROGTYPE_PERIODS);
        edit.Press(data.data(), c.moves.front());
        ASSERT_EQ(edit.Dragging(), CSegmentGraphEdit::DRAG_END) << c.what;
        // The last point goes to Move as well as to Release, since a pointer reaches a spot before
        // the button is let go there.
        for (std::size_t i = 1; i < c.moves.size(); ++i) edit.Move(data.data(), c.moves[i]);
        edit.Release(data.data(), true, c.moves.back());
        EXPECT_EQ(edit.Dragging(), CSegmentGraphEdit::DRAG_NONE);
        const auto ends = Ends(data);
        EXPECT_EQ(std::vector<std::string>(ends.begin(), ends.begin() + 3), c.ends) << c.what;
        EXPECT_EQ(data[0], c.firstValue) << c.what;
    }
}

// An end is grabbed if the pointer is near it in time and its height lies between the two
// adjoining values, a level if the height is close to the segment's value. At 3:00 the level is
// 130, so 132 grabs it and 200 does not.
TEST(ProgramEditing, GraphPressGrabsLevelsAndEndsWithinReach) {
    const Bytes start = Segments({{130, 6, 0}, {160, 24, 0}});
    struct Case {
        GraphPoint p;
        CSegmentGraphEdit::DragMode mode;
        int segment;
        GraphCursor cursor;
    };
    const Case cases[] = {
        {At(3, 0, 132), CSegmentGraphEdit::DRAG_LEVEL, 0, GraphCursor::SizeNorthSouth},
        {At(3, 0, 200), CSegmentGraphEdit::DRAG_NONE, 0, GraphCursor::Arrow},
        {At(6, 5, 150), CSegmentGraphEdit::DRAG_END, 0, GraphCursor::SizeWestEast},
        // An end within reach whose values do not frame the pointer: the
        // press does nothing, the cursor shows the level below.
        {At(6, 5, 60), CSegmentGraphEdit::DRAG_NONE, 0, GraphCursor::Arrow},
        {At(15, 0, 160), CSegmentGraphEdit::DRAG_LEVEL, 1, GraphCursor::SizeNorthSouth},
    };
    for (const Case& c : cases) {
        Bytes data = start;
        CSegmentGraphEdit edit(PROGTYPE_PERIODS);
        EXPECT_EQ(edit.CursorAt(data.data(), c.p), c.cursor) << c.p.hour << ":" << c.p.minute;
        // A grab returns false because the bytes have not changed yet; Dragging tells whether it
        // took hold.
        EXPECT_FALSE(edit.Press(data.data(), c.p));
        EXPECT_EQ(edit.Dragging(), c.mode) << c.p.hour << ":" << c.p.minute;
        // In the rows without a drag the segment is a filler, so it is compared only when
        // something was grabbed.
        if (c.mode != CSegmentGraphEdit::DRAG_NONE) {
            EXPECT_EQ(edit.DragSegment(), c.segment);
        }
        EXPECT_EQ(data, start);
    }
    // A level follows the pointer and is put back when dropped off the graph.
    Bytes data = start;
    CSegmentGraphEdit edit(PROGTYPE_PERIODS);
    edit.Press(data.data(), At(3, 0, 130));
    EXPECT_TRUE(edit.Move(data.data(), At(3, 0, 90)));
    EXPECT_EQ(data[0], 90);
    edit.Release(data.data(), false, At(3, 0, 90));
    EXPECT_EQ(data, start);
}

// Away from an end, a switch click writes the state at once and starts no drag, so Press returns
// true and needs no Release. At 6:05 the end at 6:00 takes precedence, and Press returns false.
TEST(ProgramEditing, SwitchClickSetsTheStateByHeight) {
    Bytes data = Segments({{kSwitchOff, 6, 0}, {kSwitchOn, 24, 0}});
    CSegmentGraphEdit edit(PROGTYPE_SWITCH);
    EXPECT_TRUE(edit.Press(data.data(), At(3, 0, kSwitchOn)));
    EXPECT_EQ(data[0], kSwitchOn);
    EXPECT_TRUE(edit.Press(data.data(), At(15, 0, kSwitchOff)));
    EXPECT_EQ(data[3], kSwitchOff);
    EXPECT_EQ(edit.Dragging(), CSegmentGraphEdit::DRAG_NONE);
    // Near an end the click grabs it instead.
    EXPECT_FALSE(edit.Press(data.data(), At(6, 5, kSwitchOff)));
    EXPECT_EQ(edit.Dragging(), CSegmentGraphEdit::DRAG_END);
}

// The count includes the segment that ends at 24:00, so a program from an empty list still has one
// in use. The full program never reaches 24:00 and counts eight; with no spare segment left it
// cannot be split.
TEST(ProgramEditing, SegmentsBehindTheFirst24AreNotInUse) {
    EXPECT_EQ(SegmentsInUse(Segments({{1, 6, 0}, {2, 24, 0}}).data()), 2);
    EXPECT_EQ(SegmentsInUse(Segments({}).data()), 1);
    Bytes full = Segments({{1, 1, 0}, {1, 2, 0}, {1, 3, 0}, {1, 4, 0}, {1, 5, 0}, {1, 6, 0}, {1, 7, 0}, {1, 8, 0}});
    EXPECT_EQ(SegmentsInUse(full.data()), 8);
    EXPECT_FALSE(SplitPossible(full.data()));
}
