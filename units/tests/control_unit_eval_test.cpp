// Evaluation of an older-family unit: the program in force, overlay levels,
// slot choice and upkeep, on the clock seam.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "units/control_unit.h"
#include "units/tests/control_unit_fixture.h"

using platform::MakeSystemTime;
using older_test::UnitTest;

namespace {

// Sets level l of a unit: active, window from..to, rooms and slots.
void SetLevel(CControlUnit& u, int l, const SYSTEMTIME& from, const SYSTEMTIME& to, std::vector<BYTE> rooms,
              std::vector<BYTE> slots) {
    u.m_aOverlayStart[l] = {static_cast<BYTE>(from.wHour), static_cast<BYTE>(from.wMinute),
                            static_cast<BYTE>(from.wDay), static_cast<BYTE>(from.wMonth), from.wYear};
    u.m_aOverlayEnd[l] = {static_cast<BYTE>(to.wHour), static_cast<BYTE>(to.wMinute), static_cast<BYTE>(to.wDay),
                          static_cast<BYTE>(to.wMonth), to.wYear};
    u.m_abOverlayActive[l] = 1;
    rooms.resize(5, 0);
    slots.resize(5, 0);
    std::memcpy(u.m_abOverlayRooms[l], rooms.data(), 5);
    std::memcpy(u.m_abOverlaySlots[l], slots.data(), 5);
}

std::vector<BYTE> Hours(BYTE first, BYTE step) {
    std::vector<BYTE> v(24);
    for (int h = 0; h < 24; ++h) v[h] = static_cast<BYTE>(first + step * h);
    return v;
}

}  // namespace

TEST_F(UnitTest, WeekEntryOfTodayApplies) {
    CControlUnit u;
    for (int d = 0; d < 7; ++d) u.m_abWeek[4][d] = static_cast<BYTE>(d + 1);
    std::memcpy(u.m_abPrograms[6], Hours(5, 1).data(), 24);
    const struct {
        SYSTEMTIME now;
        WORD slot;
    } cases[] = {
        {MakeSystemTime(2026, 12, 14, 8, 0), 1},   // Monday
        {MakeSystemTime(2026, 12, 16, 10, 30), 3},  // Wednesday
        {MakeSystemTime(2026, 12, 20, 23, 59), 7},  // Sunday: index 6
    };
    for (const auto& c : cases) {
        clock.Set(c.now);
        EXPECT_EQ(u.GetActiveProgram(4, FALSE), c.slot);
    }
    EXPECT_EQ(u.GetRequiredTemperature(4), 5 + 23);  // slot 7 at 23:59
    EXPECT_EQ(u.GetActiveProgram(4, TRUE), 0xFFFF);  // slot 7 is free
    EXPECT_EQ(u.GetOverlayState(4), LEVELSTATE_NONE);
    // Rooms beyond the room count have nothing in force.
    u.m_wRoomCount = 4;
    EXPECT_EQ(u.GetActiveProgram(4, FALSE), 0xFFFF);
    EXPECT_EQ(u.GetRequiredTemperature(4), 0);
    EXPECT_EQ(u.GetDayProgram(4, 0), 0);
}

TEST_F(UnitTest, HigherLevelOutsideItsWindowIsPassedOver) {
    CControlUnit u;
    std::memcpy(u.m_abPrograms[4], Hours(10, 0).data(), 24);
    std::memcpy(u.m_abPrograms[8], Hours(30, 0).data(), 24);
    // Level 1 for all rooms on slot 5 around now; level 3 lists room 3 on
    // slot 9, but its window is over.
    SetLevel(u, 0, MakeSystemTime(2026, 12, 16, 10, 0), MakeSystemTime(2026, 12, 16, 11, 0), {0}, {5});
    SetLevel(u, 2, MakeSystemTime(2026, 12, 15, 8, 0), MakeSystemTime(2026, 12, 15, 9, 0), {3}, {9});
    WORD slot = 0;
    EXPECT_EQ(u.GetOverlayProgram(2, &slot), 1);
    EXPECT_EQ(slot, 5);
    EXPECT_EQ(u.GetActiveProgram(2, FALSE), 5);
    EXPECT_EQ(u.GetRequiredTemperature(2), 10);
    EXPECT_EQ(u.GetOverlayState(2), LEVELSTATE_RUNNING);
    // Once level 1 is off too, the week is back; level 3 still waits.
    u.m_abOverlayActive[0] = 0;
    EXPECT_EQ(u.GetOverlayProgram(2, &slot), 0);
    EXPECT_EQ(slot, 0xFFFF);
    EXPECT_EQ(u.GetActiveProgram(2, FALSE), 30);
    EXPECT_EQ(u.GetOverlayState(2), LEVELSTATE_ENABLED);
    EXPECT_EQ(u.GetOverlayState(3), LEVELSTATE_NONE);
}

TEST_F(UnitTest, LevelEntriesPairRoomsWithSlots) {
    CControlUnit u;
    SetLevel(u, 1, MakeSystemTime(2026, 12, 16, 0, 0), MakeSystemTime(2026, 12, 17, 0, 0), {3, 0, 7, 0, 0},
             {4, 8, 6, 2, 2});
    WORD slot = 0;
    EXPECT_EQ(u.GetOverlayProgram(2, &slot), 2);
    EXPECT_EQ(slot, 4);
    EXPECT_EQ(u.GetOverlayProgram(6, &slot), 2);
    EXPECT_EQ(slot, 6);
    EXPECT_EQ(u.GetOverlayProgram(1, &slot), 0);
    u.ReleaseUnusedPrograms();
    EXPECT_EQ(u.m_awSlotIds[3], 0);  // in use, taken as an own program
    EXPECT_EQ(u.m_awSlotIds[5], 0);
    EXPECT_EQ(u.m_awSlotIds[7], 0xFFFF);
    EXPECT_EQ(u.m_awSlotIds[1], 0xFFFF);
    EXPECT_TRUE(FlagsAt(u, 0x300 + 3 * 24) & BLOCK_WRITE);
    EXPECT_FALSE(FlagsAt(u, 0x300 + 7 * 24) & BLOCK_WRITE);
    // An inactive level keeps its slots too; a level for all rooms only its first.
    u.m_abOverlayActive[1] = 0;
    SetLevel(u, 3, MakeSystemTime(2026, 12, 16, 0, 0), MakeSystemTime(2026, 12, 17, 0, 0), {0, 5}, {12, 13});
    u.m_abOverlayActive[3] = 0;
    u.ReleaseUnusedPrograms();
    EXPECT_EQ(u.m_awSlotIds[3], 0);
    EXPECT_EQ(u.m_awSlotIds[11], 0);
    EXPECT_EQ(u.m_awSlotIds[12], 0xFFFF);
}

TEST_F(UnitTest, LevelEndsAfterItsEndMinute) {
    host.clients = 1;
    CControlUnit u;
    SetLevel(u, 2, MakeSystemTime(2026, 12, 16, 10, 0), MakeSystemTime(2026, 12, 16, 10, 45), {0}, {5});
    clock.Set(MakeSystemTime(2026, 12, 16, 9, 59, 59));
    EXPECT_EQ(u.GetOverlayState(0), LEVELSTATE_ENABLED);
    clock.Set(MakeSystemTime(2026, 12, 16, 10, 0, 0));
    EXPECT_EQ(u.GetOverlayState(0), LEVELSTATE_RUNNING);
    clock.Set(MakeSystemTime(2026, 12, 16, 10, 45, 0));
    EXPECT_EQ(u.GetActiveProgram(0, FALSE), 5);
    EXPECT_FALSE(u.ExpireOverlays());
    EXPECT_EQ(u.m_abOverlayActive[2], 1);

    // Drain the client's mask to see what expiry marks.
    for (;;) {
        CByteStream s;
        CMemoryFile f(&s);
        CArchive ar(&f, CArchive::store);
        if (!u.WriteNetSection(0, ar)) break;
    }
    clock.AdvanceMs(1000);
    EXPECT_EQ(u.GetActiveProgram(0, FALSE), 30);
    EXPECT_TRUE(u.ExpireOverlays());
    EXPECT_EQ(u.m_abOverlayActive[2], 0);
    EXPECT_FALSE(u.HasPendingWrite());
    CByteStream s;
    CMemoryFile f(&s);
    CArchive ar(&f, CArchive::store);
    ASSERT_TRUE(u.WriteNetSection(0, ar));
    WORD section = 0;
    std::memcpy(&section, s.GetBuffer() + 2, 2);
    EXPECT_EQ(section, NETSECT_OVERLAY);
    EXPECT_FALSE(u.ExpireOverlays());
}

TEST_F(UnitTest, SlotChoiceForStoreAndAssign) {
    CControlUnit u;
    const std::vector<BYTE> p7 = Hours(15, 0);
    const std::vector<BYTE> p9 = Hours(8, 1);
    // Slots 3 and 12 free or held as the cases need.
    u.m_awSlotIds[11] = 7;
    u.m_abWeek[0][0] = 12;
    u.m_awSlotIds[2] = 0xFFFF;
    ASSERT_TRUE(u.AssignProgram(7, 1, 0x60, p7.data()));  // weekend
    EXPECT_EQ(u.m_abWeek[1][5], 12);
    EXPECT_EQ(u.m_abWeek[1][6], 12);
    EXPECT_EQ(u.m_abWeek[1][4], 30);
    EXPECT_TRUE(FlagsAt(u, 0x600 + 7) & BLOCK_WRITE);
    EXPECT_TRUE(FlagsAt(u, 0x400 + 24) & BLOCK_WRITE);  // slot 12: values changed
    EXPECT_EQ(u.GetDayProgram(1, 6), 7);
    EXPECT_EQ(u.GetDayProgram(1, 0), 0);  // slot 30, own program
    EXPECT_EQ(u.GetDayProgram(1, 7), 0);

    // An unknown id takes the first free slot.
    EXPECT_EQ(u.StoreProgram(9, p9.data()), 0);
    EXPECT_EQ(u.m_awSlotIds[0], 9);
    EXPECT_EQ(u.m_abPrograms[0][23], 31);
    // Storing the same values again marks nothing.
    u.ClearWriteRequest(0x300);
    EXPECT_EQ(u.StoreProgram(9, p9.data()), 0);
    EXPECT_FALSE(FlagsAt(u, 0x300) & BLOCK_WRITE);
    // A free slot named by the week reads as minus its number.
    u.m_awSlotIds[29] = 0xFFFF;
    EXPECT_EQ(u.GetDayProgram(1, 0), -30);

    // No free slot and no match: nothing is stored.
    for (int s = 0; s < 30; ++s) u.m_awSlotIds[s] = static_cast<WORD>(100 + s);
    EXPECT_EQ(u.StoreProgram(5, p9.data()), -1);
    EXPECT_FALSE(u.AssignProgram(5, 0, 0x1F, p9.data()));
    EXPECT_EQ(u.m_abWeek[0][1], 30);
    const struct {
        WORD room, mask;
        const BYTE* data;
    } refused[] = {{28, 0x1F, p9.data()}, {0, 0, p9.data()}, {0, 0x80, p9.data()}, {0, 0x1F, nullptr}};
    for (const auto& r : refused) EXPECT_FALSE(u.AssignProgram(100, r.room, r.mask, r.data));
    EXPECT_EQ(u.StoreProgram(100, nullptr), -1);
}

TEST_F(UnitTest, NormalizeAssignmentsRepairsTheWeek) {
    CControlUnit u;
    u.m_abCircuitRooms[3] = 6;
    u.m_wRoomCount = 27;
    u.m_abWeek[2][3] = 0xFF;
    u.m_awGroupIds[27] = 5;
    u.NormalizeAssignments();
    EXPECT_EQ(u.m_abWeek[2][3], 30);
    EXPECT_TRUE(FlagsAt(u, 0x600 + 14) & BLOCK_WRITE);
    EXPECT_FALSE(FlagsAt(u, 0x600 + 21) & BLOCK_WRITE);
    for (BYTE d : u.m_abWeek[27]) EXPECT_EQ(d, 0xFF);
    EXPECT_EQ(u.m_awGroupIds[27], 0);
    u.UpdateUnusedBlocks();
    EXPECT_TRUE(FlagsAt(u, 0x600 + 7 * 27) & BLOCK_UNUSED);
}

TEST_F(UnitTest, SlotsOutsideTheRangeAreNone) {
    CControlUnit u;
    const BYTE badSlots[] = {0, 31, 0xFF};
    for (BYTE bad : badSlots) {
        std::memset(u.m_abWeek[0], bad, 7);
        EXPECT_EQ(u.GetActiveProgram(0, FALSE), 0xFFFF) << int(bad);
        EXPECT_EQ(u.GetActiveProgram(0, TRUE), 0xFFFF) << int(bad);
        EXPECT_EQ(u.GetRequiredTemperature(0), 0) << int(bad);
        EXPECT_EQ(u.GetDayProgram(0, 2), 0) << int(bad);
    }
    // A level that names a slot out of range is in force with no slot.
    SetLevel(u, 0, MakeSystemTime(2026, 12, 16, 10, 0), MakeSystemTime(2026, 12, 16, 11, 0), {2, 3}, {200, 0});
    WORD slot = 0;
    EXPECT_EQ(u.GetOverlayProgram(1, &slot), 1);
    EXPECT_EQ(slot, 0xFFFF);
    EXPECT_EQ(u.GetActiveProgram(1, TRUE), 0xFFFF);
    EXPECT_EQ(u.GetRequiredTemperature(2), 0);
    // Slot upkeep ignores such entries.
    u.ReleaseUnusedPrograms();
    for (int s = 0; s < 29; ++s) EXPECT_EQ(u.m_awSlotIds[s], 0xFFFF) << s;
    EXPECT_EQ(u.m_awSlotIds[29], 0);  // other rooms still use slot 30
}

TEST_F(UnitTest, LevelsWithImpossibleDatesNeverRunOrExpire) {
    CControlUnit u;
    SetLevel(u, 0, MakeSystemTime(2026, 12, 16, 10, 0), MakeSystemTime(2026, 13, 16, 11, 0), {0}, {5});
    SetLevel(u, 1, MakeSystemTime(2026, 2, 30, 10, 0), MakeSystemTime(2026, 12, 16, 11, 0), {0}, {6});
    EXPECT_EQ(u.GetOverlayState(0), LEVELSTATE_ENABLED);
    EXPECT_EQ(u.GetActiveProgram(0, FALSE), 30);
    EXPECT_FALSE(u.ExpireOverlays());
    EXPECT_EQ(u.m_abOverlayActive[0], 1);
}

TEST_F(UnitTest, NewSlotOwnerReachesTheClientsEvenWithEqualValues) {
    host.clients = 1;
    CControlUnit u;
    for (;;) {
        CByteStream s;
        CMemoryFile f(&s);
        CArchive ar(&f, CArchive::store);
        if (!u.WriteNetSection(0, ar)) break;
    }
    ASSERT_EQ(u.GetClientMask(0), 0u);
    const std::vector<BYTE> same = Hours(20, 0);  // what the free slot holds
    EXPECT_EQ(u.StoreProgram(9, same.data()), 0);
    EXPECT_FALSE(u.HasPendingWrite());
    EXPECT_EQ(u.GetClientMask(0), 1u << NETSECT_PROGRAMS);
}

TEST_F(UnitTest, HigherOfTwoRunningLevelsGivesTheRoomItsProgram) {
    const SYSTEMTIME from = MakeSystemTime(2026, 12, 16, 10, 0);
    const SYSTEMTIME to = MakeSystemTime(2026, 12, 16, 11, 0);
    // The lower level takes every room, the higher lists room index 4 in
    // its third entry; both are in their window now.
    const struct {
        int lower, higher;
    } pairs[] = {{0, 1}, {0, 3}, {1, 2}, {2, 3}};
    for (const auto& p : pairs) {
        SCOPED_TRACE(testing::Message() << "levels " << p.lower + 1 << " and " << p.higher + 1);
        CControlUnit u;
        const BYTE lowSlot = static_cast<BYTE>(3 + p.lower);
        const BYTE highSlot = static_cast<BYTE>(20 + p.higher);
        std::memcpy(u.m_abPrograms[lowSlot - 1], Hours(12, 0).data(), 24);
        std::memcpy(u.m_abPrograms[highSlot - 1], Hours(24, 0).data(), 24);
        SetLevel(u, p.lower, from, to, {0}, {lowSlot});
        SetLevel(u, p.higher, from, to, {1, 9, 5}, {7, 7, highSlot});
        WORD slot = 0;
        EXPECT_EQ(u.GetOverlayProgram(4, &slot), p.higher + 1);
        EXPECT_EQ(slot, highSlot);
        EXPECT_EQ(u.GetActiveProgram(4, FALSE), highSlot);
        EXPECT_EQ(u.GetRequiredTemperature(4), 24);
        EXPECT_EQ(u.GetOverlayState(4), LEVELSTATE_RUNNING);
        // A room the higher level does not list keeps the lower level's.
        EXPECT_EQ(u.GetOverlayProgram(3, &slot), p.lower + 1);
        EXPECT_EQ(slot, lowSlot);
        EXPECT_EQ(u.GetRequiredTemperature(3), 12);
    }
}

TEST_F(UnitTest, FirstAndLastSlotAreInTheRange) {
    // The week keeps slots 1 and 30 as they are; only a day without a slot
    // is given slot 30.
    CControlUnit u;
    ClearRequests(u);
    const BYTE row[7] = {1, 30, 30, 1, 15, 30, 1};
    std::memcpy(u.m_abWeek[0], row, 7);
    std::memcpy(u.m_abWeek[1], row, 7);
    u.m_abWeek[1][4] = 0xFF;
    u.NormalizeAssignments();
    EXPECT_EQ(std::memcmp(u.m_abWeek[0], row, 7), 0);
    EXPECT_FALSE(FlagsAt(u, 0x600) & BLOCK_WRITE);
    EXPECT_EQ(u.m_abWeek[1][4], 30);
    EXPECT_TRUE(FlagsAt(u, 0x600 + 7) & BLOCK_WRITE);
    clock.Set(MakeSystemTime(2026, 12, 14, 9, 0));  // Monday: slot 1
    EXPECT_EQ(u.GetActiveProgram(0, FALSE), 1);
    clock.Set(MakeSystemTime(2026, 12, 15, 9, 0));  // Tuesday: slot 30
    EXPECT_EQ(u.GetActiveProgram(0, FALSE), 30);
    EXPECT_EQ(u.GetDayProgram(0, 1), 0);

    // The last slot is chosen by its id, and as the only free one.
    const std::vector<BYTE> p = Hours(17, 0);
    for (int s = 0; s < 30; ++s) u.m_awSlotIds[s] = static_cast<WORD>(100 + s);
    EXPECT_EQ(u.StoreProgram(129, p.data()), 29);
    u.m_awSlotIds[29] = 0xFFFF;
    EXPECT_EQ(u.StoreProgram(7, p.data()), 29);
    EXPECT_EQ(u.m_awSlotIds[29], 7);
    ASSERT_TRUE(u.AssignProgram(100, 2, 0x01, p.data()));
    EXPECT_EQ(u.m_abWeek[2][0], 1);

    // A level that names the last slot for one of its rooms keeps it in use.
    CControlUnit v;
    std::memset(v.m_abWeek, 1, sizeof v.m_abWeek);
    SetLevel(v, 3, MakeSystemTime(2026, 12, 16, 0, 0), MakeSystemTime(2026, 12, 17, 0, 0), {4, 6}, {2, 30});
    v.m_abOverlayActive[3] = 0;
    v.ReleaseUnusedPrograms();
    EXPECT_EQ(v.m_awSlotIds[0], 0);
    EXPECT_EQ(v.m_awSlotIds[1], 0);
    EXPECT_EQ(v.m_awSlotIds[29], 0);
    EXPECT_EQ(v.m_awSlotIds[2], 0xFFFF);
}
