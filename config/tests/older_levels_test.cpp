// The overlay levels of an older-family set: the level dialog 141 opens
// with, and what its OK and the global command write, mark and log.
#include <gtest/gtest.h>

#include <cstring>

#include "archive/archive_records.h"
#include "config/kavrel_set_doc.h"
#include "config/older_overlay_levels.h"
#include "doc_test_support.h"

using namespace doctest;

namespace {

// Checks how the overlay levels of the older family are proposed, stored, marked and logged, for
// one unit with four rooms and one common program under key 4. The tests fill a structure, change
// it and apply it, then look at the unit and at the events. Here each level has its own active
// byte, 0xFF or 0, and full years, where the other family uses flag bits and a year byte. Entries
// name rooms from 1, with 0 standing for all rooms in the global command.
constexpr WORD kAddress = 3;
// A level takes 13 bytes: six for the start, six for the end and one for the active byte, with the
// year in the last two bytes of each time. For level index 1 this gives the start hour at 0x6D1,
// the years at 0x6D5 and 0x6DB, and the active byte at 0x6DD.
WORD StartHour(int l) { return static_cast<WORD>(0x6C4 + 13 * l); }
WORD StartYear(int l) { return static_cast<WORD>(0x6C8 + 13 * l); }
WORD EndYear(int l) { return static_cast<WORD>(0x6CE + 13 * l); }
WORD Active(int l) { return static_cast<WORD>(0x6D0 + 13 * l); }
// Each level has five entries of one byte, so the rows are five apart.
WORD Rooms(int l) { return static_cast<WORD>(0x700 + 5 * l); }

using Logged = std::pair<WORD, WORD>;

class OlderLevels : public DocTest {
protected:
    OlderLevels() {
        doc.m_strName = "Chata";
        doc.m_bLogEvents = TRUE;
        unit = new CControlUnit;
        unit->m_wAddress = kAddress;
        unit->m_wRoomCount = 4;
        doc.AddUnit(0, unit);
        CProgram program;
        program.m_strName = "Víkend";
        std::memset(program.m_abData, 21, kProgramBytes);
        // The insert makes key 4 the current record, which the assignment below then fills.
        doc.m_programs.Insert(4);
        *doc.m_programs.Current() = program;
        ClearMarks();
    }
    void ClearMarks() {
        // GetBlock hands out a constant reference, so the cast is needed to take off the write
        // mark.
        for (int i = 0; i < unit->GetBlockCount(); ++i)
            const_cast<CControlUnit::UNITBLOCK&>(unit->GetBlock(i)).wFlags &= ~BLOCK_WRITE;
        sink.Clear();
    }
    bool Marked(WORD address) { return unit->GetBlock(unit->FindBlockIndex(address)).wFlags & BLOCK_WRITE; }
    std::vector<Logged> Events() { return sink.CodesAndParams(); }

    CKavrelSetDoc doc{&host};
    CControlUnit* unit = nullptr;
};

}  // namespace

TEST_F(OlderLevels, TheDialogOpensOnTheLevelOfTheSelectedRoomOrTheFirstInactiveOne) {
    struct Case {
        BYTE level2Entry4;
        BYTE activeMask;
        int level;
        int preset;
    };
    // Room index 2 is stored as 3. In the first case level index 1 names it, so no preset is
    // needed. In the second, level index 1 is the first inactive one and 3 is proposed as its
    // room. In the third neither search succeeds, which gives level 0 and no preset.
    const Case cases[] = {
        {3, 0x0, 1, 0},  // level 2 names room index 2 in its fourth entry
        {0, 0x1, 1, 3},  // level 1 active, level 2 not: level 2 proposed for the room
        {0, 0xF, 0, 0},  // every level active and none names the room
    };
    for (const Case& c : cases) {
        unit->m_abOverlayRooms[1][3] = c.level2Entry4;
        // Turns bit l of the mask into the active byte, so 0x1 makes only level index 0 active.
        for (int l = 0; l < 4; ++l) unit->m_abOverlayActive[l] = (c.activeMask >> l) & 1 ? 0xFF : 0;
        OlderOverlayLevels levels;
        ASSERT_TRUE(FillOlderOverlayLevels(doc, 0, 2, &levels));
        // Starts at -1 so that an expected 0 shows that the function did set it.
        int preset = -1;
        EXPECT_EQ(ChooseStartingLevel(levels, &preset), c.level);
        EXPECT_EQ(preset, c.preset);
    }
}

TEST_F(OlderLevels, SwitchingALevelOnWritesBothRecordsWithTheFullYear) {
    OlderOverlayLevels levels;
    ASSERT_TRUE(FillOlderOverlayLevels(doc, 0, 0, &levels));
    EXPECT_EQ(levels.start[1], (LevelTime{10, 10, 10, 3, 2026}));
    EXPECT_EQ(levels.end[1], (LevelTime{10, 10, 11, 3, 2026}));
    // The unit already holds the proposed times, yet switching on still logs a change and marks
    // both records. In the other family equal times log only the switching on.
    unit->m_aOverlayStart[1] = ToOverlayTime(levels.start[1]);
    unit->m_aOverlayEnd[1] = ToOverlayTime(levels.end[1]);
    levels.active[1] = TRUE;
    EXPECT_TRUE(ApplyOlderOverlayLevels(doc, 0, levels));
    EXPECT_EQ(unit->m_abOverlayActive[1], 0xFF);
    EXPECT_EQ(Events(), (std::vector<Logged>{{EVENT_OVERLAY_ON, 2}, {EVENT_OVERLAY_CHANGE, 2}}));
    for (WORD a : {StartHour(1), StartYear(1), EndYear(1), Active(1)}) EXPECT_TRUE(Marked(a)) << a;
    // No room entry was changed, so that row is left unmarked.
    EXPECT_FALSE(Marked(Rooms(1)));

    // Times are clamped; the year stays as typed.
    const CControlUnit::OVERLAYTIME t = ToOverlayTime({25, 70, 5, 5, 1990});
    EXPECT_EQ(t.bHour, 23);
    EXPECT_EQ(t.bMinute, 59);
    // The year is kept as a full number, so 1990 needs no limit and does not reset the day and
    // month.
    EXPECT_EQ(t.wYear, 1990);
}

TEST_F(OlderLevels, AnOkWithoutChangesWritesNothingAndSwitchingOffKeepsTheEntries) {
    unit->m_abOverlayActive[2] = 0xFF;
    unit->m_abOverlayRooms[2][0] = 2;
    unit->m_aOverlayStart[2] = {6, 0, 1, 3, 2026};
    OlderOverlayLevels levels;
    ASSERT_TRUE(FillOlderOverlayLevels(doc, 0, 1, &levels));
    // Applying returns false when nothing differs, and then neither an event nor a hint follows.
    EXPECT_FALSE(ApplyOlderOverlayLevels(doc, 0, levels));
    EXPECT_TRUE(Events().empty());
    EXPECT_TRUE(host.Hints().empty());

    levels.active[2] = FALSE;
    EXPECT_TRUE(ApplyOlderOverlayLevels(doc, 0, levels));
    EXPECT_EQ(Events(), (std::vector<Logged>{{EVENT_OVERLAY_OFF, 3}}));
    EXPECT_EQ(unit->m_abOverlayActive[2], 0);
    // Only the active byte changes. The room and the start time stay in the unit for the next
    // switching on.
    EXPECT_EQ(unit->m_abOverlayRooms[2][0], 2);
    EXPECT_EQ(unit->m_aOverlayStart[2].bHour, 6);
    EXPECT_FALSE(Marked(StartHour(2)));
}

TEST_F(OlderLevels, TheGlobalLevelNamesAllRoomsInItsFirstEntryAndKeepsTheOthers) {
    struct Case {
        BYTE firstActive;
        BOOL proposed;
    };
    // The proposal is the opposite of the present state: an active first level proposes switching
    // off, an inactive one switching on.
    for (const Case c : {Case{0xFF, FALSE}, Case{0, TRUE}}) {
        unit->m_abOverlayActive[0] = c.firstActive;
        GlobalOverlayLevel level;
        ASSERT_TRUE(FillGlobalOlderOverlay(doc, &level));
        EXPECT_EQ(level.switchOn, c.proposed);
    }
    unit->m_abOverlayActive[0] = 0;
    // The first entry, 2, is to become 0 for all rooms, while the other four must come through
    // unchanged.
    const BYTE rooms[] = {2, 3, 4, 1, 2};
    std::memcpy(unit->m_abOverlayRooms[0], rooms, 5);
    GlobalOverlayLevel level;
    FillGlobalOlderOverlay(doc, &level);
    level.switchOn = TRUE;
    level.chosenKey = 4;
    level.start = {6, 0, 10, 3, 2026};
    level.end = {8, 0, 10, 3, 2026};
    EXPECT_TRUE(ApplyGlobalOlderOverlay(doc, level));
    const BYTE expected[] = {0, 3, 4, 1, 2};
    EXPECT_EQ(std::memcmp(unit->m_abOverlayRooms[0], expected, 5), 0);
    const BYTE s = unit->m_abOverlaySlots[0][0];
    // The slot is checked before s - 1 is used as an index, because slots count from 1.
    ASSERT_TRUE(CControlUnit::IsValidSlot(s));
    EXPECT_EQ(unit->m_awSlotIds[s - 1], 4);
    // No level number was set, so the default applies, which is the first level.
    EXPECT_EQ(Events(), (std::vector<Logged>{{EVENT_OVERLAY_ON, 1}, {EVENT_OVERLAY_CHANGE, 1}}));

    CKavrelSetDoc empty(&host);
    GlobalOverlayLevel none;
    ASSERT_TRUE(FillGlobalOlderOverlay(empty, &none));
    EXPECT_TRUE(none.switchOn);
}
