/*
 * Checks a control unit as a table of memory blocks that is kept in step with clients and files.
 * Marking a block records a pending read or write in its flags and, unless done quietly, sets its
 * section's bit in the client masks. WriteNetSection takes one pending section from a mask and
 * sends it; ReadNetSection applies it on another unit and marks it for the clients other than the
 * sender. Serialize stores the unit in a layout that depends on the file version. Stored and
 * Loaded turn these calls into byte vectors and back, and host.client selects client behaviour.
 */
#include "units/g_control_unit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>

#include "g_test_support.h"

using namespace gtest_units;

namespace {

class GUnitModel : public GUnitTest {};

// Hands a stored section (unit address, then the section) to a unit as
// the network would; the unit's hint.
DWORD ReadSection(CGControlUnit& unit, WORD client, const std::vector<BYTE>& bytes) {
    DWORD hint = 0;
    Loaded(bytes, [&](CArchive& ar) {
        WORD address;
        // The address has to come off the archive first, because ReadNetSection begins at the
        // section number. Its value is not compared with the unit's own address here.
        ar >> address;
        hint = unit.ReadNetSection(client, ar);
    });
    return hint;
}

constexpr WORD D = BLOCK_DISPLAY;
// Shared by the three level flag bytes at 0xE22, 0xA10 and 0xA11. They start out waiting to be
// read, and BLOCK_EXPLICIT keeps MarkAllBlocks from touching them.
constexpr WORD LF = BLOCK_READ | BLOCK_DISPLAY | BLOCK_UNITSTATE | BLOCK_EXPLICIT;

}  // namespace

TEST_F(GUnitModel, BlockMapLayout) {
    CGControlUnit u;
    ASSERT_EQ(u.m_nBlockCount, 100u);
    // One expected table entry. The count is in items, not bytes, and data must be the very member
    // the block reads from and writes to.
    struct Row {
        int index;
        WORD address;
        WORD count;
        WORD flags;
        int section;
        BYTE kind;
        const void* data;
    };
    // Rows are picked at the ends of each run, so a wrong stride shows. The week holds 7 bytes a
    // device, so device 27 is block 40 + 27 at 0x908 + 7 x 27. Each overlay level takes three
    // blocks (start, end, slots), so level 3 begins at block 73 + 9 = 82.
    const Row rows[] = {
        {0, 0x500, 24, D, 3, 2, u.m_aaPrograms[0]},
        {19, 0x500 + 24 * 19, 24, D, 3, 2, u.m_aaPrograms[19]},
        {20, 0x6E0, 24, D, 3, 2, u.m_aaPrograms[20]},
        {29, 0x6E0 + 24 * 9, 24, D, 3, 2, u.m_aaPrograms[29]},
        {30, 0x7D0, 24, D, 3, 2, u.m_aaPrograms[30]},
        {35, 0x848, 24, D, 3, 2, u.m_aaPrograms[35]},
        {39, 0x848 + 24 * 4, 24, D, 3, 2, u.m_aaPrograms[39]},
        {40, 0x908, 7, D | BLOCK_RESLOTS, 4, 2, u.m_aaWeek[0]},
        {67, 0x908 + 7 * 27, 7, D | BLOCK_RESLOTS, 4, 2, u.m_aaWeek[27]},
        {68, 0xE12, 4, D, 5, 2, &u.m_aExchange[0]},
        {71, 0xE1E, 4, D, 5, 2, &u.m_aExchange[3]},
        {72, 0xE22, 1, LF, 5, 2, &u.m_nExchangeFlags},
        {73, 0x9E8, 5, D, 6, 2, &u.m_aOverlayStart[0]},
        {74, 0x9ED, 5, D, 6, 2, &u.m_aOverlayEnd[0]},
        {75, 0xA1A, 28, D | BLOCK_RESLOTS, 6, 2, u.m_aaOverlaySlots[0]},
        {82, 0x9E8 + 30, 5, D, 6, 2, &u.m_aOverlayStart[3]},
        {84, 0xA1A + 84, 28, D | BLOCK_RESLOTS, 6, 2, u.m_aaOverlaySlots[3]},
        {85, 0xA10, 1, LF, 6, 2, &u.m_nOverlayFlags},
        {86, 0xA8A, 1, D | BLOCK_EXPLICIT, 7, 2, &u.m_anPhoneHours[0]},
        {87, 0xA8E, 28, D | BLOCK_RESLOTS, 7, 2, u.m_aaPhoneSlots[0]},
        {92, 0xA8D, 1, D | BLOCK_EXPLICIT, 7, 2, &u.m_anPhoneHours[3]},
        {93, 0xA8E + 84, 28, D | BLOCK_RESLOTS, 7, 2, u.m_aaPhoneSlots[3]},
        {94, 0xA11, 1, LF, 7, 2, &u.m_nPhoneFlags},
        {95, 0x148, 28, BLOCK_EXPLICIT, 2, 2, u.m_anRegulation},
        {96, 0x3C8, 28, BLOCK_READ | D | BLOCK_NOWRITE, 2, 5, u.m_awConsumption},
        {97, 0x1FF, 1, BLOCK_EXPLICIT, 8, 2, &u.m_nResetRequest},
        {98, 0xB0A, 1, BLOCK_READ | BLOCK_NOWRITE, 9, 2, &u.m_nDeviceLimit},
        {99, 0xB0B, 1, BLOCK_READ | BLOCK_NOWRITE, 9, 2, &u.m_nFeatureBits},
    };
    for (const Row& r : rows) {
        const auto& b = u.m_aBlocks[r.index];
        EXPECT_EQ(b.wAddress, r.address) << r.index;
        EXPECT_EQ(b.wCount, r.count) << r.index;
        EXPECT_EQ(b.wFlags, r.flags) << r.index;
        EXPECT_EQ(b.nSection, r.section) << r.index;
        EXPECT_EQ(b.nKind, r.kind) << r.index;
        EXPECT_EQ(b.pData, r.data) << r.index;
        // An address must lead back to the same table entry, not just to one with equal contents.
        EXPECT_EQ(u.FindBlockByAddress(r.address), &b) << r.index;
    }
    // This block's 28 items are words, hence 56 bytes.
    EXPECT_EQ(u.m_aBlocks[96].ByteSize(), 56u);
    // FindBlockByAddress can give one clear answer only if no two blocks start at the same
    // address; a duplicate would make the set smaller than 100.
    std::set<WORD> addresses;
    for (UINT i = 0; i < u.m_nBlockCount; ++i) addresses.insert(u.m_aBlocks[i].wAddress);
    EXPECT_EQ(addresses.size(), 100u);
}

TEST_F(GUnitModel, NewUnit) {
    auto u = std::make_unique<CGControlUnit>();
    // Read after construction, so the count includes this unit, which also takes it as its address
    // and puts it in its names.
    const int n = CGControlUnit::GetLivingCount();
    EXPECT_EQ(u->m_wAddress, n);
    EXPECT_EQ(u->m_strName, "Řídicí jednotka " + std::to_string(n));
    char expect[64];
    std::snprintf(expect, sizeof expect, "Místnost %d/05", n);
    EXPECT_EQ(u->m_astrDeviceNames[4], expect);
    EXPECT_EQ(u->m_wDeviceCount, 28);
    EXPECT_EQ(u->m_awActualValues[0], 50);
    EXPECT_EQ(u->m_awRegulationArchived[27], 0xFFFF);
    // The default week uses slot 20, which is index 19 here, so that one is in use with id 0.
    // 0xFFFF marks a free slot.
    for (int s = 0; s < 40; ++s) EXPECT_EQ(u->m_awSlotIds[s], s == 19 ? 0 : 0xFFFF) << s;
    EXPECT_EQ(u->m_aaPrograms[0][5], 20);
    // Periods store tenths of a degree less 50, so 150 means 20.0 degrees, the same as the hourly
    // default of 20.
    EXPECT_EQ(u->m_aaPrograms[20][0], 150);
    // Segments are triples of value, end hour and end minute, so index 3 is the value of the
    // second segment.
    EXPECT_EQ(u->m_aaPrograms[30][3], 50);
    EXPECT_EQ(u->m_aaPrograms[39][0], 'Z');
    EXPECT_EQ(u->m_aaPrograms[39][1], 24);
    EXPECT_EQ(u->m_aaWeek[13][6], 20);
    EXPECT_EQ(u->m_anPhoneHours[2], 1);
    EXPECT_EQ(u->m_dwChangeMode, 2u);
    // 14:05: the five-minute record of minute 5
    WORD addr, count;
    u->GetReadRequest(&addr, &count);
    // Minute 5 falls in record 5 / 5 = 1, and records are 60 apart, hence the offset of 60 from
    // the base.
    EXPECT_EQ(addr, 2882 + 60);
    EXPECT_EQ(count, 60);
    EXPECT_TRUE(u->HasPendingRead());
    EXPECT_FALSE(u->HasPendingWrite());
    EXPECT_EQ(u->GetClientCount(), 2);
    EXPECT_EQ(u->GetClientMask(0), kClientStatusBit);
    u.reset();
    EXPECT_EQ(CGControlUnit::GetLivingCount(), n - 1);
}

TEST_F(GUnitModel, MarkingBlocks) {
    CGControlUnit u;
    // A new unit starts with the status bit set for its clients. Clearing it leaves the masks
    // showing just what the marking below adds.
    u.SetSectionChanged(kAllClients, NETSECT_STATUS, FALSE, TRUE);
    // The pointer must be the start of a block. One into the middle of the week row of device 3 is
    // refused and changes no flags.
    EXPECT_FALSE(u.MarkBlock(&u.m_aaWeek[3][2], BLOCK_WRITE, TRUE, FALSE));
    EXPECT_EQ(FlagsAt(u, 0x908 + 21), D | BLOCK_RESLOTS);
    EXPECT_TRUE(u.MarkBlock(u.m_aaWeek[3], BLOCK_WRITE, TRUE, FALSE));
    EXPECT_EQ(FlagsAt(u, 0x908 + 21), D | BLOCK_RESLOTS | BLOCK_WRITE);
    // A mark that is not quiet tells both clients about the section the block belongs to.
    EXPECT_EQ(u.GetClientMask(0), 1u << NETSECT_WEEK);
    EXPECT_EQ(u.GetClientMask(1), 1u << NETSECT_WEEK);
    EXPECT_TRUE(u.MarkBlockByAddress(0x908 + 21, BLOCK_WRITE, FALSE, FALSE));
    EXPECT_EQ(FlagsAt(u, 0x908 + 21), D | BLOCK_RESLOTS);
    u.SetSectionChanged(kAllClients, NETSECT_WEEK, FALSE, TRUE);
    // The last argument suppresses the client notice: the flag is set but the masks stay empty.
    EXPECT_TRUE(u.MarkBlockByAddress(0x500, BLOCK_WRITE, TRUE, TRUE));  // quiet
    EXPECT_EQ(u.GetClientMask(0), 0u);
    EXPECT_FALSE(u.MarkBlockByAddress(0x501, BLOCK_WRITE, TRUE, FALSE));
    EXPECT_TRUE(u.HasPendingWrite());
}

TEST_F(GUnitModel, MarkAllBlocksLeavesExplicitAndOwnBlocks) {
    CGControlUnit u;
    // Complete flag words are compared below, so a stray mark on a skipped block would show. The
    // read flags expected at 0xE22, 0x3C8 and 0xB0A were there from the start and are not the work
    // of this call.
    u.MarkAllBlocks(BLOCK_WRITE | BLOCK_READ);
    const struct {
        WORD address;
        WORD flags;
    } cases[] = {
        {0x148, BLOCK_EXPLICIT},
        {0x1FF, BLOCK_EXPLICIT},
        {0xA8A, D | BLOCK_EXPLICIT},
        {0xE22, LF},
        {0x3C8, BLOCK_READ | D | BLOCK_NOWRITE},
        {0xB0A, BLOCK_READ | BLOCK_NOWRITE},
        {0x500, D | BLOCK_WRITE | BLOCK_READ},
        {0x908, D | BLOCK_RESLOTS | BLOCK_WRITE | BLOCK_READ},
    };
    for (const auto& c : cases) EXPECT_EQ(FlagsAt(u, c.address), c.flags) << std::hex << c.address;
}

TEST_F(GUnitModel, CommandsAndRequests) {
    CGControlUnit u;
    u.SetSectionChanged(kAllClients, NETSECT_STATUS, FALSE, TRUE);
    EXPECT_TRUE(u.RequestCommand(UNITCMD_SYNCTIME));
    EXPECT_EQ(u.m_wCommandMask, UNITCMD_SYNCTIME);
    EXPECT_EQ(u.GetClientMask(1), 1u << NETSECT_COMMANDS);
    // The reset block is explicit and so is left out of bulk marking; this call has to set the
    // request byte and mark the block itself.
    EXPECT_TRUE(u.ResetConsumption());
    EXPECT_EQ(u.m_nResetRequest, 1);
    EXPECT_EQ(FlagsAt(u, 0x1FF), BLOCK_EXPLICIT | BLOCK_WRITE);
    EXPECT_TRUE(u.GetClientMask(0) & (1u << NETSECT_RESET));

    CGControlUnit v;
    // New units already wait to read their flag bytes. Without this the checks below could not
    // tell a fresh request from the initial one.
    for (UINT i = 0; i < v.m_nBlockCount; ++i) v.m_aBlocks[i].wFlags &= ~BLOCK_READ;
    // Level 0 enabled and running. Of the three flag bytes, the overlay one alone is then asked
    // for again.
    v.m_nOverlayFlags = 0x11;
    EXPECT_TRUE(v.RequestLevelFlagsRead());
    EXPECT_TRUE(FlagsAt(v, 0xA10) & BLOCK_READ);
    EXPECT_FALSE(FlagsAt(v, 0xE22) & BLOCK_READ);
    EXPECT_FALSE(FlagsAt(v, 0xA11) & BLOCK_READ);

    DWORD* p = nullptr;
    EXPECT_TRUE(u.GetArchiveTimePtr(4, &p));
    EXPECT_EQ(p, &u.m_adwLastArchiveTime[4]);
    EXPECT_EQ(*p, 0xFFFFFFFFu);
    // Index 4 is the last valid one. A refused index also sets the pointer to null, so the caller
    // does not keep the earlier address.
    EXPECT_FALSE(u.GetArchiveTimePtr(5, &p));
    EXPECT_EQ(p, nullptr);
    EXPECT_TRUE(u.IsValidRoom(27));
    EXPECT_FALSE(u.IsValidRoom(28));
}

TEST_F(GUnitModel, ClientMasks) {
    CGControlUnit u;
    u.SetClientCount(4);  // grows: fresh masks
    for (WORD c = 0; c < 4; ++c) EXPECT_EQ(u.GetClientMask(c), kClientStatusBit);
    u.SetSectionChanged(1, NETSECT_WEEK, TRUE, FALSE);
    // With the last argument TRUE the client given is the one left out, so client 0 gets this bit
    // and client 1 does not.
    u.SetSectionChanged(1, NETSECT_CAPS, TRUE, TRUE);
    u.SetSectionChanged(9, NETSECT_CAPS, TRUE, FALSE);  // out of range: nothing
    EXPECT_EQ(u.GetClientMask(1), kClientStatusBit | (1u << NETSECT_WEEK));
    EXPECT_EQ(u.GetClientMask(0), kClientStatusBit | (1u << NETSECT_CAPS));
    u.SetSectionChanged(0, NETSECT_STATUS, FALSE, FALSE);
    // Shrinking keeps what the remaining clients still have to receive and sets the status bit
    // again, even for client 0, where it was just cleared.
    u.SetClientCount(2);  // shrinks: masks kept, status bit added
    EXPECT_EQ(u.GetClientCount(), 2);
    EXPECT_EQ(u.GetClientMask(0), kClientStatusBit | (1u << NETSECT_CAPS));
    EXPECT_EQ(u.GetClientMask(2), 0u);

    host.client = true;
    // In client mode the masks start out empty, without the status bit a server would set.
    u.SetClientCount(3);
    EXPECT_EQ(u.GetClientMask(0), 0u);
    u.MarkClientStatusChanged(2);
    EXPECT_EQ(u.GetClientMask(2), kClientStatusBit);
}

// ---- Network sections ----------------------------------------------------------------

namespace {

// Gives the fields that travel over the network or into the file values unlike a new unit's,
// mostly varying by index, so that a field left out, swapped or shifted makes a comparison fail.
void FillDistinct(CGControlUnit& u) {
    u.m_strName = "Kotelna jih";
    u.m_wDeviceCount = 3;
    u.m_astrDeviceNames[0] = "Obývák";
    u.m_astrDeviceNames[1] = "Kotel";
    u.m_astrDeviceNames[2] = "Čerpadlo";
    for (int i = 0; i < 28; ++i) {
        u.m_awGroupIds[i] = static_cast<WORD>(100 + i);
        u.m_awActualValues[i] = static_cast<WORD>(200 + i);
        u.m_awConsumption[i] = static_cast<WORD>(3000 + i);
        u.m_anRegulation[i] = static_cast<BYTE>(i);
        u.m_awRequiredArchived[i] = static_cast<WORD>(210 + i);
        u.m_awAverageValues[i] = static_cast<WORD>(220 + i);
        u.m_awRegulationArchived[i] = static_cast<WORD>(i & 1);
        // The result stays within 1 to 30, which are valid slots for a room. For example device 27
        // on day 6 gives 1 + 33 % 30 = 4.
        for (int d = 0; d < 7; ++d) u.m_aaWeek[i][d] = static_cast<BYTE>(1 + (i + d) % 30);
    }
    for (int s = 0; s < 40; ++s) {
        u.m_awSlotIds[s] = static_cast<WORD>(s * 3);
        for (int b = 0; b < 24; ++b) u.m_aaPrograms[s][b] = static_cast<BYTE>(s + b);
    }
    for (int l = 0; l < 4; ++l) {
        u.m_aExchange[l] = {static_cast<BYTE>(10 + l), 4, 29, static_cast<BYTE>(l)};
        u.m_aOverlayStart[l] = {6, 30, static_cast<BYTE>(l + 1), 3, 29};
        u.m_aOverlayEnd[l] = {18, 0, static_cast<BYTE>(l + 2), 3, 29};
        u.m_anPhoneHours[l] = static_cast<BYTE>(l + 5);
        u.m_aPhoneStart[l] = platform::FromU64(0x01DB000000000000ull + l);
        for (int d = 0; d < 28; ++d) {
            u.m_aaOverlaySlots[l][d] = static_cast<BYTE>((l + d) % 5);
            u.m_aaPhoneSlots[l][d] = static_cast<BYTE>((l * d) % 7);
        }
    }
    u.m_nExchangeFlags = 0x21;
    u.m_nOverlayFlags = 0x43;
    u.m_nPhoneFlags = 0x84;
    u.m_nResetRequest = 1;
    u.m_nDeviceLimit = 12;
    u.m_nFeatureBits = 5;
    // One state bit and one command bit together, so a transfer that kept just one kind would be
    // noticed.
    u.m_wCommandMask = UNITSTATE_NOTANSWERING | UNITCMD_SYNCTIME;
}

// Compares what one network section carries. The memcmp sizes are in bytes: 56 is 28 words, 960 is
// 40 slots of 24 bytes, and 32 is four FILETIME values.
bool SameSection(CGControlUnit& a, CGControlUnit& b, int section) {
    auto eq = [](const void* x, const void* y, size_t n) { return std::memcmp(x, y, n) == 0; };
    switch (section) {
    case 0:
        if (a.m_strName != b.m_strName || a.m_wDeviceCount != b.m_wDeviceCount) return false;
        // Names past the device count are not part of the section, so they are not compared.
        for (int i = 0; i < a.m_wDeviceCount; ++i)
            if (a.m_astrDeviceNames[i] != b.m_astrDeviceNames[i]) return false;
        return true;
    case 1:
        return eq(a.m_awGroupIds, b.m_awGroupIds, 56);
    case 2:
        return eq(a.m_awActualValues, b.m_awActualValues, 56) && eq(a.m_awConsumption, b.m_awConsumption, 56) &&
               eq(a.m_anRegulation, b.m_anRegulation, 28) &&
               eq(a.m_awRequiredArchived, b.m_awRequiredArchived, 56) &&
               eq(a.m_awAverageValues, b.m_awAverageValues, 56) &&
               eq(a.m_awRegulationArchived, b.m_awRegulationArchived, 56);
    case 3:
        return eq(a.m_aaPrograms, b.m_aaPrograms, 960) && eq(a.m_awSlotIds, b.m_awSlotIds, 80);
    case 4:
        return eq(a.m_aaWeek, b.m_aaWeek, 196);
    case 5:
        return eq(a.m_aExchange, b.m_aExchange, 16) && a.m_nExchangeFlags == b.m_nExchangeFlags;
    case 6:
        return eq(a.m_aOverlayStart, b.m_aOverlayStart, 20) && eq(a.m_aOverlayEnd, b.m_aOverlayEnd, 20) &&
               eq(a.m_aaOverlaySlots, b.m_aaOverlaySlots, 112) && a.m_nOverlayFlags == b.m_nOverlayFlags;
    case 7:
        return eq(a.m_anPhoneHours, b.m_anPhoneHours, 4) && eq(a.m_aaPhoneSlots, b.m_aaPhoneSlots, 112) &&
               a.m_nPhoneFlags == b.m_nPhoneFlags && eq(a.m_aPhoneStart, b.m_aPhoneStart, 32);
    case 8:
        return a.m_nResetRequest == b.m_nResetRequest;
    case 9:
        return a.m_nDeviceLimit == b.m_nDeviceLimit && a.m_nFeatureBits == b.m_nFeatureBits;
    case 10:
        return a.m_wCommandMask == b.m_wCommandMask;
    }
    // An unknown section counts as different, so a round trip of one without a case here fails
    // instead of passing unchecked.
    return false;
}

}  // namespace

TEST_F(GUnitModel, SectionRoundTrips) {
    // Strings take a length byte and one byte per character: the six letters of the first device
    // name count as 6, although they need 8 bytes in UTF-8. Section 7 is 4 hours + 112 slots + 1
    // flag byte + 32 bytes of start times = 149.
    const struct {
        int section;
        size_t dataBytes;  // after WORD address and WORD section
        DWORD hint;
    } cases[] = {
        {0, 1 + 11 + 2 + (1 + 6) + (1 + 5) + (1 + 8), 0x1000A},
        {1, 56, HINT_GROUPS},
        {2, 56 * 5 + 28, 0},
        {3, 960 + 80, HINT_PROGRAMDATA},
        {4, 196, HINT_PROGRAMUSAGE},
        {5, 17, HINT_PROGRAMUSAGE},
        {6, 153, HINT_PROGRAMUSAGE},
        {7, 149, HINT_PROGRAMUSAGE},
        {8, 1, HINT_PROGRAMUSAGE},
        {9, 2, 0},
        {10, 2, 0},
    };
    for (const auto& c : cases) {
        CGControlUnit a, b;
        FillDistinct(a);
        // If the units agreed beforehand, the comparison after the transfer would prove nothing.
        ASSERT_FALSE(SameSection(a, b, c.section)) << c.section;
        // A pending status bit would be sent before the section under test, so it is cleared on
        // the sender. On the receiver it would blur the mask checks at the end.
        a.SetSectionChanged(kAllClients, NETSECT_STATUS, FALSE, TRUE);
        b.SetSectionChanged(kAllClients, NETSECT_STATUS, FALSE, TRUE);
        a.SetSectionChanged(1, static_cast<BYTE>(c.section), TRUE, FALSE);
        std::vector<BYTE> bytes;
        BOOL wrote = FALSE;
        bytes = Stored([&](CArchive& ar) { wrote = a.WriteNetSection(1, ar); });
        ASSERT_TRUE(wrote) << c.section;
        EXPECT_EQ(a.GetClientMask(1), 0u);
        ASSERT_EQ(bytes.size(), 4 + c.dataBytes) << c.section;
        EXPECT_EQ(bytes[0] | bytes[1] << 8, a.m_wAddress);
        EXPECT_EQ(bytes[2] | bytes[3] << 8, c.section);
        DWORD hint = ReadSection(b, 0, bytes);
        EXPECT_EQ(hint, c.hint) << c.section;
        EXPECT_TRUE(SameSection(a, b, c.section)) << c.section;
        EXPECT_EQ(b.GetClientMask(0), 0u) << "the sender is not told again";
        // The section came from client 0, so client 1 is the one that still has to hear of it.
        EXPECT_EQ(b.GetClientMask(1), 1u << c.section);
    }
}

TEST_F(GUnitModel, WriteNetSectionTakesLowestBitFirst) {
    CGControlUnit a;
    a.SetSectionChanged(0, NETSECT_CAPS, TRUE, FALSE);
    std::vector<WORD> order;
    // Each call sends one section and clears its bit. An empty mask makes it return FALSE, which
    // ends the loop; a bit that was not cleared would keep it running.
    for (;;) {
        BOOL wrote = FALSE;
        const auto bytes = Stored([&](CArchive& ar) { wrote = a.WriteNetSection(0, ar); });
        if (!wrote) break;
        order.push_back(static_cast<WORD>(bytes[2] | bytes[3] << 8));
    }
    EXPECT_EQ(order, (std::vector<WORD>{NETSECT_STATUS, NETSECT_CAPS}));
}

TEST_F(GUnitModel, ClientModeWriteList) {
    host.client = true;
    CGControlUnit a;
    a.MarkBlock(a.m_aaWeek[2], BLOCK_WRITE, TRUE, TRUE);
    a.MarkBlock(a.m_aaPrograms[0], BLOCK_WRITE, TRUE, TRUE);
    BOOL wrote = FALSE;
    const auto bytes = Stored([&](CArchive& ar) { wrote = a.WriteNetSection(0, ar); });
    ASSERT_TRUE(wrote);
    // The layout is unit address, section 31, the start addresses of the blocks marked for
    // writing, then a zero word as the end, low bytes first. Block 0x500 precedes 0x916 (0x908 + 2
    // x 7) although the week was marked first, so the order is that of the table.
    const std::vector<BYTE> expect = {BYTE(a.m_wAddress), BYTE(a.m_wAddress >> 8), 31, 0, 0x00, 0x05, 0x16, 0x09, 0, 0};
    EXPECT_EQ(bytes, expect);
    EXPECT_FALSE(a.HasPendingWrite());
    // Sending the list cleared the write marks, so a second call has nothing to send and leaves
    // the archive empty.
    const auto again = Stored([&](CArchive& ar) { wrote = a.WriteNetSection(0, ar); });
    EXPECT_FALSE(wrote);
    EXPECT_TRUE(again.empty());

    host.client = false;
    CGControlUnit server;
    server.SetSectionChanged(kAllClients, NETSECT_STATUS, FALSE, TRUE);
    DWORD hint = ReadSection(server, 1, bytes);
    EXPECT_EQ(hint, 0u);
    // The server turns the listed addresses back into its own write marks, without telling the
    // clients.
    EXPECT_TRUE(FlagsAt(server, 0x500) & BLOCK_WRITE);
    EXPECT_TRUE(FlagsAt(server, 0x916) & BLOCK_WRITE);
    EXPECT_EQ(server.GetClientMask(0), 0u);  // quiet
}

TEST_F(GUnitModel, HostileSections) {
    CGControlUnit b;
    const std::string before = b.m_strName;
    // names section with 29 devices
    auto bytes = Stored([&](CArchive& ar) {
        // A unit holds 28 devices. The count of 29 must be refused before the new name is stored,
        // so the old name and count survive.
        ar << WORD(0) << WORD(0) << std::string("X") << WORD(29);
        for (int i = 0; i < 29; ++i) ar << std::string("d");
    });
    EXPECT_THROW(ReadSection(b, 0, bytes), CArchiveException);
    EXPECT_EQ(b.m_strName, before);
    EXPECT_EQ(b.m_wDeviceCount, 28);

    // a cut programs section changes nothing
    bytes = Stored([&](CArchive& ar) {
        ar << WORD(0) << WORD(3);
        // 500 of the section's 1040 bytes. The archive runs out and throws, and slot 0 still holds
        // its default, so the data may not be copied into the unit piece by piece.
        for (int i = 0; i < 500; ++i) ar << BYTE(7);
    });
    EXPECT_THROW(ReadSection(b, 0, bytes), CArchiveException);
    EXPECT_EQ(b.m_aaPrograms[0][0], 20);

    // unknown section, client out of range
    bytes = Stored([&](CArchive& ar) { ar << WORD(0) << WORD(17) << DWORD(0); });
    DWORD hint = ReadSection(b, 0, bytes);
    EXPECT_EQ(hint, 0u);
    Loaded(bytes, [&](CArchive& ar) {
        WORD address;
        ar >> address;
        // Client 5 does not exist with two clients. The call returns before touching the archive,
        // which leaves the section word and the DWORD, 6 bytes.
        hint = b.ReadNetSection(5, ar);
        EXPECT_EQ(ar.Remaining(), 6u);  // nothing read
    });
    EXPECT_EQ(hint, 0xFFFFu);
}

// ---- File record -----------------------------------------------------------------------

namespace {

// The part of the record that has the same size in each version tested: programs, week, exchange,
// overlay and telephone data with their flag bytes, and 80 bytes of slot ids.
constexpr size_t kDataBytes = 960 + 196 + 16 + 1 + 20 + 20 + 112 + 1 + 32 + 4 + 112 + 1 + 80;

}  // namespace

TEST_F(GUnitModel, FileRecordVersions) {
    // From 0x201 on the record has a 4-byte change mode, and from 0x203 on 2 more bytes for the
    // device limit and feature bits.
    const struct {
        WORD version;
        bool mode;
        bool caps;
    } cases[] = {{0x200, false, false}, {0x201, true, false}, {0x203, true, true}, {0x204, true, true}, {0x205, true, true}};
    for (const auto& c : cases) {
        CGControlUnit a;
        FillDistinct(a);
        a.m_anDeviceTypes[1] = DEVTYPE_BOILER;
        a.m_anDeviceTypes[2] = DEVTYPE_SWITCH;
        a.m_dwChangeMode = 1;
        // FillDistinct gave the boiler and the switch room slots. Correcting them and the slot ids
        // before saving lets the loaded unit be compared with this one field by field and byte by
        // byte.
        a.ValidateAssignments();
        a.UpdateProgramSlots();
        a.MarkBlock(a.m_aaPrograms[4], BLOCK_WRITE, TRUE, TRUE);
        const auto bytes = Stored([&](CArchive& ar) { a.Serialize(ar, c.version); });

        const size_t names = 1 + 6 + 1 + 5 + 1 + 8;
        // In order: address, name, command mask, block count, 100 flag words, device count, device
        // names, types and group ids. The device count is thus at 2 + 12 + 2 + 4 + 200 = 220.
        const size_t head = 2 + (1 + 11) + 2 + 4 + 200 + 2 + names + 28 + 56;
        const size_t expect = head + (c.mode ? 4 : 0) + (c.caps ? 2 : 0) + kDataBytes;
        ASSERT_EQ(bytes.size(), expect) << std::hex << c.version;
        EXPECT_EQ(bytes[0] | bytes[1] << 8, a.m_wAddress);
        EXPECT_EQ(bytes[14] | bytes[15] << 8, UNITSTATE_NOTANSWERING | UNITCMD_SYNCTIME);
        EXPECT_EQ(bytes[16], 100);
        // block 4 (slot 5): write; block 72 (exchange flags): read
        EXPECT_EQ(bytes[20 + 2 * 4], BLOCK_WRITE);
        EXPECT_EQ(bytes[20 + 2 * 72], BLOCK_READ);
        EXPECT_EQ(bytes[220] | bytes[221] << 8, 3);
        if (c.caps) {
            EXPECT_EQ(bytes[head + 4], 12);
            EXPECT_EQ(bytes[head + 5], 5);
        }

        CGControlUnit b;
        Loaded(bytes, [&](CArchive& ar) { b.Serialize(ar, c.version); });
        EXPECT_EQ(b.m_wAddress, a.m_wAddress);
        EXPECT_EQ(b.m_strName, a.m_strName);
        EXPECT_EQ(b.m_wCommandMask, a.m_wCommandMask);
        EXPECT_TRUE(SameSection(a, b, 0));
        EXPECT_EQ(std::memcmp(a.m_anDeviceTypes, b.m_anDeviceTypes, 28), 0);
        for (int s : {3, 4, 5, 6, 7}) EXPECT_TRUE(SameSection(a, b, s)) << s;
        // A record without the field leaves the change mode at the default of a new unit, 2.
        EXPECT_EQ(b.m_dwChangeMode, c.mode ? 1u : 2u);
        EXPECT_EQ(b.m_nDeviceLimit, c.caps ? 12 : 0xFF);
        EXPECT_TRUE(FlagsAt(b, 0x500 + 4 * 24) & BLOCK_WRITE);
        // measured values at the type minimums
        EXPECT_EQ(b.m_awActualValues[0], 50);
        EXPECT_EQ(b.m_awAverageValues[1], 0);
        EXPECT_EQ(b.m_awRequiredArchived[2], 'V');
        EXPECT_EQ(b.m_awActualValues[5], 50);
        // a second save writes the same bytes
        EXPECT_EQ(Stored([&](CArchive& ar) { b.Serialize(ar, c.version); }), bytes) << std::hex << c.version;
    }
}

TEST_F(GUnitModel, FileRecordInClientModeDropsWriteMarks) {
    CGControlUnit a;
    a.MarkBlock(a.m_aaWeek[0], BLOCK_WRITE, TRUE, TRUE);
    const auto bytes = Stored([&](CArchive& ar) { a.Serialize(ar, 0x205); });
    host.client = true;
    CGControlUnit b;
    Loaded(bytes, [&](CArchive& ar) { b.Serialize(ar, 0x205); });
    // The mark was saved in the record, but a unit loaded in client mode must not start out with
    // writes pending.
    EXPECT_FALSE(FlagsAt(b, 0x908) & BLOCK_WRITE);
    EXPECT_FALSE(b.HasPendingWrite());
}

TEST_F(GUnitModel, FileRecordBlockCounts) {
    CGControlUnit a;
    a.m_strName = "U";
    auto bytes = Stored([&](CArchive& ar) { a.Serialize(ar, 0x205); });
    // The name takes a length byte and one letter, so the block count starts at 2 + 2 + 2.
    const long at = 6;  // WORD address, name "U", WORD command mask
    ASSERT_EQ(bytes[at], 100);
    // 102 blocks, the surplus ones marked for writing: skipped
    std::vector<BYTE> more(bytes.begin(), bytes.begin() + at);
    more.insert(more.end(), {102, 0, 0, 0});
    // The 100 original flag words go in unchanged, followed by two extra words that carry the
    // write mark. If the loader did not skip these two, the fields after them would be read out of
    // place.
    more.insert(more.end(), bytes.begin() + at + 4, bytes.begin() + at + 204);
    more.insert(more.end(), {1, 0, 1, 0});
    more.insert(more.end(), bytes.begin() + at + 204, bytes.end());
    CGControlUnit b;
    Loaded(more, [&](CArchive& ar) { b.Serialize(ar, 0x205); });
    EXPECT_FALSE(b.HasPendingWrite());
    EXPECT_TRUE(b.HasPendingRead());
    // one block, marked for writing: only the first block gets it
    std::vector<BYTE> fewer(bytes.begin(), bytes.begin() + at);
    // A count of 1 as four bytes, then a single flag word with the write mark; the original flag
    // words are left out.
    fewer.insert(fewer.end(), {1, 0, 0, 0, 1, 0});
    fewer.insert(fewer.end(), bytes.begin() + at + 204, bytes.end());
    CGControlUnit c;
    Loaded(fewer, [&](CArchive& ar) { c.Serialize(ar, 0x205); });
    EXPECT_TRUE(FlagsAt(c, 0x500) & BLOCK_WRITE);
    EXPECT_FALSE(FlagsAt(c, 0x518) & BLOCK_WRITE);
}

TEST_F(GUnitModel, HostileFileRecords) {
    CGControlUnit a;
    a.m_strName = "U";
    a.m_wDeviceCount = 2;
    a.m_astrDeviceNames[0] = "a";
    a.m_astrDeviceNames[1] = "b";
    a.ValidateAssignments();
    const auto good = Stored([&](CArchive& ar) { a.Serialize(ar, 0x205); });
    // The one-letter names keep the offsets simple: 6 bytes up to the block count, 4 for it and
    // 200 for the flags. The types follow the device count and two names of 2 bytes each.
    const size_t countAt = 6 + 4 + 200;
    const size_t typesAt = countAt + 2 + 2 + 2;
    ASSERT_EQ(good[countAt], 2);

    struct Case {
        const char* what;
        // Damages a copy of the good record in one place, so the exception can be put down to that
        // change.
        std::function<void(std::vector<BYTE>&)> spoil;
    };
    const Case cases[] = {
        {"29 devices", [&](std::vector<BYTE>& b) { b[countAt] = 29; }},
        {"device type 7 in use", [&](std::vector<BYTE>& b) { b[typesAt + 1] = 7; }},
        {"cut short", [&](std::vector<BYTE>& b) { b.resize(b.size() - 10); }},
    };
    for (const Case& c : cases) {
        auto bytes = good;
        c.spoil(bytes);
        CGControlUnit b;
        EXPECT_THROW(Loaded(bytes, [&](CArchive& ar) { b.Serialize(ar, 0x205); }), CArchiveException) << c.what;
    }
    // an absent device's bad type is reset, not refused
    auto bytes = good;
    // Device 20 lies past the count of 2, so its type is put back to room, where the same kind of
    // value in device 1 makes the load fail.
    bytes[typesAt + 20] = 9;
    CGControlUnit b;
    Loaded(bytes, [&](CArchive& ar) { b.Serialize(ar, 0x205); });
    EXPECT_EQ(b.m_anDeviceTypes[20], DEVTYPE_ROOM);
    EXPECT_EQ(b.m_wDeviceCount, 2);
    EXPECT_EQ(b.m_aaWeek[20][0], 0xFF);
}
