// The overlay, exchange and telephone levels of a G-family set: what the
// dialogs are filled with and what their OK writes, marks and logs.
#include <gtest/gtest.h>

#include <cstring>

#include "archive/archive_records.h"
#include "config/g_exchange_levels.h"
#include "config/g_kavrel_set_doc.h"
#include "config/g_overlay_levels.h"
#include "doc_test_support.h"
#include "foundation/window_messages.h"
#include "res/string_table.h"
#include "units/status_snapshot.h"

using namespace doctest;

namespace {

// Runs the level dialogs' fill and apply functions against a set with one unit and one hourly
// program, without opening a window. A test fills a structure from the document, edits it as a
// user would, applies it, then compares the unit's fields, the marks on its memory blocks, the
// logged events and the hints. Levels are indexed from 0 in the arrays and flag bits but numbered
// from 1 in events. Marks and events pile up in the unit and the sink, so ClearMarks has to run
// before the step whose effects are checked.
constexpr WORD kAddress = 7;
constexpr WORD kOverlayFlags = 0xA10;
constexpr WORD kExchangeFlags = 0xE22;
constexpr WORD kPhoneFlags = 0xA11;
// Start and end records are five bytes each and alternate, so level index 1 starts at 0x9F2 and
// ends at 0x9F7. The end record of index 3, at 0xA0B, runs up to the flags at 0xA10.
WORD OverlayStart(int l) { return static_cast<WORD>(0x9E8 + 10 * l); }
WORD OverlayEnd(int l) { return static_cast<WORD>(0x9ED + 10 * l); }
// Rows are 28 bytes apart, so four of them run from 0xA1A to 0xA8A, where the telephone hours
// begin with one byte per level.
WORD OverlayRow(int l) { return static_cast<WORD>(0xA1A + 28 * l); }
// Four records of four bytes fill 0xE12 to 0xE21, directly before the exchange flags.
WORD ExchangeRecord(int l) { return static_cast<WORD>(0xE12 + 4 * l); }
WORD PhoneHours(int l) { return static_cast<WORD>(0xA8A + l); }

using Logged = std::pair<WORD, WORD>;

class GLevels : public DocTest {
protected:
    GLevels() {
        doc.m_strName = "Dum";
        doc.m_bLogEvents = TRUE;
        unit = new CGControlUnit;
        unit->m_wAddress = kAddress;
        unit->m_strName = "Přízemí";
        unit->m_wDeviceCount = 4;
        // The tests rely on this order: devices 0 and 3 are rooms, 1 is a boiler and 2 a switch.
        const BYTE types[] = {DEVTYPE_ROOM, DEVTYPE_BOILER, DEVTYPE_SWITCH, DEVTYPE_ROOM};
        for (int d = 0; d < 4; ++d) unit->m_anDeviceTypes[d] = types[d];
        doc.AddUnit(0, unit);
        WORD key = 0;
        CProgram* p = doc.AddProgram(PROGTYPE_HOURS, &key, nullptr);
        p->m_strName = "Den";
        // Every value of the program is 30, so the last test can tell it from the unit's own
        // program at 18 whatever hour is looked up.
        std::memset(p->m_abData, 30, kProgramBytes);
        dayKey = key;
        // Taken after the unit and the program are added, so that NewHints leaves out the hints of
        // the setup.
        hintsBefore = host.Hints().size();
        ClearMarks();
    }
    void ClearMarks() {
        // Clears just the two request bits and keeps the other flags of the block.
        for (UINT i = 0; i < unit->m_nBlockCount; ++i) unit->m_aBlocks[i].wFlags &= ~(BLOCK_WRITE | BLOCK_READ);
        sink.Clear();
    }
    std::vector<DWORD> NewHints() {
        const std::vector<DWORD> all = host.Hints();
        return std::vector<DWORD>(all.begin() + static_cast<long>(hintsBefore), all.end());
    }
    // The address must be one at which a block is found, because the result is dereferenced
    // directly.
    WORD Flags(WORD address) { return unit->FindBlockByAddress(address)->wFlags; }
    std::vector<Logged> Events() {
        // The source is checked here for each event, so the tests compare only code and parameter.
        for (const auto& e : sink.Events()) EXPECT_EQ(e.source, kAddress);
        return sink.CodesAndParams();
    }

    CGKavrelSetDoc doc{&host};
    CGControlUnit* unit = nullptr;
    WORD dayKey = 0;
    std::size_t hintsBefore = 0;
};

}  // namespace

TEST_F(GLevels, SwitchingALevelOnLogsAChangeOnlyWhenItsTimesOrRoomsDiffer) {
    struct Case {
        bool otherTimes, otherRooms;
        std::vector<Logged> events;
    };
    const Case cases[] = {
        {false, false, {{EVENT_OVERLAY_ON, 2}}},
        {true, false, {{EVENT_OVERLAY_ON, 2}, {EVENT_OVERLAY_CHANGE, 2}}},
        {false, true, {{EVENT_OVERLAY_ON, 2}, {EVENT_OVERLAY_CHANGE, 2}}},
    };
    for (const Case& c : cases) {
        // The cases share one unit, so each starts again from a level that is off, with known
        // times and no rooms.
        unit->m_nOverlayFlags = 0;
        // The fields are hour, minute, day, month and year. The year byte counts from 1996, so 30
        // means 2026.
        unit->m_aOverlayStart[1] = {6, 0, 10, 3, 30};
        unit->m_aOverlayEnd[1] = {8, 30, 10, 3, 30};
        std::memset(unit->m_aaOverlaySlots[1], 0, sizeof unit->m_aaOverlaySlots[1]);
        ClearMarks();
        GOverlayLevels levels;
        ASSERT_TRUE(FillGOverlayLevels(doc, 0, &levels));
        levels.active[1] = TRUE;
        // Filling proposes times near the present for an inactive level. The stored ones are put
        // back here, or even the first case would differ and log a change.
        levels.start[1] = FromGLevelTime(unit->m_aOverlayStart[1]);
        levels.end[1] = FromGLevelTime(unit->m_aOverlayEnd[1]);
        // Moves the end from 8:30 to 9:30, a difference in the hour alone.
        if (c.otherTimes) levels.end[1].hour = 9;
        if (c.otherRooms) levels.slot[1][0] = dayKey;
        EXPECT_TRUE(ApplyGOverlayLevels(doc, 0, levels));
        EXPECT_EQ(Events(), c.events) << c.otherTimes << c.otherRooms;
        EXPECT_EQ(unit->m_nOverlayFlags, 0x02);
        // Switching on asks for the flags to be written and read back, whereas switching off asks
        // only for the write.
        EXPECT_EQ(Flags(kOverlayFlags) & (BLOCK_WRITE | BLOCK_READ), BLOCK_WRITE | BLOCK_READ);
        // The times are marked for writing in all three cases, even where they are equal and no
        // change is logged. The row of rooms is marked only when a slot differs.
        EXPECT_TRUE(Flags(OverlayStart(1)) & BLOCK_WRITE);
        EXPECT_TRUE(Flags(OverlayEnd(1)) & BLOCK_WRITE);
        EXPECT_EQ((Flags(OverlayRow(1)) & BLOCK_WRITE) != 0, c.otherRooms);
    }
}

TEST_F(GLevels, SwitchingALevelOffMarksTheFlagsForWritingAloneAndKeepsItsTimesAndRooms) {
    // Bit 0x04 belongs to level index 2. Bit 0x40 lies above the four level bits, and the later
    // check for 0 shows that it goes out together with the level.
    unit->m_nOverlayFlags = 0x04 | 0x40;
    unit->m_aOverlayStart[2] = {6, 0, 10, 3, 30};
    unit->m_aOverlayEnd[2] = {8, 30, 10, 3, 30};
    unit->m_aaOverlaySlots[2][0] = 20;
    // Slot numbers count from 1, so slot 20 has its id at index 19. An id of 0 makes the slot the
    // unit's own program, which the dialog carries as the negative number -20 instead of a key.
    unit->m_awSlotIds[19] = 0;
    ClearMarks();
    GOverlayLevels levels;
    ASSERT_TRUE(FillGOverlayLevels(doc, 0, &levels));
    EXPECT_EQ(levels.slot[2][0], -20);
    levels.active[2] = FALSE;
    EXPECT_TRUE(ApplyGOverlayLevels(doc, 0, levels));
    EXPECT_EQ(Events(), (std::vector<Logged>{{EVENT_OVERLAY_OFF, 3}}));
    EXPECT_EQ(Flags(kOverlayFlags) & (BLOCK_WRITE | BLOCK_READ), BLOCK_WRITE);
    EXPECT_EQ(unit->m_nOverlayFlags, 0);
    // Switching off clears the flag and leaves the stored record alone, so the level can be
    // switched on again with its old times and rooms.
    EXPECT_EQ(unit->m_aOverlayEnd[2].hour, 8);
    EXPECT_EQ(unit->m_aaOverlaySlots[2][0], 20);
    EXPECT_FALSE(Flags(OverlayStart(2)) & BLOCK_WRITE);
    EXPECT_FALSE(Flags(OverlayRow(2)) & BLOCK_WRITE);
    EXPECT_EQ(NewHints(), (std::vector<DWORD>{HINT_PROGRAMUSAGE}));
    EXPECT_TRUE(doc.IsModified());
}

TEST_F(GLevels, AnInactiveLevelOpensFromNowAndEndsNextDayUnlessTheMonthEnds) {
    struct Case {
        int day;
        int endDay;
    };
    // On 30 January the end moves to the 31st. On the 31st it stays on the same day instead of
    // rolling into February, so start and end are then equal. The minute 37 is proposed as 30 in
    // both cases.
    for (const Case c : {Case{30, 31}, Case{31, 31}}) {
        clock.Set(MakeSystemTime(2026, 1, c.day, 14, 37));
        GOverlayLevels levels;
        ASSERT_TRUE(FillGOverlayLevels(doc, 0, &levels));
        EXPECT_EQ(levels.start[0], (LevelTime{14, 30, static_cast<BYTE>(c.day), 1, 2026}));
        EXPECT_EQ(levels.end[0], (LevelTime{14, 30, static_cast<BYTE>(c.endDay), 1, 2026}));
    }
}

TEST_F(GLevels, TimesAreClampedAndTheYearFitsItsByte) {
    struct Case {
        LevelTime typed;
        GLEVELTIME stored;
    };
    // A year before 1996 becomes 1 January of year 0 while the time is clamped by itself, so 25:70
    // gives 23:59. 2024 gives 28, 2251 gives exactly 255, and 2300 would give 304 and is held at
    // 255.
    const Case cases[] = {
        {{25, 70, 5, 5, 1990}, {23, 59, 1, 1, 0}},
        {{7, 5, 2, 3, 2300}, {7, 5, 2, 3, 255}},
        {{0, 0, 31, 12, 2251}, {0, 0, 31, 12, 255}},
        {{12, 30, 15, 6, 2024}, {12, 30, 15, 6, 28}},
    };
    for (const Case& c : cases) {
        const GLEVELTIME t = ToGLevelTime(c.typed);
        EXPECT_EQ(std::memcmp(&t, &c.stored, sizeof t), 0) << c.typed.year;
    }
    // The exchange date follows the same rule for early years: 5 May 1990 becomes 1 January of
    // year 0.
    const GEXCHANGELEVEL x = ToGExchange({5, 5, 1990, 3});
    EXPECT_EQ(x.day, 1);
    EXPECT_EQ(x.month, 1);
    EXPECT_EQ(x.year, 0);
}

TEST_F(GLevels, LevelNumbersWrapAndCarryTheirPriorityWords) {
    // A number below 1 goes to 4 and one above 4 goes to 1. This is no remainder: 99 gives 1, not
    // 3.
    const std::pair<long, int> wraps[] = {{0, 4}, {1, 1}, {4, 4}, {5, 1}, {99, 1}};
    for (auto [typed, shown] : wraps) EXPECT_EQ(WrapLevelNumber(typed), shown) << typed;
    const char* words[] = {"nejnižší", "nízká", "vysoká", "nejvyšší"};
    for (int l = 0; l < 4; ++l) EXPECT_EQ(LevelPriorityWord(l), words[l]);
}

TEST_F(GLevels, TheChoiceListOffersCommonProgramsThenOwnAndFreeSlotsWithALargeKeyStayingPositive) {
    CProgram& big = *doc.m_programs.Find(dayKey);
    // The copy is made before the insert, which makes the new record the current one that then
    // receives the values.
    CProgram copy = big;
    ASSERT_TRUE(doc.m_programs.Insert(0x8001));
    *doc.m_programs.Current() = copy;
    // An id of 5 is neither 0 (own) nor 0xFFFF (free), so these slots stay out of the list. Only
    // index 31 is free, which gives the key -32.
    for (WORD& id : unit->m_awSlotIds) id = 5;
    unit->m_awSlotIds[31] = 0xFFFF;
    unit->m_awSlotIds[2] = 0x8001;
    ProgramChoices list;
    {
        // The lock is held just while the list is built from the unit, and is released before the
        // fill and apply calls further down.
        CUnitLock lock(unit->Mutex());
        list = BuildGUnitChoices(doc, *unit);
    }
    ASSERT_EQ(list.size(), 3u);
    // Read as a signed 16-bit number, 0x8001 would be -32767 and look like one of the unit's own
    // slots. The key has to stay 32769.
    EXPECT_EQ(list[1].key, 0x8001);
    EXPECT_EQ(list[2].key, -32);
    EXPECT_EQ(list[2].name, "Vlastní (pro boiler): 32");
    EXPECT_EQ(list[2].type, static_cast<DWORD>(PROGTYPE_BOILER));
    // The result holds positions in the list, not keys. The boiler gets the free boiler slot at
    // position 2, the room the two hourly programs at 0 and 1.
    EXPECT_EQ(ChoicesForDeviceType(list, DEVTYPE_BOILER), std::vector<int>{2});
    EXPECT_EQ(ChoicesForDeviceType(list, DEVTYPE_ROOM), (std::vector<int>{0, 1}));
    EXPECT_EQ(SlotToChoice(unit->m_awSlotIds, CGControlUnit::kSlots, 3), 0x8001);

    // A large key chosen for a device is stored as that common program.
    GOverlayLevels levels;
    ASSERT_TRUE(FillGOverlayLevels(doc, 0, &levels));
    EXPECT_EQ(levels.slot[0][0], 0);
    levels.slot[0][3] = 0x8001;
    ApplyGOverlayLevels(doc, 0, levels);
    // The test leaves open which slot was taken. It needs one from 1 upwards, since 0 means no
    // program and s - 1 is used as an index.
    const BYTE s = unit->m_aaOverlaySlots[0][3];
    ASSERT_GE(s, 1);
    EXPECT_EQ(unit->m_awSlotIds[s - 1], 0x8001);
}

TEST_F(GLevels, TheGlobalLevelPutsOnlyRoomsIntoItAndEmptySetsProposeSwitchingOn) {
    GlobalOverlayLevel level;
    ASSERT_TRUE(FillGlobalGOverlay(doc, &level));
    ASSERT_EQ(level.units.size(), 1u);
    EXPECT_EQ(level.units[0].name, "Přízemí");
    EXPECT_FALSE(level.switchOn);
    // The row is filled with 9 beforehand, so the zeros found later for the boiler and the switch
    // show that their old entries were cleared.
    std::memset(unit->m_aaOverlaySlots[1], 9, sizeof unit->m_aaOverlaySlots[1]);
    // The level counts from 1 here, so 2 addresses array index 1.
    level.level = 2;
    level.switchOn = TRUE;
    level.chosenKey = dayKey;
    level.start = {6, 0, 10, 3, 2026};
    level.end = {25, 70, 11, 3, 2026};
    EXPECT_TRUE(ApplyGlobalGOverlay(doc, level));
    const BYTE s = unit->m_aaOverlaySlots[1][0];
    ASSERT_GE(s, 1);
    EXPECT_EQ(unit->m_awSlotIds[s - 1], dayKey);
    EXPECT_EQ(unit->m_aaOverlaySlots[1][1], 0);
    EXPECT_EQ(unit->m_aaOverlaySlots[1][2], 0);
    // Both rooms share one slot, because they were given the same program.
    EXPECT_EQ(unit->m_aaOverlaySlots[1][3], s);
    EXPECT_EQ(unit->m_aOverlayEnd[1].hour, 23);
    EXPECT_EQ(Events(), (std::vector<Logged>{{EVENT_OVERLAY_ON, 2}, {EVENT_OVERLAY_CHANGE, 2}}));

    CGKavrelSetDoc empty(&host);
    GlobalOverlayLevel none;
    ASSERT_TRUE(FillGlobalGOverlay(empty, &none));
    EXPECT_TRUE(none.units.empty());
    // With no units the fill still succeeds, but there is nothing to apply and the result is
    // false.
    EXPECT_FALSE(ApplyGlobalGOverlay(empty, none));
    GlobalExchangeLevel noUnits;
    FillGlobalGExchange(empty, &noUnits);
    EXPECT_TRUE(noUnits.units.empty());
}

TEST_F(GLevels, ExchangeOkWithALevelEnabledLogsItsChangeEveryTimeButMarksOnlyADifferentRecord) {
    // 15 March 2024 was a Friday, giving 5, and 10 March 2026 is a Tuesday, giving 2.
    EXPECT_EQ(WeekdayOfDate(2024, 3, 15), 5);
    EXPECT_EQ(WeekdayOfDate(2026, 3, 10), 2);
    unit->m_nExchangeFlags = 0x01;
    unit->m_aExchange[0] = {15, 3, 28, 5};
    GExchangeLevels levels;
    ASSERT_TRUE(FillGExchangeLevels(doc, 0, &levels));
    EXPECT_EQ(levels.day[0], (ExchangeDay{15, 3, 2024, 5}));
    // Level index 1 is off, so it is offered the current date with its weekday instead of its
    // stored record.
    EXPECT_EQ(levels.day[1], (ExchangeDay{10, 3, 2026, 2}));
    EXPECT_TRUE(ApplyGExchangeLevels(doc, 0, levels));
    EXPECT_EQ(Events(), (std::vector<Logged>{{EVENT_EXCHANGE_CHANGE, 1}}));
    EXPECT_EQ(res::FormatString(EventTextId(EVENT_EXCHANGE_CHANGE), 1),
              "Změna nastavení výměnného programu v hladině č.1.");
    // The record is the same as before, so nothing is marked for the unit although a change was
    // logged and the document counts as modified.
    EXPECT_FALSE(Flags(ExchangeRecord(0)) & BLOCK_WRITE);
    EXPECT_EQ(NewHints(), (std::vector<DWORD>{HINT_PROGRAMUSAGE}));
    EXPECT_TRUE(doc.IsModified());

    ClearMarks();
    // Changing the weekday alone from 5 to 0 is enough to make the record differ and be marked.
    levels.day[0].weekday = 0;
    levels.active[1] = TRUE;
    EXPECT_TRUE(ApplyGExchangeLevels(doc, 0, levels));
    // Events follow the order of the levels, and within a level the switching on comes before the
    // change.
    EXPECT_EQ(Events(), (std::vector<Logged>{{EVENT_EXCHANGE_CHANGE, 1}, {EVENT_EXCHANGE_ON, 2}, {EVENT_EXCHANGE_CHANGE, 2}}));
    EXPECT_TRUE(Flags(ExchangeRecord(0)) & BLOCK_WRITE);
    EXPECT_EQ(Flags(kExchangeFlags) & (BLOCK_WRITE | BLOCK_READ), BLOCK_WRITE | BLOCK_READ);
    EXPECT_EQ(unit->m_nExchangeFlags, 0x03);
}

TEST_F(GLevels, GlobalExchangeOffLogsOnlyForUnitsWhoseLevelWasOn) {
    auto* second = new CGControlUnit;
    // Both units have address 7 because Events expects that source for every entry. The parameter
    // and the count of one show that the second unit logged nothing.
    second->m_wAddress = kAddress;
    doc.AddUnit(1, second);
    // 0x08 is the bit of level index 3, the level numbered 4 below.
    unit->m_nExchangeFlags = 0x08;
    GlobalExchangeLevel level;
    FillGlobalGExchange(doc, &level);
    ASSERT_EQ(level.units.size(), 2u);
    level.level = 4;
    level.switchOn = FALSE;
    EXPECT_TRUE(ApplyGlobalGExchange(doc, level));
    EXPECT_EQ(Events(), (std::vector<Logged>{{EVENT_EXCHANGE_OFF, 4}}));
    EXPECT_EQ(unit->m_nExchangeFlags, 0);
}

TEST_F(GLevels, TelephoneLevelsClampTheirDurationAndStartOnlyWhenSwitchedOn) {
    GPhoneLevels levels;
    ASSERT_TRUE(FillGPhoneLevels(doc, 0, &levels));
    levels.active[0] = TRUE;
    levels.hours[0] = 12;
    levels.slot[0][0] = dayKey;
    EXPECT_TRUE(ApplyGPhoneLevels(doc, 0, levels));
    // Twelve hours are cut to the limit of 8.
    EXPECT_EQ(unit->m_anPhoneHours[0], 8);
    EXPECT_EQ(Events(), (std::vector<Logged>{{EVENT_PHONE_ON, 1}, {EVENT_PHONE_CHANGE, 1}}));
    FILETIME expected{};
    // The test clock has not moved since the apply call, so the start time can be compared
    // exactly.
    platform::SystemTimeToFileTime(platform::GetLocalTime(), &expected);
    const FILETIME started = unit->m_aPhoneStart[0];
    EXPECT_EQ(started.dwLowDateTime, expected.dwLowDateTime);
    EXPECT_EQ(started.dwHighDateTime, expected.dwHighDateTime);

    // Reopened later and confirmed: it keeps running from its first start.
    clock.AdvanceMs(30 * 60 * 1000);
    GPhoneLevels again;
    ASSERT_TRUE(FillGPhoneLevels(doc, 0, &again));
    EXPECT_EQ(again.hours[0], 8);
    ClearMarks();
    ApplyGPhoneLevels(doc, 0, again);
    EXPECT_EQ(unit->m_aPhoneStart[0].dwLowDateTime, started.dwLowDateTime);
    // Confirming a running level marks its hours for writing again even though nothing changed,
    // but logs no event and keeps the start time.
    EXPECT_TRUE(Flags(PhoneHours(0)) & BLOCK_WRITE);
    EXPECT_TRUE(Events().empty());

    again.active[0] = FALSE;
    ApplyGPhoneLevels(doc, 0, again);
    // Switching off sets the start time to zero, so the next switching on has to set a new one.
    EXPECT_EQ(unit->m_aPhoneStart[0].dwLowDateTime, 0u);
    EXPECT_EQ(unit->m_aPhoneStart[0].dwHighDateTime, 0u);
    EXPECT_EQ(Flags(kPhoneFlags) & (BLOCK_WRITE | BLOCK_READ), BLOCK_WRITE);
}

TEST_F(GLevels, UnitsWithoutTheFeatureAreRefusedWithTheirWarning) {
    unit->m_nFeatureBits = FEATURE_PC;
    GPhoneLevels phone;
    EXPECT_FALSE(FillGPhoneLevels(doc, 0, &phone));
    GOverlayLevels overlay;
    EXPECT_FALSE(FillGOverlayLevels(doc, 0, &overlay));
    std::vector<LPARAM> warnings;
    // Other messages may be among the posts, so they are filtered. The message carries the text
    // number less 1000, which is added back here.
    for (const auto& p : unitHost.Posts())
        if (p.message == WM_FRAME_WARNING) warnings.push_back(p.lParam + 1000);
    EXPECT_EQ(warnings, (std::vector<LPARAM>{58194, 58195}));
    // The set has a single unit at index 0, so index 3 is refused as well.
    EXPECT_FALSE(FillGPhoneLevels(doc, 3, &phone));
}

TEST_F(GLevels, ALevelInForceChangesTheRequiredValueWhileTheUnitDoesNotAnswer) {
    // Week program of room 0: the unit's own slot 20 at 18 °C all day.
    unit->m_awSlotIds[19] = 0;
    std::memset(unit->m_aaPrograms[19], 18, kProgramBytes);
    // The week table holds slot numbers from 1, so 20 selects the program at index 19.
    for (BYTE& day : unit->m_aaWeek[0]) day = 20;
    unit->m_wCommandMask |= UNITSTATE_NOTANSWERING;
    const int before = TakeStatusSnapshot(*unit)->devices[0].required;

    GOverlayLevels levels;
    ASSERT_TRUE(FillGOverlayLevels(doc, 0, &levels));
    levels.active[1] = TRUE;
    // The level lasts from 9:00 to 12:00 and must contain the time of the test clock, or it would
    // not be in force.
    levels.start[1] = {9, 0, 10, 3, 2026};
    levels.end[1] = {12, 0, 10, 3, 2026};
    levels.slot[1][0] = dayKey;
    ASSERT_TRUE(ApplyGOverlayLevels(doc, 0, levels));
    // The worker pass runs between the OK and the second snapshot, so that the snapshot reflects
    // the new level.
    doc.RunWorkerPass(false);

    const DeviceStatus room = TakeStatusSnapshot(*unit)->devices[0];
    // The status numbers levels from 1, so level index 1 is reported as 2.
    EXPECT_EQ(room.overlayLevel, 2);
    EXPECT_EQ(room.required, ProgramValueTenths(PROGTYPE_HOURS, 30));
    EXPECT_NE(room.required, before);
}
