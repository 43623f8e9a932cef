/*
 * Exercises a unit's map of 88 blocks, which ties address ranges of the device to the member
 * arrays that mirror them. Tests change a mirror directly, mark its block by pointer or address,
 * and then follow the request out as text or feed an answer back in. Block flags carry the state
 * between these calls: a mark sets a request, and a decoded answer or an explicit clear ends it.
 * Addresses and block sizes count bytes, while texts use two characters per byte unless a block is
 * raw. The remaining tests cover the defaults of a new unit, the values handed to the archive and
 * the behaviour when another thread holds the unit's lock.
 */
#include "units/control_unit.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "units/tests/control_unit_fixture.h"

using older_test::UnitTest;

namespace {

using Block = CControlUnit::UNITBLOCK;

// The length comes from the unit, so the buffer needs no terminating zero.
std::string Text(const char* p, WORD n) { return std::string(p, n); }

// The answer text of a range as the unit would send it (two characters per
// byte), built from the texts of the blocks inside it; bytes between blocks
// read as "00".
std::string AnswerFor(CControlUnit& unit, WORD address, UINT bytes) {
    // For 176 bytes from 0x730 this gives 352 characters: 112 for the actual values, 224 for the
    // consumption and 16 zeros left over at the end.
    std::string text(2 * bytes, '0');
    for (int i = 0; i < unit.GetBlockCount(); ++i) {
        const Block& b = unit.GetBlock(i);
        // A block that is only partly inside the range is left out, which keeps the replacement
        // below within the text.
        if (b.wAddress < address || b.wAddress + b.Bytes() > address + bytes) continue;
        char buf[512];
        UINT n = 0;
        EXPECT_TRUE(CControlUnit::EncodeBlockText(b, buf, sizeof buf, &n));
        text.replace(2 * (b.wAddress - address), n, buf, n);
    }
    return text;
}

}  // namespace

TEST_F(UnitTest, NewUnitTakesCounterAsAddressAndDefaults) {
    // Other units may be alive already, so the expected address and names are taken relative to
    // this count.
    const int before = CControlUnit::GetLivingCount();
    auto unit = std::make_unique<CControlUnit>();
    const int n = before + 1;
    EXPECT_EQ(CControlUnit::GetLivingCount(), n);
    EXPECT_EQ(unit->m_wAddress, n);
    EXPECT_EQ(unit->m_strName, "Řídicí jednotka " + std::to_string(n));
    EXPECT_EQ(unit->m_wRoomCount, 28);
    char room[64];
    std::snprintf(room, sizeof room, "Místnost %d/%02d", n, 28);
    EXPECT_EQ(unit->m_astrRoomNames[27], room);
    EXPECT_EQ(unit->m_awActual[5], 50);
    EXPECT_EQ(unit->m_abWeek[27][6], 30);
    EXPECT_EQ(unit->m_awSlotIds[29], 0);
    EXPECT_EQ(unit->m_awSlotIds[0], 0xFFFF);
    EXPECT_EQ(unit->m_abPrograms[3][13], 20);
    // Levels start off, at the current hour, for all rooms on slot 30.
    EXPECT_EQ(unit->m_abOverlayActive[2], 0);
    // The level times take the hour from the clock but start at minute 0.
    EXPECT_EQ(unit->m_aOverlayStart[1].bHour, 10);
    EXPECT_EQ(unit->m_aOverlayEnd[1].bMinute, 0);
    EXPECT_EQ(unit->m_aOverlayEnd[3].wYear, 2026);
    EXPECT_EQ(unit->m_abOverlaySlots[3][4], 30);
    EXPECT_EQ(unit->m_adwLastArchiveTime[2], 0xFFFFFFFFu);
    // Measured values are read at the first poll; nothing is to be written.
    EXPECT_TRUE(unit->HasPendingRead());
    EXPECT_FALSE(unit->HasPendingWrite());
    EXPECT_TRUE(unit->GetBlock(0).wFlags & BLOCK_UNUSED);
    // Every room and level of a new unit refers to slot 30, which is index 29, so this program
    // alone among the two checked is in use.
    EXPECT_FALSE(unit->GetBlock(29).wFlags & BLOCK_UNUSED);
    unit.reset();
    EXPECT_EQ(CControlUnit::GetLivingCount(), before);
}

// Checks selected rows of the map, chiefly the first and last block of each group and the places
// where a page changes. The count is 30 programs, 28 week rows, 4 * 5 level blocks, 4 + 4 rows of
// level rooms and slots, and 2 measured blocks: 88.
TEST_F(UnitTest, BlockMapAddressesAndLayout) {
    CControlUnit u;
    ASSERT_EQ(u.GetBlockCount(), 88);
    const struct {
        int index;
        WORD address, count, size;
        // 1 stands for hexadecimal and 2 for decimal text.
        DWORD encoding;
        int section;
        WORD flags;
        // The block must point at the member itself and not at a copy, because marking compares
        // pointers with this start.
        const void* mirror;
    } rows[] = {
        {0, 0x300, 24, 1, 2, 3, BLOCK_DISPLAY, u.m_abPrograms[0]},
        {9, 0x3D8, 24, 1, 2, 3, BLOCK_DISPLAY, u.m_abPrograms[9]},
        {10, 0x400, 24, 1, 2, 3, BLOCK_DISPLAY, u.m_abPrograms[10]},
        {20, 0x500, 24, 1, 2, 3, BLOCK_DISPLAY, u.m_abPrograms[20]},
        {29, 0x5D8, 24, 1, 2, 3, BLOCK_DISPLAY, u.m_abPrograms[29]},
        {30, 0x600, 7, 1, 2, 4, BLOCK_DISPLAY, u.m_abWeek[0]},
        {57, 0x6BD, 7, 1, 2, 4, BLOCK_DISPLAY, u.m_abWeek[27]},
        {58, 0x6C4, 4, 1, 2, 6, BLOCK_DISPLAY, &u.m_aOverlayStart[0].bHour},
        {59, 0x6C8, 1, 2, 2, 6, BLOCK_DISPLAY, &u.m_aOverlayStart[0].wYear},
        {60, 0x6CA, 4, 1, 2, 6, BLOCK_DISPLAY, &u.m_aOverlayEnd[0].bHour},
        {61, 0x6CE, 1, 2, 2, 6, BLOCK_DISPLAY, &u.m_aOverlayEnd[0].wYear},
        {62, 0x6D0, 1, 1, 1, 6, BLOCK_DISPLAY, &u.m_abOverlayActive[0]},
        {73, 0x6EB, 4, 1, 2, 6, BLOCK_DISPLAY, &u.m_aOverlayStart[3].bHour},
        {77, 0x6F7, 1, 1, 1, 6, BLOCK_DISPLAY, &u.m_abOverlayActive[3]},
        {78, 0x700, 5, 1, 2, 6, BLOCK_DISPLAY, u.m_abOverlayRooms[0]},
        {81, 0x70F, 5, 1, 2, 6, BLOCK_DISPLAY, u.m_abOverlayRooms[3]},
        {82, 0x714, 5, 1, 2, 6, BLOCK_DISPLAY, u.m_abOverlaySlots[0]},
        {85, 0x723, 5, 1, 2, 6, BLOCK_DISPLAY, u.m_abOverlaySlots[3]},
        {86, 0x730, 28, 2, 2, 2, BLOCK_READ | BLOCK_NOWRITE, u.m_awActual},
        {87, 0x768, 28, 4, 2, 2, BLOCK_READ | BLOCK_NOWRITE, u.m_adwConsumption},
    };
    for (const auto& r : rows) {
        const Block& b = u.GetBlock(r.index);
        EXPECT_EQ(b.wAddress, r.address) << r.index;
        EXPECT_EQ(b.wCount, r.count) << r.index;
        EXPECT_EQ(b.wSize, r.size) << r.index;
        EXPECT_EQ(b.dwEncoding, r.encoding) << r.index;
        EXPECT_EQ(b.nSection, r.section) << r.index;
        // BLOCK_UNUSED depends on the current assignments and not on the map, so it is masked out
        // here.
        EXPECT_EQ(b.wFlags & ~BLOCK_UNUSED, r.flags) << r.index;
        EXPECT_EQ(b.pData, r.mirror) << r.index;
    }
    // No two blocks share memory, and no program crosses a 256-byte page.
    for (int i = 1; i < u.GetBlockCount(); ++i)
        EXPECT_GE(u.GetBlock(i).wAddress, u.GetBlock(i - 1).wAddress + u.GetBlock(i - 1).Bytes()) << i;
    for (int i = 0; i < 30; ++i) {
        const Block& b = u.GetBlock(i);
        EXPECT_EQ(b.wAddress / 256, (b.wAddress + b.Bytes() - 1) / 256) << i;
    }
}

// Each value gets a fixed number of digits, two per byte of its size, with leading zeros. Decimal
// text keeps the lowest digits: the DWORD 123456789 needs nine but has room for eight and becomes
// "23456789".
TEST_F(UnitTest, BlockTextEncodings) {
    BYTE bytes[4] = {1, 0x2A, 123, 7};
    WORD words[2] = {215, 0xBEEF};
    DWORD dwords[2] = {123456789, 0x0001F00D};
    const struct {
        Block block;
        const char* text;
    } cases[] = {
        {{0, 0, 4, 1, bytes, CControlUnit::ENCODING_HEX, -1}, "012A7B07"},
        {{0, 0, 4, 1, bytes, CControlUnit::ENCODING_DECIMAL, -1}, "01422307"},  // 123 -> "23"
        {{0, 0, 2, 2, words, CControlUnit::ENCODING_DECIMAL, -1}, "02158879"},  // 48879 mod 10000
        {{0, 0, 2, 2, words, CControlUnit::ENCODING_HEX, -1}, "00D7BEEF"},
        {{0, 0, 2, 4, dwords, CControlUnit::ENCODING_DECIMAL, -1}, "2345678900126989"},
        {{0, 0, 2, 4, dwords, CControlUnit::ENCODING_HEX, -1}, "075BCD150001F00D"},
    };
    for (const auto& c : cases) {
        char buf[64];
        UINT n = 0;
        ASSERT_TRUE(CControlUnit::EncodeBlockText(c.block, buf, sizeof buf, &n)) << c.text;
        EXPECT_EQ(std::string(buf, n), c.text);
        EXPECT_EQ(n, 2 * c.block.Bytes());
    }
    // Raw blocks travel as their bytes; a buffer too small takes nothing.
    const char raw[3] = {'a', 'b', 'c'};
    Block rawBlock{0, 0, 3, 1, const_cast<char*>(raw), CControlUnit::ENCODING_RAW, -1};
    char buf[8];
    UINT n = 0;
    ASSERT_TRUE(CControlUnit::EncodeBlockText(rawBlock, buf, sizeof buf, &n));
    EXPECT_EQ(std::string(buf, n), "abc");
    // This block has two DWORDs and needs 16 characters, twice the size of the buffer.
    EXPECT_FALSE(CControlUnit::EncodeBlockText(cases[4].block, buf, sizeof buf, &n));
}

TEST_F(UnitTest, NextWriteBlockGivesTextsInMapOrder) {
    CControlUnit u;
    u.m_abWeek[2][0] = 7;
    u.m_abWeek[2][6] = 12;
    u.m_abPrograms[29][23] = 5;
    u.m_aOverlayEnd[1].wYear = 2027;
    u.m_abOverlayActive[1] = 1;
    // Asks for reading and writing at once; the loop below expects that the read request is gone
    // by the time the text is handed out.
    ASSERT_TRUE(u.MarkBlocks(u.m_abWeek[2], BLOCK_WRITE | BLOCK_READ, 1, FALSE));
    // Marked after the week row but expected first, since the order follows the addresses and not
    // the calls.
    ASSERT_TRUE(u.MarkBlocks(u.m_abPrograms[29], BLOCK_WRITE, 1, FALSE));
    ASSERT_TRUE(u.MarkBlocks(&u.m_aOverlayEnd[1].wYear, BLOCK_WRITE, 2, FALSE));
    ASSERT_TRUE(u.MarkBlocks(&u.m_abOverlayActive[1], BLOCK_WRITE, 1, FALSE));

    std::string program;
    for (int h = 0; h < 23; ++h) program += "20";
    program += "05";
    const struct {
        WORD address;
        std::string text;
    } expected[] = {
        {0x5D8, program},
        {0x600 + 14, "07303030303012"},
        {0x6CE + 13, "2027"},
        {0x6D0 + 13, "01"},
    };
    char buffer[1024];
    for (const auto& e : expected) {
        // The length is the capacity on the way in and the number of characters on the way out, so
        // it has to be set again for every call.
        WORD addr = 0, len = sizeof buffer;
        char* p = buffer;
        ASSERT_TRUE(u.GetNextWriteBlock(&addr, &p, &len));
        EXPECT_EQ(addr, e.address);
        EXPECT_EQ(Text(buffer, len), e.text);
        EXPECT_FALSE(FlagsAt(u, addr) & BLOCK_READ) << addr;
        // Taking the text and ending the request are separate steps, so a caller can wait for the
        // device before it gives up the request.
        u.ClearWriteRequest(addr);
    }
    WORD addr = 0, len = sizeof buffer;
    char* p = buffer;
    EXPECT_FALSE(u.GetNextWriteBlock(&addr, &p, &len));
    EXPECT_FALSE(u.HasPendingWrite());
    // A buffer too small for the block's text is refused, the request stays.
    u.MarkBlocks(u.m_abPrograms[29], BLOCK_WRITE, 1, TRUE);
    // One character short of the 48 that a program of 24 hours needs.
    len = 47;
    EXPECT_FALSE(u.GetNextWriteBlock(&addr, &p, &len));
    EXPECT_TRUE(u.HasPendingWrite());
}

TEST_F(UnitTest, MarkAllBlocksLeavesOutUnusedAndMeasuredBlocks) {
    CControlUnit u;
    // The circuits hold 7 + 7 + 7 + 5 = 26 rooms, in agreement with the room count set next.
    u.m_abCircuitRooms[3] = 5;
    u.m_wRoomCount = 26;
    u.m_abWeek[0][0] = 4;  // slot 4 now in use: becomes an own program
    u.MarkAllBlocks(BLOCK_WRITE);
    int written = 0;
    for (int i = 0; i < u.GetBlockCount(); ++i)
        if (u.GetBlock(i).wFlags & BLOCK_WRITE) ++written;
    // The programs of slots 4 and 30, the week rows of 26 rooms, 4 * 5 blocks of level times and
    // switches, and 8 rows of level rooms and slots.
    EXPECT_EQ(written, 2 + 26 + 20 + 8);
    // The test calls no upkeep itself, so MarkAllBlocks must bring the assignments up to date
    // before it marks: slot 4 changes its ID from 0xFFFF to 0 and its block counts as used.
    EXPECT_EQ(u.m_awSlotIds[3], 0);
    EXPECT_TRUE(FlagsAt(u, 0x300 + 3 * 24) & BLOCK_WRITE);
    EXPECT_FALSE(FlagsAt(u, 0x300) & BLOCK_WRITE);
    EXPECT_TRUE(FlagsAt(u, 0x300) & BLOCK_UNUSED);
    EXPECT_FALSE(FlagsAt(u, 0x600 + 7 * 26) & BLOCK_WRITE);
    EXPECT_TRUE(FlagsAt(u, 0x600 + 7 * 27) & BLOCK_UNUSED);
    EXPECT_FALSE(FlagsAt(u, 0x730) & BLOCK_WRITE);
    EXPECT_FALSE(FlagsAt(u, 0x768) & BLOCK_WRITE);
    // Reading takes every block.
    u.MarkAllBlocks(BLOCK_READ);
    for (int i = 0; i < u.GetBlockCount(); ++i) EXPECT_TRUE(u.GetBlock(i).wFlags & BLOCK_READ) << i;
}

TEST_F(UnitTest, MarkBlocksMatchesMirrorStarts) {
    host.clients = 2;
    CControlUnit u;
    // A pointer into the middle of a row reaches no block.
    EXPECT_FALSE(u.MarkBlocks(&u.m_abWeek[3][2], BLOCK_WRITE, 1, FALSE));
    // A whole level time reaches both of its blocks.
    EXPECT_TRUE(u.MarkBlocks(&u.m_aOverlayStart[2], BLOCK_WRITE, sizeof u.m_aOverlayStart[2], TRUE));
    EXPECT_TRUE(FlagsAt(u, 0x6C4 + 26) & BLOCK_WRITE);
    EXPECT_TRUE(FlagsAt(u, 0x6C8 + 26) & BLOCK_WRITE);
    EXPECT_FALSE(FlagsAt(u, 0x6CA + 26) & BLOCK_WRITE);
    EXPECT_TRUE(u.MarkBlockByAddress(0x600, BLOCK_WRITE, TRUE));
    // Just the exact start address names a block; one byte further is inside week row 0 but finds
    // nothing.
    EXPECT_FALSE(u.MarkBlockByAddress(0x601, BLOCK_WRITE, TRUE));

    // Quiet marks tell no client; others tell every client of the section.
    auto nextSection = [&](WORD client) -> int {
        CByteStream s;
        CMemoryFile f(&s);
        CArchive ar(&f, CArchive::store);
        if (!u.WriteNetSection(client, ar)) return -1;
        WORD addr, section;
        std::memcpy(&addr, s.GetBuffer(), 2);
        std::memcpy(&section, s.GetBuffer() + 2, 2);
        return section;
    };
    // The marks made above were quiet, so the status of a new unit is still all that waits for
    // this client.
    EXPECT_EQ(nextSection(1), NETSECT_STATUS);
    EXPECT_EQ(nextSection(1), -1);
    u.MarkBlocks(u.m_abWeek[4], BLOCK_WRITE, 1, FALSE);
    ASSERT_TRUE(u.RequestCommand(UNITCMD_SYNCTIME));
    EXPECT_EQ(u.m_wCommandMask, UNITCMD_SYNCTIME);
    EXPECT_EQ(nextSection(1), NETSECT_WEEK);
    EXPECT_EQ(nextSection(1), NETSECT_COMMANDS);
    EXPECT_EQ(nextSection(1), -1);
}

TEST_F(UnitTest, ReadRequestsJoinContiguousBlocksBelowTheMaximum) {
    CControlUnit u;
    // The length goes in as the maximum number of bytes and comes back as the size of the request.
    WORD addr = 0, len = 341;
    ASSERT_TRUE(u.GetNextReadRequest(&addr, &len));
    EXPECT_EQ(addr, 0x730);
    // The two measured blocks touch, 0x730 + 56 = 0x768, so one request can fetch both.
    EXPECT_EQ(len, 56 + 112);
    // The joined total must stay below the maximum.
    len = 168;
    ASSERT_TRUE(u.GetNextReadRequest(&addr, &len));
    // Both blocks together have exactly 168 bytes, which is not below the maximum, so the request
    // stops after the first.
    EXPECT_EQ(len, 56);

    u.MarkAllBlocks(BLOCK_READ);
    len = 341;
    ASSERT_TRUE(u.GetNextReadRequest(&addr, &len));
    EXPECT_EQ(addr, 0x300);
    // An eleventh program would make 264 and still fit below 341, but it starts at 0x400, behind
    // the gap after 0x3F0, so the run ends.
    EXPECT_EQ(len, 240);  // the ten programs of the first page
    UINT read = 0, write = 0;
    u.GetPendingCounts(&read, &write);
    // The counts are in bytes: programs, week rows, four levels of 13, their rooms and slots,
    // actual values and consumption.
    EXPECT_EQ(read, 720u + 196 + 52 + 40 + 56 + 112);
    EXPECT_EQ(write, 0u);
}

TEST_F(UnitTest, StoreReceivedDataDecodesCoveredBlocks) {
    host.clients = 1;
    CControlUnit u;
    CControlUnit peer;  // gives the texts of the answer
    peer.m_awActual[0] = 215;
    peer.m_awActual[27] = 9999;
    peer.m_adwConsumption[1] = 12345678;
    // Building the answer from a second unit's own texts ties decoding to encoding; the two
    // literal checks below keep an error common to both from going unnoticed.
    const std::string answer = AnswerFor(peer, 0x730, 176);  // 11 blocks of 16 bytes
    EXPECT_EQ(answer.substr(0, 4), "0215");
    // The consumption begins at character 2 * 56 = 112, and each value takes eight, so the second
    // one starts 8 further on.
    EXPECT_EQ(answer.substr(112 + 8, 8), "12345678");

    // Half of the actual-value block: nothing decoded, the request stays.
    BOOL archive = FALSE;
    // The length counts characters: 56 of them are 28 bytes, half of the block's 56. The archive
    // flag is raised all the same, although no value has been stored.
    EXPECT_FALSE(u.StoreReceivedData(0x730, answer.data(), 56, &archive));
    EXPECT_TRUE(archive);
    EXPECT_EQ(u.m_awActual[0], 50);
    EXPECT_TRUE(FlagsAt(u, 0x730) & BLOCK_READ);

    // The whole range: both blocks decoded; neither is a display block.
    EXPECT_FALSE(u.StoreReceivedData(0x730, answer.data(), static_cast<WORD>(answer.size()), &archive));
    EXPECT_EQ(u.m_awActual[0], 215);
    EXPECT_EQ(u.m_awActual[27], 9999);
    EXPECT_EQ(u.m_adwConsumption[1], 12345678u);
    EXPECT_FALSE(u.HasPendingRead());

    // A hexadecimal byte "01" switches a level on; a display block.
    EXPECT_TRUE(u.StoreReceivedData(0x6D0, "01", 2, &archive));
    EXPECT_EQ(u.m_abOverlayActive[0], 1);
    // An answer that starts before a block reaches it at its offset.
    EXPECT_TRUE(u.StoreReceivedData(0x6CE, "20271F", 6, &archive));
    EXPECT_EQ(u.m_aOverlayEnd[0].wYear, 2027);
    EXPECT_EQ(u.m_abOverlayActive[0], 0x1F);
}

TEST_F(UnitTest, StoreReceivedDataRejectsCharactersOutsideTheEncoding) {
    CControlUnit u;
    u.MarkBlocks(u.m_abWeek[0], BLOCK_READ, 1, TRUE);
    const struct {
        WORD address;
        const char* text;
    } bad[] = {
        {0x600, "0A030303030303"},  // hexadecimal digit in a decimal block
        {0x600, "03 3030303030 "},
        {0x600, "-1030303030303"},
        {0x6D0, "0G"},
    };
    for (const auto& b : bad) {
        EXPECT_FALSE(u.StoreReceivedData(b.address, b.text, static_cast<WORD>(std::strlen(b.text)), nullptr))
            << b.text;
        // The second and third texts differ in where they break: one begins with a valid "03".
        // That the first day is still 30 there shows that nothing is stored until the whole block
        // has been checked.
        EXPECT_EQ(u.m_abWeek[0][0], 30) << b.text;
        EXPECT_EQ(u.m_abOverlayActive[0], 0) << b.text;
    }
    EXPECT_TRUE(FlagsAt(u, 0x600) & BLOCK_READ);
    // A good block next to a bad one is still taken.
    const std::string two = std::string("0A030303030303") + "01020304050607";
    // The range covers week rows 0 and 1. Row 0 is refused and row 1 taken, and one display block
    // is enough for TRUE.
    EXPECT_TRUE(u.StoreReceivedData(0x600, two.data(), static_cast<WORD>(two.size()), nullptr));
    EXPECT_EQ(u.m_abWeek[0][0], 30);
    EXPECT_EQ(u.m_abWeek[1][6], 7);
    // A change waiting to be written is not undone by an older answer.
    u.m_abWeek[1][0] = 9;
    u.MarkBlocks(u.m_abWeek[1], BLOCK_WRITE, 1, TRUE);
    EXPECT_FALSE(u.StoreReceivedData(0x607, "01020304050607", 14, nullptr));
    EXPECT_EQ(u.m_abWeek[1][0], 9);
}

TEST_F(UnitTest, FindBlockWithinWalksAReceivedRange) {
    CControlUnit u;
    // The pair goes in as the received range and comes back as the first block that lies in it
    // completely. Lengths are in bytes here, not in characters.
    WORD addr = 0x730, len = 176;
    ASSERT_TRUE(u.FindBlockWithin(&addr, &len));
    EXPECT_EQ(addr, 0x730);
    EXPECT_EQ(len, 56);
    // Moving on means adding the size just found to the address and taking it off the length that
    // remains.
    addr = 0x730 + 56;
    len = 176 - 56;
    ASSERT_TRUE(u.FindBlockWithin(&addr, &len));
    EXPECT_EQ(addr, 0x768);
    EXPECT_EQ(len, 112);
    addr = 0x731;
    len = 100;
    // The actual values start one byte before this range, and the consumption would need 112 bytes
    // from 0x768 while the range ends at 0x795.
    EXPECT_FALSE(u.FindBlockWithin(&addr, &len));
}

TEST_F(UnitTest, ArchiveValuesByAddress) {
    CControlUnit u;
    u.m_awActual[3] = 231;
    u.m_adwConsumption[2] = 123456;
    u.m_abPrograms[29][10] = 22;  // 10:30 now
    WORD values[28] = {};
    // Holds the capacity before a call and the number of values after it, hence the new 28 each
    // time.
    UINT count = 28;
    BYTE kind = 0;
    DWORD* last = nullptr;
    BOOL changed = FALSE;

    ASSERT_TRUE(u.GetArchiveValues(0x730, &kind, values, &count, &last, &changed));
    EXPECT_EQ(kind, ARCHKIND_ACTUAL);
    EXPECT_EQ(values[3], 231);
    EXPECT_EQ(count, 28u);
    // The pointer leads into the unit itself, so the caller can update the archive time through
    // it.
    EXPECT_EQ(last, &u.m_adwLastArchiveTime[0]);
    EXPECT_TRUE(changed);

    count = 28;
    ASSERT_TRUE(u.GetArchiveValues(0x768, &kind, values, &count, &last, &changed));
    EXPECT_EQ(kind, ARCHKIND_CONSUMPTION);
    // A WORD cannot hold 123456, so the archive gets the last four digits, 123456 mod 10000 =
    // 3456.
    EXPECT_EQ(values[2], 3456);
    EXPECT_EQ(last, &u.m_adwLastArchiveTime[2]);

    count = 28;
    ASSERT_TRUE(u.GetArchiveValues(0, &kind, values, &count, &last, &changed));
    EXPECT_EQ(kind, ARCHKIND_REQUIRED);
    // Room 0 follows slot 30, whose program has 22 for the hour from 10:00; the required value is
    // ten times that.
    EXPECT_EQ(values[0], 220);
    EXPECT_TRUE(changed);
    EXPECT_EQ(u.m_awRequired[0], 220);
    count = 28;
    ASSERT_TRUE(u.GetArchiveValues(0xFFFF, &kind, values, &count, &last, &changed));
    // The call before has already stored the required values, and neither program nor clock has
    // moved since, so nothing differs.
    EXPECT_FALSE(changed);

    const struct {
        WORD address;
        UINT capacity;
    } refused[] = {{0x600, 28}, {0x730, 27}, {0, 27}};
    for (const auto& r : refused) {
        count = r.capacity;
        // Preset to the opposite value, so that the check below proves a refusal clears it; the
        // archive pointer is likewise left over from the calls above.
        changed = TRUE;
        EXPECT_FALSE(u.GetArchiveValues(r.address, &kind, values, &count, &last, &changed));
        EXPECT_EQ(kind, 255);
        EXPECT_EQ(last, nullptr);
        EXPECT_EQ(count, 0u);
        EXPECT_FALSE(changed);
    }
}

TEST_F(UnitTest, OperationsFailWhenTheLockIsHeldElsewhere) {
    CControlUnit u;
    std::promise<void> locked, release;
    // The lock is held by a second thread, since the operations under test run in this one and
    // must find it taken.
    std::thread holder([&] {
        std::lock_guard<CUnitMutex> guard(u.Mutex());
        locked.set_value();
        release.get_future().wait();
    });
    // The clock may start only after the holder has the lock, or the first operation could get
    // through.
    locked.get_future().wait();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(u.MarkBlocks(u.m_abWeek[0], BLOCK_WRITE, 1, TRUE));
    WORD addr = 0, len = 341;
    EXPECT_FALSE(u.GetNextReadRequest(&addr, &len));
    EXPECT_EQ(len, 0);
    // Each operation reports the timeout in its own way: FALSE, a length of 0, or 0xFFFF where a
    // slot number is expected.
    EXPECT_EQ(u.GetActiveProgram(0, FALSE), 0xFFFF);
    // Three operations, each waiting at least 1.9 seconds before it gives up, take 5.7 seconds or
    // more together.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(3 * 1900));
    release.set_value();
    // The thread has to be joined on every path, because destroying a joinable thread ends the
    // program. The checks above therefore use EXPECT, which goes on after a failure, and not
    // ASSERT, which would return.
    holder.join();
    EXPECT_FALSE(u.HasPendingWrite());
    // With the lock free again the same call gives the slot number, counted from 1, and the failed
    // mark has left no write request behind.
    EXPECT_EQ(u.GetActiveProgram(0, FALSE), 30);
}
