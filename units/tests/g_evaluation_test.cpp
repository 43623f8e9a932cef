/*
 * Checks which program a device follows at a given moment, what value it yields, and how a unit
 * keeps its slots and levels in order. The lookup tries the running telephone levels, then the
 * overlay levels, then the week row, where a running exchange level can replace the weekday.
 * Storing and assigning work the other way: a program id finds or takes a slot, whose number goes
 * into the week. Week and level entries count slots from 1 with 0 as none, while m_aaPrograms and
 * m_awSlotIds count from 0. Most cases rely on the test clock standing at Friday 14:05.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "g_test_support.h"
#include "units/g_control_unit.h"

using namespace gtest_units;
using platform::MakeSystemTime;

namespace {

class GEvaluation : public GUnitTest {
protected:
    // A unit whose devices all use slot 3 on every day, with no level set.
    void Plain(CGControlUnit& u) {
        // The flag bytes alone switch the levels off. A case that wants a level must set both its
        // slot entry and its flags.
        for (auto& row : u.m_aaWeek) std::memset(row, 3, 7);
        u.m_nOverlayFlags = u.m_nPhoneFlags = u.m_nExchangeFlags = 0;
    }
};

// Each flag byte covers four levels, 0 to 3, with the enabled bits in the low half and the running
// bits in the high half: level 2 is 0x04 enabled and 0x40 running.
constexpr BYTE En(int l) { return static_cast<BYTE>(1 << l); }
constexpr BYTE Running(int l) { return static_cast<BYTE>(0x10 << l); }

}  // namespace

TEST(GSlotTables, Ranges) {
    // Slots are counted from 0 here. Both sides of each boundary are tried, and slots from 40 on
    // give 4, which is no program type.
    const struct {
        UINT slot0;
        int type;
    } slots[] = {{0, 0}, {19, 0}, {20, 1}, {29, 1}, {30, 2}, {34, 2}, {35, 3}, {39, 3}, {40, 4}, {5000, 4}};
    for (const auto& c : slots) EXPECT_EQ(GetProgramTypeOfSlot(c.slot0), c.type) << c.slot0;

    // The same number is read once as a device type and once as a program type. A room may use
    // slots 0 to 29, which are the hourly slots 0 to 19 together with the period slots 20 to 29. A
    // type without slots gives 0 and 0.
    const struct {
        UINT value;
        UINT first, last;  // by device type
        UINT pfirst, plast;  // by program type
    } ranges[] = {{0, 0, 29, 0, 19}, {1, 30, 34, 20, 29}, {2, 35, 39, 30, 34}, {3, 0, 0, 35, 39}, {4, 0, 0, 0, 0}};
    for (const auto& c : ranges) {
        UINT first = 99, last = 99;
        GetSlotRangeOfDeviceType(c.value, &first, &last);
        EXPECT_EQ(first, c.first) << c.value;
        EXPECT_EQ(last, c.last) << c.value;
        GetSlotRangeOfProgramType(static_cast<int>(c.value), &first, &last);
        EXPECT_EQ(first, c.pfirst) << c.value;
        EXPECT_EQ(last, c.plast) << c.value;
    }
    UINT first = 99, last = 99;
    GetSlotRangeOfProgramType(-1, &first, &last);
    EXPECT_EQ(first + last, 0u);

    // rows: device types 0-4; columns: program types -1..4
    const BOOL allowed[5][6] = {
        {0, 1, 1, 0, 0, 0},
        {0, 0, 0, 1, 0, 0},
        {0, 0, 0, 0, 1, 0},
        {1, 1, 1, 1, 1, 1},
        {0, 0, 0, 0, 0, 0},
    };
    // Program types start at -1, so the column is p + 1. Device type 3 accepts every column, even
    // the two that are not program types, and device type 4 accepts none.
    for (UINT d = 0; d < 5; ++d)
        for (int p = -1; p <= 4; ++p)
            EXPECT_EQ(IsProgramTypeAllowed(d, p), allowed[d][p + 1]) << d << "/" << p;
}

TEST_F(GEvaluation, ProgramInForce) {
    struct Case {
        const char* what;
        std::function<void(CGControlUnit&)> setup;
        WORD slot;
    };
    // Each case starts from slot 3 on every day and changes as little as it needs. The slot
    // expected is that of device 0 on Friday, which is index 4 in the week row.
    const Case cases[] = {
        {"week", [](CGControlUnit&) {}, 3},
        {"overlay running",
         [](CGControlUnit& u) {
             u.m_aaOverlaySlots[2][0] = 5;
             u.m_nOverlayFlags = En(2) | Running(2);
         },
         5},
        {"overlay enabled, not running, passed over",
         [](CGControlUnit& u) {
             u.m_aaOverlaySlots[2][0] = 5;
             u.m_aaOverlaySlots[1][0] = 7;
             // Level 2 is higher but not running, so the search goes on down to level 1 and its
             // slot 7.
             u.m_nOverlayFlags = En(2) | En(1) | Running(1);
         },
         7},
        {"overlay running without a slot for the device",
         [](CGControlUnit& u) {
             // The entry belongs to device 1. Device 0 has none at this level, so it falls back to
             // its week row.
             u.m_aaOverlaySlots[3][1] = 5;
             u.m_nOverlayFlags = En(3) | Running(3);
         },
         3},
        {"running bit without enabled bit",
         [](CGControlUnit& u) {
             u.m_aaOverlaySlots[0][0] = 5;
             // A level counts only with both bits set.
             u.m_nOverlayFlags = Running(0);
         },
         3},
        {"telephone before overlay",
         [](CGControlUnit& u) {
             u.m_aaOverlaySlots[3][0] = 5;
             u.m_aaPhoneSlots[0][0] = 9;
             u.m_nOverlayFlags = En(3) | Running(3);
             // The telephone is tried first, so its lowest level beats the highest overlay level.
             u.m_nPhoneFlags = En(0) | Running(0);
         },
         9},
        {"telephone enabled only",
         [](CGControlUnit& u) {
             u.m_aaOverlaySlots[3][0] = 5;
             u.m_aaPhoneSlots[0][0] = 9;
             u.m_nOverlayFlags = En(3) | Running(3);
             u.m_nPhoneFlags = En(0);
         },
         5},
        {"higher telephone level wins",
         [](CGControlUnit& u) {
             u.m_aaPhoneSlots[0][0] = 9;
             u.m_aaPhoneSlots[3][0] = 11;
             u.m_nPhoneFlags = En(0) | Running(0) | En(3) | Running(3);
         },
         11},
        {"exchange to Sunday",
         [](CGControlUnit& u) {
             u.m_aaWeek[0][6] = 8;
             // Exchange weekdays start with Sunday as 0, while the week row starts with Monday, so
             // weekday 0 reads index 6.
             u.m_aExchange[1].weekday = 0;
             u.m_nExchangeFlags = En(1) | Running(1);
         },
         8},
        {"highest running exchange level",
         [](CGControlUnit& u) {
             u.m_aaWeek[0][6] = 8;
             u.m_aaWeek[0][0] = 2;
             u.m_aExchange[1].weekday = 0;
             // Weekday 1 is Monday, index 0 of the row. Level 3 outranks level 1, so slot 2 is
             // expected and not 8.
             u.m_aExchange[3].weekday = 1;
             u.m_nExchangeFlags = En(1) | Running(1) | En(3) | Running(3);
         },
         2},
        {"exchange enabled, not running",
         [](CGControlUnit& u) {
             u.m_aaWeek[0][6] = 8;
             u.m_nExchangeFlags = En(1);
         },
         3},
        {"slot outside 1..40 in the week", [](CGControlUnit& u) { u.m_aaWeek[0][4] = 77; }, 0},
        {"level slot outside 1..40 is none",
         [](CGControlUnit& u) {
             u.m_aaOverlaySlots[2][0] = 200;
             // A bad slot in a level is treated as no entry and the search goes on, whereas a bad
             // slot in the week, the last resort, gives 0.
             u.m_nOverlayFlags = En(2) | Running(2);
         },
         3},
    };
    for (const Case& c : cases) {
        CGControlUnit u;
        Plain(u);
        c.setup(u);
        EXPECT_EQ(u.GetActiveProgram(0, FALSE), c.slot) << c.what;
    }
    CGControlUnit u;
    Plain(u);
    // With TRUE the id stored for the slot is returned in place of the slot number: slot 3 is
    // index 2, hence 44.
    u.m_awSlotIds[2] = 44;
    EXPECT_EQ(u.GetActiveProgram(0, TRUE), 44);
    u.m_wDeviceCount = 5;
    // With 5 devices the valid indexes are 0 to 4.
    EXPECT_EQ(u.GetActiveProgram(5, FALSE), 0xFFFF);
    u.m_aaWeek[0][4] = 0;
    // Without a slot there is no id to return either.
    EXPECT_EQ(u.GetActiveProgram(0, TRUE), 0xFFFF);
}

TEST_F(GEvaluation, RequiredValue) {
    CGControlUnit u;
    Plain(u);
    // device 0: hourly slot 3 on weekdays, slot 21 (periods) on Saturday, 31 Sunday
    for (int h = 0; h < 24; ++h) u.m_aaPrograms[2][h] = static_cast<BYTE>(10 + h);
    // Triples of value, end hour and end minute: the first value holds until 6:00 and the second
    // until 24:00. Period values are tenths of a degree less 50, so 10 gives 60 and 30 gives 80.
    const BYTE periods[24] = {10, 6, 0, 30, 24, 0};
    std::memcpy(u.m_aaPrograms[20], periods, 24);
    // Boiler values are whole degrees, so 70 gives 700 tenths.
    const BYTE boiler[24] = {60, 6, 0, 70, 12, 0};  // nothing after 12:00
    std::memcpy(u.m_aaPrograms[30], boiler, 24);
    const BYTE sw[24] = {'V', 6, 0, 'Z', 24, 0};
    std::memcpy(u.m_aaPrograms[35], sw, 24);
    // Slot 21 counts from 1 and is the program at index 20 filled above.
    u.m_aaWeek[0][5] = 21;
    u.m_aaWeek[0][6] = 31;
    u.m_aaWeek[1][0] = 36;  // device 1 on Monday

    // A segment still applies in its end minute: 6:00 gives the first value, 6:01 the second.
    // Hourly programs use the byte of the hour, so 14:30 reads 10 + 14 = 24 and gives 240. A
    // switch returns its letter unconverted, and a device index of 28 gives 0.
    const struct {
        WORD device;
        SYSTEMTIME t;
        WORD value;
    } cases[] = {
        {0, MakeSystemTime(2025, 3, 7, 14, 30), 240},       // Friday, hour 14
        {0, MakeSystemTime(2025, 3, 8, 6, 0), 60},          // Saturday 6:00: the first segment
        {0, MakeSystemTime(2025, 3, 8, 6, 1), 80},          // 6:01: the second
        {0, MakeSystemTime(2025, 3, 8, 0, 0), 60},
        {0, MakeSystemTime(2025, 3, 8, 23, 59), 80},
        {0, MakeSystemTime(2025, 3, 9, 12, 0), 700},        // Sunday: boiler, 12:00 still in
        {0, MakeSystemTime(2025, 3, 9, 12, 1), 0},          // no segment in force
        {0, MakeSystemTime(2024, 12, 31, 23, 59), 330},     // Tuesday, hourly
        {0, MakeSystemTime(2025, 1, 1, 0, 0), 100},         // Wednesday
        {1, MakeSystemTime(2025, 3, 10, 5, 59), 'V'},
        {1, MakeSystemTime(2025, 3, 10, 6, 1), 'Z'},
        {28, MakeSystemTime(2025, 3, 10, 6, 1), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(u.GetRequiredValue(c.device, &c.t), c.value)
            << c.t.wDay << "." << c.t.wMonth << " " << c.t.wHour << ":" << c.t.wMinute;
    // NULL: now (Friday 14:05)
    EXPECT_EQ(u.GetRequiredValue(0, nullptr), 240);
    // a periods slot with no segment in force gives 5.0 degrees
    u.m_aaPrograms[20][4] = 12;
    const SYSTEMTIME late = MakeSystemTime(2025, 3, 8, 13, 0);
    // With the second segment cut to 12:00 nothing covers 13:00. The period offset still applies,
    // so the answer is 0 + 50, where a boiler gives 0.
    EXPECT_EQ(u.GetRequiredValue(0, &late), 50);
}

TEST_F(GEvaluation, StoringPrograms) {
    CGControlUnit u;
    u.SetSectionChanged(kAllClients, NETSECT_STATUS, FALSE, TRUE);
    BYTE data[24];
    std::memset(data, 99, sizeof data);
    u.m_awSlotIds[24] = 12;
    // Id 12 already sits at index 24, so that slot is overwritten. The return value is the 0-based
    // slot.
    EXPECT_EQ(u.StoreProgram(12, PROGTYPE_PERIODS, data), 24);
    EXPECT_EQ(u.m_aaPrograms[24][0], 99);
    EXPECT_TRUE(FlagsAt(u, 0x6E0 + 4 * 24) & BLOCK_WRITE);
    EXPECT_EQ(u.GetClientMask(0), 1u << NETSECT_PROGRAMS);
    // An id not yet stored takes the first free slot of its type's range, which is 20 for periods.
    EXPECT_EQ(u.StoreProgram(13, PROGTYPE_PERIODS, data), 20);
    EXPECT_EQ(u.m_awSlotIds[20], 13);

    u.SetSectionChanged(kAllClients, NETSECT_PROGRAMS, FALSE, TRUE);
    // The write mark and the section bits are cleared first, so the checks after the next call
    // show that storing identical bytes sets neither.
    u.MarkBlock(u.m_aaPrograms[24], BLOCK_WRITE, FALSE, TRUE);
    EXPECT_EQ(u.StoreProgram(12, PROGTYPE_PERIODS, data), 24);  // same bytes: nothing marked
    EXPECT_FALSE(FlagsAt(u, 0x6E0 + 4 * 24) & BLOCK_WRITE);
    EXPECT_EQ(u.GetClientMask(0), 0u);

    // All five switch slots are now taken by ids 35 to 39. A new id finds no room, while id 38 can
    // still replace its own program.
    for (int s = 35; s < 40; ++s) u.m_awSlotIds[s] = static_cast<WORD>(s);
    EXPECT_EQ(u.StoreProgram(500, PROGTYPE_SWITCH, data), -1);
    EXPECT_EQ(u.StoreProgram(38, PROGTYPE_SWITCH, data), 38);
    EXPECT_EQ(u.StoreProgram(1, 4, data), -1);
    EXPECT_EQ(u.StoreProgram(1, -1, data), -1);
    EXPECT_EQ(u.StoreProgram(1, PROGTYPE_HOURS, nullptr), -1);
}

TEST_F(GEvaluation, AssigningPrograms) {
    CGControlUnit u;
    BYTE four[24], seven[24];
    std::memset(four, 21, 24);
    std::memset(seven, 23, 24);
    ASSERT_TRUE(u.AssignProgram(4, PROGTYPE_HOURS, 2, 0x7F, four));
    u.UpdateProgramSlots();
    // The day mask has bit 0 for Monday, so 0x1F covers Monday to Friday. Program 4, assigned with
    // 0x7F, remains on Saturday and Sunday.
    ASSERT_TRUE(u.AssignProgram(7, PROGTYPE_HOURS, 2, 0x1F, seven));
    EXPECT_EQ(u.GetDayProgram(2, 0), 7);
    EXPECT_EQ(u.GetDayProgram(2, 4), 7);
    EXPECT_EQ(u.GetDayProgram(2, 5), 4);
    EXPECT_EQ(u.GetDayProgram(2, 6), 4);
    EXPECT_EQ(u.GetDayProgram(2, 7), 0);
    // The week row of device 2 starts 14 bytes into the week area.
    EXPECT_TRUE(FlagsAt(u, 0x908 + 14) & BLOCK_WRITE);

    u.m_aaWeek[3][1] = 9;  // a slot the bookkeeping has not caught up with
    // A slot in use that has no program id yet is reported as its negated number, so a caller can
    // tell it from an id.
    EXPECT_EQ(u.GetDayProgram(3, 1), -9);
    u.m_aaWeek[3][2] = 0xFF;
    EXPECT_EQ(u.GetDayProgram(3, 2), 0);

    // Refused in turn: an empty day mask, missing data, an unknown program type and, once the
    // count is 2, a device that is absent.
    EXPECT_FALSE(u.AssignProgram(7, PROGTYPE_HOURS, 2, 0, seven));
    EXPECT_FALSE(u.AssignProgram(7, PROGTYPE_HOURS, 2, 0x1F, nullptr));
    EXPECT_FALSE(u.AssignProgram(7, 9, 2, 0x1F, seven));
    u.m_wDeviceCount = 2;
    EXPECT_FALSE(u.AssignProgram(7, PROGTYPE_HOURS, 2, 0x1F, seven));
    // Absent devices read as having no program, even though the week row was filled earlier.
    EXPECT_EQ(u.GetDayProgram(2, 0), 0);
}

TEST_F(GEvaluation, SlotBookkeeping) {
    CGControlUnit u;
    for (auto& row : u.m_aaWeek) std::memset(row, 1, 7);
    u.m_wDeviceCount = 3;
    u.m_aaWeek[5][0] = 2;           // absent device: does not keep slot 2
    // Device 20 is absent too, yet level entries still count for it, unlike the week row of device
    // 5.
    u.m_aaOverlaySlots[1][20] = 3;  // any level entry keeps its slot, enabled or not
    u.m_aaPhoneSlots[3][27] = 40;
    // Clearing the marks first makes it certain that the one found on slot 1 below comes from the
    // bookkeeping.
    for (UINT i = 0; i < u.m_nBlockCount; ++i) u.m_aBlocks[i].wFlags &= ~BLOCK_WRITE;
    u.UpdateProgramSlots();
    // Slot 1 was free and is now used by the week, so it gets id 0, meaning in use without an id,
    // and is queued for writing.
    EXPECT_EQ(u.m_awSlotIds[0], 0);
    EXPECT_TRUE(FlagsAt(u, 0x500) & BLOCK_WRITE);
    EXPECT_EQ(u.m_awSlotIds[1], 0xFFFF);
    EXPECT_EQ(u.m_awSlotIds[2], 0);
    EXPECT_EQ(u.m_awSlotIds[19], 0xFFFF);  // the default slot 20 is no longer used
    EXPECT_EQ(u.m_awSlotIds[39], 0);
}

TEST_F(GEvaluation, ValidatingAssignments) {
    CGControlUnit u;
    u.m_wDeviceCount = 3;
    u.m_anDeviceTypes[1] = DEVTYPE_BOILER;
    u.m_anDeviceTypes[2] = DEVTYPE_SWITCH;
    // 0xFF is no slot, and a device that is present must have one on each day, so all seven days
    // get the first boiler slot, 31.
    std::memset(u.m_aaWeek[1], 0xFF, 7);
    u.m_aaWeek[2][3] = 37;
    // Slot 3 is an hourly slot, which a switch cannot follow. It becomes 36, the first switch
    // slot, while the valid 37 the day before stays.
    u.m_aaWeek[2][4] = 3;
    u.m_aaOverlaySlots[0][0] = 35;  // a room cannot use a boiler slot
    u.m_aaPhoneSlots[2][2] = 0;     // none stays none
    u.m_awGroupIds[10] = 4;
    for (UINT i = 0; i < u.m_nBlockCount; ++i) u.m_aBlocks[i].wFlags &= ~BLOCK_WRITE;
    u.ValidateAssignments();
    for (int d = 0; d < 7; ++d) EXPECT_EQ(u.m_aaWeek[1][d], 31) << d;
    EXPECT_TRUE(FlagsAt(u, 0x908 + 7) & BLOCK_WRITE);
    EXPECT_EQ(u.m_aaWeek[2][3], 37);
    EXPECT_EQ(u.m_aaWeek[2][4], 36);
    EXPECT_FALSE(FlagsAt(u, 0x908) & BLOCK_WRITE);  // room row was valid
    EXPECT_EQ(u.m_aaOverlaySlots[0][0], 1);
    EXPECT_TRUE(FlagsAt(u, 0xA1A) & BLOCK_WRITE);
    EXPECT_EQ(u.m_aaPhoneSlots[2][2], 0);
    // absent devices
    for (int d = 0; d < 7; ++d) EXPECT_EQ(u.m_aaWeek[10][d], 0xFF);
    EXPECT_EQ(u.m_awGroupIds[10], 0);
    // Entries of absent devices are set to 0xFF in the levels as in the week.
    EXPECT_EQ(u.m_aaOverlaySlots[3][27], 0xFF);
    EXPECT_EQ(u.m_aaPhoneSlots[0][3], 0xFF);
    // Resetting the row of an absent device is tidying on this side alone, so nothing is queued
    // for the unit.
    EXPECT_FALSE(FlagsAt(u, 0x908 + 70) & BLOCK_WRITE);
}

TEST_F(GEvaluation, EachDeviceTypesRangeEndsAreKeptAndTheFirstSlotPastThemCorrected) {
    const struct {
        BYTE type;
        BYTE first, last;  // 1-based slots of the device type
    } ranges[] = {{DEVTYPE_ROOM, 1, 30}, {DEVTYPE_BOILER, 31, 35}, {DEVTYPE_SWITCH, 36, 40}};
    // Week row of device 0, overlay rows (0xA1A + 28L), telephone rows (0xA8E + 28L).
    auto rowMarked = [](CGControlUnit& u) {
        // Looks at the one week row and all eight level rows, so a needless correction anywhere
        // among them is caught.
        bool any = FlagsAt(u, 0x908) & BLOCK_WRITE;
        for (int l = 0; l < 4; ++l) any = any || (FlagsAt(u, 0xA1A + 28 * l) & BLOCK_WRITE);
        for (int l = 0; l < 4; ++l) any = any || (FlagsAt(u, 0xA8E + 28 * l) & BLOCK_WRITE);
        return any;
    };
    for (const auto& r : ranges) {
        SCOPED_TRACE(testing::Message() << "device type " << int(r.type));
        CGControlUnit u;
        u.m_wDeviceCount = 1;
        u.m_anDeviceTypes[0] = r.type;
        // Both ends of the range are spread over the week, so the comparison afterwards shows at
        // once if either was taken for invalid.
        const BYTE ends[7] = {r.first, r.last, r.last, r.first, r.last, r.first, r.last};
        std::memcpy(u.m_aaWeek[0], ends, 7);
        u.m_aaOverlaySlots[0][0] = r.first;
        u.m_aaOverlaySlots[3][0] = r.last;
        u.m_aaPhoneSlots[1][0] = r.last;
        u.m_aaPhoneSlots[2][0] = r.first;
        for (UINT i = 0; i < u.m_nBlockCount; ++i) u.m_aBlocks[i].wFlags &= ~BLOCK_WRITE;
        u.ValidateAssignments();
        EXPECT_EQ(std::memcmp(u.m_aaWeek[0], ends, 7), 0);
        EXPECT_EQ(u.m_aaOverlaySlots[0][0], r.first);
        EXPECT_EQ(u.m_aaOverlaySlots[3][0], r.last);
        EXPECT_EQ(u.m_aaPhoneSlots[1][0], r.last);
        EXPECT_EQ(u.m_aaPhoneSlots[2][0], r.first);
        EXPECT_FALSE(rowMarked(u));

        // One past either end; below slot 1 a level entry means "none".
        const BYTE below = static_cast<BYTE>(r.first - 1), above = static_cast<BYTE>(r.last + 1);
        // For a room one below the first slot is 0, which a level accepts as none and would leave
        // alone, so 31 is used there. The week has no such meaning for 0, and its entry is
        // corrected.
        const BYTE levelBelow = below ? below : above;
        u.m_aaWeek[0][2] = below;
        u.m_aaWeek[0][5] = above;
        u.m_aaOverlaySlots[1][0] = levelBelow;
        u.m_aaPhoneSlots[3][0] = above;
        u.ValidateAssignments();
        // An entry past either end becomes the first slot of the range, not the nearest valid one:
        // a room's 31 turns into 1, not 30.
        EXPECT_EQ(u.m_aaWeek[0][2], r.first);
        EXPECT_EQ(u.m_aaWeek[0][5], r.first);
        EXPECT_EQ(u.m_aaWeek[0][1], r.last);
        EXPECT_TRUE(FlagsAt(u, 0x908) & BLOCK_WRITE);
        EXPECT_EQ(u.m_aaOverlaySlots[1][0], r.first);
        EXPECT_TRUE(FlagsAt(u, 0xA1A + 28) & BLOCK_WRITE);
        // Marks are kept per row: level 1 was corrected and is written, while level 0 keeps its
        // valid entry and stays unmarked.
        EXPECT_FALSE(FlagsAt(u, 0xA1A) & BLOCK_WRITE);
        EXPECT_EQ(u.m_aaPhoneSlots[3][0], r.first);
        EXPECT_TRUE(FlagsAt(u, 0xA8E + 3 * 28) & BLOCK_WRITE);
        EXPECT_FALSE(FlagsAt(u, 0xA8E + 28) & BLOCK_WRITE);
    }
}

TEST_F(GEvaluation, SlotChoiceReachesBothEndsOfEachProgramTypesRange) {
    const struct {
        int type;
        int first, last;  // 0-based
    } ranges[] = {{PROGTYPE_HOURS, 0, 19}, {PROGTYPE_PERIODS, 20, 29}, {PROGTYPE_BOILER, 30, 34},
                  {PROGTYPE_SWITCH, 35, 39}};
    BYTE data[24];
    std::memset(data, 40, sizeof data);
    for (const auto& r : ranges) {
        SCOPED_TRACE(testing::Message() << "program type " << r.type);
        CGControlUnit u;
        // Filling all slots with known ids means that a new id has nowhere to go until a slot is
        // freed on purpose.
        for (int s = 0; s < 40; ++s) u.m_awSlotIds[s] = static_cast<WORD>(100 + s);
        // Ids of the neighbouring ranges are not taken.
        if (r.first > 0) EXPECT_EQ(u.StoreProgram(static_cast<WORD>(100 + r.first - 1), r.type, data), -1);
        // The id exists, but in the slot next to the range. It must not be found there, and since
        // the range is full the result is -1.
        if (r.last < 39) EXPECT_EQ(u.StoreProgram(static_cast<WORD>(100 + r.last + 1), r.type, data), -1);
        EXPECT_EQ(u.StoreProgram(static_cast<WORD>(100 + r.last), r.type, data), r.last);
        EXPECT_EQ(u.StoreProgram(static_cast<WORD>(100 + r.first), r.type, data), r.first);
        // The only free slot of the range is its last one; free slots just
        // outside it are not used.
        if (r.first > 0) u.m_awSlotIds[r.first - 1] = 0xFFFF;
        if (r.last < 39) u.m_awSlotIds[r.last + 1] = 0xFFFF;
        // Free slots now lie on either side of the range where there are neighbours, and still
        // none is taken.
        EXPECT_EQ(u.StoreProgram(7, r.type, data), -1);
        u.m_awSlotIds[r.last] = 0xFFFF;
        // With just the last slot of the range free, a search that stopped one short would return
        // -1 here.
        EXPECT_EQ(u.StoreProgram(7, r.type, data), r.last);
        EXPECT_EQ(u.m_awSlotIds[r.last], 7);
    }
}

TEST_F(GEvaluation, LevelStates) {
    CGControlUnit u;
    u.m_wDeviceCount = 4;
    EXPECT_EQ(u.GetOverlayState(0), LEVELSTATE_NONE);
    u.m_aaOverlaySlots[1][0] = 4;
    u.m_nOverlayFlags = En(1);
    // An entry matters only to its own device: device 0 sees the enabled level, device 1 has no
    // slot in it.
    EXPECT_EQ(u.GetOverlayState(0), LEVELSTATE_ENABLED);
    EXPECT_EQ(u.GetOverlayState(1), LEVELSTATE_NONE);
    u.m_aaOverlaySlots[0][0] = 6;
    // Running outranks enabled even when the enabled level is the higher one.
    u.m_nOverlayFlags = En(1) | En(0) | Running(0);
    EXPECT_EQ(u.GetOverlayState(0), LEVELSTATE_RUNNING);
    WORD slot = 0;
    // The return value is the level counted from 1, so running level 0 gives 1 and 0 is left to
    // mean none. The slot then comes back as 0xFFFF.
    EXPECT_EQ(u.GetOverlayProgram(0, &slot), 1);
    EXPECT_EQ(slot, 6);
    EXPECT_EQ(u.GetOverlayProgram(1, &slot), 0);
    EXPECT_EQ(slot, 0xFFFF);
    EXPECT_EQ(u.GetOverlayState(4), LEVELSTATE_NONE);

    u.m_aaPhoneSlots[3][2] = 8;
    u.m_nPhoneFlags = En(3) | Running(3);
    EXPECT_EQ(u.GetTelephoneState(2), LEVELSTATE_RUNNING);
    EXPECT_EQ(u.GetTelephoneProgram(2, &slot), 4);
    EXPECT_EQ(slot, 8);

    WORD day = 0;
    EXPECT_EQ(u.GetExchangeState(), LEVELSTATE_NONE);
    EXPECT_EQ(u.GetExchangeDay(&day), 0);
    EXPECT_EQ(day, 0xFFFF);
    u.m_nExchangeFlags = En(2);
    EXPECT_EQ(u.GetExchangeState(), LEVELSTATE_ENABLED);
    u.m_aExchange[2].weekday = 3;
    u.m_nExchangeFlags = En(2) | Running(2);
    EXPECT_EQ(u.GetExchangeState(), LEVELSTATE_RUNNING);
    // The two threes differ in meaning: level 2 is returned as 2 + 1, while the day is the weekday
    // stored in that level.
    EXPECT_EQ(u.GetExchangeDay(&day), 3);
    EXPECT_EQ(day, 3);
}

// ---- Level upkeep ------------------------------------------------------------------

TEST_F(GEvaluation, OverlayUpkeep) {
    // now: 2025-03-07 14:05:09
    const struct {
        const char* what;
        GLEVELTIME start, end;
        BYTE before, after;
    } cases[] = {
        {"inside the window", {14, 0, 7, 3, 29}, {16, 0, 7, 3, 29}, En(2), En(2) | Running(2)},
        {"before the start", {14, 6, 7, 3, 29}, {16, 0, 7, 3, 29}, En(2) | Running(2), En(2)},
        {"ended an hour ago", {10, 0, 7, 3, 29}, {13, 5, 7, 3, 29}, En(2) | Running(2), Running(2)},
        {"end minute still inside", {10, 0, 7, 3, 29}, {14, 6, 7, 3, 29}, En(2), En(2) | Running(2)},
        {"across the year end", {0, 0, 31, 12, 28}, {0, 0, 1, 1, 30}, En(2), En(2) | Running(2)},
        {"impossible date left alone", {0, 0, 31, 2, 29}, {0, 0, 1, 1, 30}, En(2), En(2)},
        {"disabled level untouched", {14, 0, 7, 3, 29}, {16, 0, 7, 3, 29}, Running(2), Running(2)},
    };
    for (const auto& c : cases) {
        CGControlUnit u;
        // Upkeep acts only while the unit is not answering, so the state bit has to be set before
        // the call.
        u.m_wCommandMask = UNITSTATE_NOTANSWERING;
        u.SetSectionChanged(kAllClients, NETSECT_STATUS, FALSE, TRUE);
        u.m_aOverlayStart[2] = c.start;
        u.m_aOverlayEnd[2] = c.end;
        u.m_nOverlayFlags = c.before;
        EXPECT_EQ(u.UpdateOverlayState(), c.before != c.after) << c.what;
        EXPECT_EQ(u.m_nOverlayFlags, c.after) << c.what;
        // Clients are told only when a flag really changed.
        EXPECT_EQ(u.GetClientMask(1), c.before != c.after ? 1u << NETSECT_OVERLAY : 0u) << c.what;
        // The new state is not queued for writing to the unit.
        EXPECT_FALSE(u.HasPendingWrite()) << c.what;

        // while the unit answers it runs its levels itself
        u.m_wCommandMask = 0;
        // The flags are put back first, because the call above may have changed them and the
        // second half must start from the same state.
        u.m_nOverlayFlags = c.before;
        EXPECT_FALSE(u.UpdateOverlayState()) << c.what;
        EXPECT_EQ(u.m_nOverlayFlags, c.before) << c.what;
    }
}

TEST_F(GEvaluation, ExchangeUpkeep) {
    // The level holds day, month, year byte and weekday. It runs from just after midnight through
    // 23:59:59 of its day, and once the day is over both bits are cleared, even across a year end.
    const struct {
        const char* what;
        SYSTEMTIME now;
        GEXCHANGELEVEL level;
        BYTE after;
    } cases[] = {
        {"today", MakeSystemTime(2025, 3, 7, 14, 5), {7, 3, 29, 0}, En(0) | Running(0)},
        {"tomorrow", MakeSystemTime(2025, 3, 7, 14, 5), {8, 3, 29, 0}, En(0)},
        {"yesterday", MakeSystemTime(2025, 3, 7, 14, 5), {6, 3, 29, 0}, 0},
        {"last second of the day", MakeSystemTime(2025, 3, 7, 23, 59, 59), {7, 3, 29, 0}, En(0) | Running(0)},
        {"first second is not inside", MakeSystemTime(2025, 3, 7, 0, 0, 0), {7, 3, 29, 0}, En(0)},
        {"new year's eve, seen on new year", MakeSystemTime(2025, 1, 1, 0, 0, 30), {31, 12, 28, 0}, 0},
    };
    for (const auto& c : cases) {
        // The clock is moved before the unit is made, so everything the unit reads from it belongs
        // to the case's moment.
        clock.Set(c.now);
        CGControlUnit u;
        u.m_wCommandMask = UNITSTATE_NOTANSWERING;
        u.m_aExchange[0] = c.level;
        u.m_nExchangeFlags = En(0);
        EXPECT_EQ(u.UpdateExchangeState(), c.after != En(0)) << c.what;
        EXPECT_EQ(u.m_nExchangeFlags, c.after) << c.what;
    }
}

TEST_F(GEvaluation, TelephoneUpkeep) {
    // Start times are kept as FILETIME values, so the calendar times of the cases are converted
    // first.
    auto at = [](const SYSTEMTIME& t) {
        FILETIME ft;
        platform::SystemTimeToFileTime(t, &ft);
        return ft;
    };
    CGControlUnit u;
    u.m_wCommandMask = UNITSTATE_NOTANSWERING;
    u.m_nPhoneFlags = En(0) | En(1) | En(2);
    u.m_aPhoneStart[0] = FILETIME{};                              // never started: left alone
    u.m_aPhoneStart[1] = at(MakeSystemTime(2025, 3, 7, 13, 35));  // 1 hour from 13:35: running
    u.m_aPhoneStart[2] = at(MakeSystemTime(2025, 3, 7, 12, 0));   // ended at 13:00
    u.m_aPhoneStart[3] = at(MakeSystemTime(2025, 3, 7, 16, 0));   // later, but disabled
    u.m_anPhoneHours[2] = 1;
    EXPECT_TRUE(u.UpdateTelephoneState());
    // Level 0 keeps its enabled bit but does not run, since its start time is zero. Level 1 lasts
    // until 14:35 with the default of one hour, so it runs. Level 2 ended at 13:00 and loses its
    // bit.
    EXPECT_EQ(u.m_nPhoneFlags, En(0) | En(1) | Running(1));
    // An ended level also has its start time zeroed, while the disabled level 3 keeps its own.
    EXPECT_EQ(platform::ToU64(u.m_aPhoneStart[2]), 0u);
    EXPECT_NE(platform::ToU64(u.m_aPhoneStart[3]), 0u);
    // A second pass at the same time finds nothing to change, so repeated upkeep does not report
    // changes again and again.
    EXPECT_FALSE(u.UpdateTelephoneState());

    // a start in the future also runs: the upkeep only checks the end
    CGControlUnit v;
    v.m_wCommandMask = UNITSTATE_NOTANSWERING;
    v.m_nPhoneFlags = En(3);
    v.m_aPhoneStart[3] = at(MakeSystemTime(2025, 3, 7, 20, 0));
    EXPECT_TRUE(v.UpdateTelephoneState());
    EXPECT_EQ(v.m_nPhoneFlags, En(3) | Running(3));
}
