// The file record and the network sections of an older-family unit.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/exceptions.h"
#include "units/control_unit.h"
#include "units/tests/control_unit_fixture.h"

using older_test::UnitTest;

namespace {

// A unit record laid out field by field, independent of the unit's own code.
struct RecordFixture {
    WORD address = 12;
    std::string name = "Kotelna";
    WORD command = 0x0011;
    std::vector<WORD> flags;  // stored from version 0x106
    // The record holds no count of its own for the rooms, so the number of names that follow has
    // to come from this sum: 7 + 7 + 7 + 5 = 26.
    BYTE circuits[4] = {7, 7, 7, 5};
    std::vector<std::string> rooms;
    WORD groups[28] = {};
    BYTE programs[30][24];
    BYTE week[28][7];
    // Four level times of six bytes each, four single bytes and a year word, give 24; the rooms
    // and slots of the levels are 4 * 5 = 20 bytes each.
    BYTE starts[24] = {};
    BYTE ends[24] = {};
    BYTE levelRooms[20] = {};
    BYTE levelSlots[20];
    BYTE active[4] = {};
    WORD ids[30];

    RecordFixture() {
        std::memset(programs, 20, sizeof programs);
        std::memset(week, 30, sizeof week);
        std::memset(levelSlots, 30, sizeof levelSlots);
        // Slots count from 1 while the arrays count from 0. The value 30 that fills week and
        // levelSlots therefore means index 29, the one entry given an ID other than 0xFFFF.
        for (WORD& id : ids) id = 0xFFFF;
        ids[29] = 0;
        for (int i = 0; i < 26; ++i) rooms.push_back("Pokoj " + std::to_string(i + 1));
    }

    // Puts the fields out in file order with no padding. From 0x106 on, a command word and a DWORD
    // count with that many flag words stand between the name and the circuits, so every later
    // offset depends on the version.
    std::vector<BYTE> Bytes(WORD version) const {
        CByteStream stream;
        CMemoryFile file(&stream);
        CArchive ar(&file, CArchive::store);
        ar << address << name;
        if (version >= 0x106) {
            ar << command << static_cast<DWORD>(flags.size());
            for (WORD f : flags) ar << f;
        }
        ar.Write(circuits, 4);
        for (const auto& r : rooms) ar << r;
        ar.Write(groups, sizeof groups);
        ar.Write(programs, sizeof programs);
        ar.Write(week, sizeof week);
        ar.Write(starts, sizeof starts);
        ar.Write(ends, sizeof ends);
        ar.Write(levelRooms, sizeof levelRooms);
        ar.Write(levelSlots, sizeof levelSlots);
        ar.Write(active, sizeof active);
        ar.Write(ids, sizeof ids);
        // The pointers do not convert to BYTE, so the braces pick the vector's range constructor.
        // The copy is made before the local stream is destroyed.
        return {stream.GetBuffer(), stream.GetBuffer() + stream.GetLength()};
    }
};

// Drains every pending section of a client.
void Drain(CControlUnit& u, WORD client) {
    // Each successful call takes one section off the client's list. The limit of 40 ends the loop
    // even if a unit kept reporting work.
    for (int i = 0; i < 40; ++i) {
        CByteStream s;
        CMemoryFile f(&s);
        CArchive ar(&f, CArchive::store);
        if (!u.WriteNetSection(client, ar)) return;
    }
}

// Returns the section numbers in the order in which the unit hands them out. Asking also uses them
// up, so a second call for the same client gives an empty list until something new is marked.
std::vector<int> Pending(CControlUnit& u, WORD client) {
    std::vector<int> sections;
    for (int i = 0; i < 40; ++i) {
        CByteStream s;
        CMemoryFile f(&s);
        CArchive ar(&f, CArchive::store);
        if (!u.WriteNetSection(client, ar)) break;
        WORD section;
        // The first word of a message is the unit address; the section number follows at byte 2.
        std::memcpy(&section, s.GetBuffer() + 2, 2);
        sections.push_back(section);
    }
    return sections;
}

}  // namespace

TEST_F(UnitTest, LoadsVersion0x105WithConstructionFlags) {
    RecordFixture r;
    // Slot 5 is index 4, so this single day brings the program filled with 19 below into use, and
    // its block at 0x300 + 4 * 24 = 0x360 must lose BLOCK_UNUSED.
    r.week[0][0] = 5;
    r.week[3][4] = 0xFF;  // existing room without a slot
    r.week[26][0] = 4;    // absent rooms carry no assignment
    // Room index 27 lies beyond the 26 rooms of this record, so loading has to reset its group to
    // 0.
    r.groups[27] = 9;
    r.ids[4] = 77;
    std::memset(r.programs[4], 19, 24);
    r.active[2] = 1;
    CControlUnit u;
    LoadRecord(u, r.Bytes(0x105), 0x105);

    EXPECT_EQ(u.m_wAddress, 12);
    EXPECT_EQ(u.m_strName, "Kotelna");
    // The fixture's 0x0011 is not in a 0x105 record, so the mask must come out as 0 and not as a
    // word taken from the next field.
    EXPECT_EQ(u.m_wCommandMask, 0);
    EXPECT_EQ(u.m_wRoomCount, 26);
    EXPECT_EQ(u.m_astrRoomNames[25], "Pokoj 26");
    EXPECT_EQ(u.m_awSlotIds[4], 77);
    EXPECT_EQ(u.m_abPrograms[4][0], 19);
    EXPECT_EQ(u.m_abOverlayActive[2], 1);
    // Construction flags stay; the repaired week row waits to be written.
    EXPECT_EQ(FlagsAt(u, 0x730), BLOCK_READ | BLOCK_NOWRITE);
    EXPECT_EQ(FlagsAt(u, 0x300 + 4 * 24), BLOCK_DISPLAY);
    // Slot 1 has the ID 0xFFFF and no day or level refers to it, which keeps its block marked as
    // unused.
    EXPECT_EQ(FlagsAt(u, 0x300), BLOCK_DISPLAY | BLOCK_UNUSED);
    EXPECT_EQ(u.m_abWeek[3][4], 30);
    EXPECT_EQ(FlagsAt(u, 0x600 + 3 * 7), BLOCK_DISPLAY | BLOCK_WRITE);
    for (BYTE d : u.m_abWeek[26]) EXPECT_EQ(d, 0xFF);
    EXPECT_EQ(u.m_awGroupIds[27], 0);
    EXPECT_TRUE(FlagsAt(u, 0x600 + 26 * 7) & BLOCK_UNUSED);
}

// The stored flag list may be longer or shorter than the unit's 88 blocks. The count in the record
// decides how many words are consumed, while the block map decides how many can be applied.
TEST_F(UnitTest, LoadsVersion0x106BlockFlags) {
    const struct {
        bool client;
        size_t stored;
        WORD firstFlags;
    } cases[] = {
        {false, 90, 0x000F},  // surplus words skipped
        {false, 3, 0x000F},
        {true, 88, 0x000E},   // a network client takes no write requests
    };
    for (const auto& c : cases) {
        host.client = c.client;
        RecordFixture r;
        r.flags.assign(c.stored, 0);
        // A word with every bit set shows which bits loading accepts. Under the mask 0xF40F only
        // the low four survive, and on a network client bit 0 is dropped as well.
        r.flags[0] = 0xFFFF;
        r.flags[2] = BLOCK_WRITE;
        CControlUnit u;
        LoadRecord(u, r.Bytes(0x106), 0x106);
        EXPECT_EQ(u.m_wCommandMask, 0x0011);
        EXPECT_EQ(u.GetBlock(0).wFlags & 0xF40F, c.firstFlags) << c.stored;
        EXPECT_EQ(u.GetBlock(2).wFlags & BLOCK_WRITE, c.client ? 0 : BLOCK_WRITE) << c.stored;
        // The stored word for this block is 0, or absent when just three are stored, yet the
        // measured values keep the flags they were built with.
        EXPECT_EQ(u.GetBlock(86).wFlags, BLOCK_READ | BLOCK_NOWRITE);
        // The names come after the flag list, so a correct first name proves that the reader
        // consumed exactly the stored number of words, 90 as well as 3.
        EXPECT_EQ(u.m_astrRoomNames[0], "Pokoj 1");
    }
}

// Stores a changed unit, loads it into a second one and stores that again. Equal bytes at the end
// also cover fields that have no check of their own.
TEST_F(UnitTest, Version0x112RecordRoundTrips) {
    CControlUnit a;
    a.m_strName = "Škola – jih";
    a.m_abCircuitRooms[1] = 3;
    // Has to agree with the circuits: the second one now has 3 rooms, and 7 + 3 + 7 + 7 = 24.
    a.m_wRoomCount = 24;
    a.m_astrRoomNames[23] = "Tělocvična";
    a.m_awGroupIds[5] = 3;
    a.m_wCommandMask = UNITCMD_RESETCONSUMPTION;
    // Slot 4 is index 3, which is why the ID, the temperatures and the block at 0x300 + 3 * 24 =
    // 0x348 below all belong to that index.
    a.m_abWeek[0][1] = 4;
    a.m_awSlotIds[3] = 8;
    std::memset(a.m_abPrograms[3], 23, 24);
    a.m_aOverlayStart[1] = {6, 15, 24, 12, 2026};
    a.m_aOverlayEnd[1] = {22, 45, 26, 12, 2026};
    a.m_abOverlayActive[1] = 1;
    a.m_abOverlayRooms[1][0] = 2;
    a.m_abOverlaySlots[1][0] = 4;
    // Loading repairs assignments too. Bringing this unit into its repaired state first keeps the
    // comparison of the week tables from failing on rooms that do not exist.
    a.NormalizeAssignments();
    a.UpdateUnusedBlocks();
    a.MarkBlocks(a.m_abPrograms[3], BLOCK_WRITE, 1, TRUE);
    const auto bytes = StoreRecord(a, 0x112);

    CControlUnit b;
    LoadRecord(b, bytes, 0x112);
    EXPECT_EQ(b.m_strName, a.m_strName);
    EXPECT_EQ(b.m_wRoomCount, 24);
    EXPECT_EQ(b.m_astrRoomNames[23], "Tělocvična");
    EXPECT_EQ(b.m_wCommandMask, UNITCMD_RESETCONSUMPTION);
    EXPECT_EQ(0, std::memcmp(b.m_abWeek, a.m_abWeek, sizeof a.m_abWeek));
    EXPECT_EQ(0, std::memcmp(b.m_abPrograms, a.m_abPrograms, sizeof a.m_abPrograms));
    EXPECT_EQ(0, std::memcmp(b.m_aOverlayEnd, a.m_aOverlayEnd, sizeof a.m_aOverlayEnd));
    EXPECT_EQ(b.m_abOverlayActive[1], 1);
    EXPECT_EQ(b.m_awSlotIds[3], 8);
    EXPECT_TRUE(FlagsAt(b, 0x348) & BLOCK_WRITE);
    // Storing the loaded unit gives the same bytes again.
    EXPECT_EQ(StoreRecord(b, 0x112), bytes);
    // Records below 0x106 carry no command mask and no flags.
    const auto old = StoreRecord(a, 0x105);
    // The command word takes 2 bytes, the block count 4 and the flags 2 for each of 88 blocks, 182
    // in all.
    EXPECT_EQ(bytes.size() - old.size(), 2u + 4 + 2 * 88);
}

TEST_F(UnitTest, DamagedRecordsAreRefused) {
    RecordFixture big;
    big.circuits[2] = 8;
    // The names match the sum 7 + 7 + 8 + 5 = 27, so the record is complete and the refusal can
    // come only from the circuit that is too large.
    big.rooms.resize(27, "x");
    CControlUnit u;
    const std::string name = u.m_strName;
    try {
        LoadRecord(u, big.Bytes(0x112), 0x112);
        ADD_FAILURE() << "a circuit of 8 rooms was taken";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::badSchema);
    }
    EXPECT_LE(u.m_wRoomCount, 28);

    RecordFixture r;
    r.flags.assign(88, 0);
    auto cut = r.Bytes(0x112);
    // The record ends with 30 ID words, so the missing 10 bytes are the last five of them;
    // everything before can still be read.
    cut.resize(cut.size() - 10);
    CControlUnit v;
    EXPECT_THROW(LoadRecord(v, cut, 0x112), CArchiveException);

    // A block count far beyond the record fails at once.
    std::vector<BYTE> huge = r.Bytes(0x112);
    // Address word, one length byte, the 7 characters of the name and the command word: 2 + 1 + 7
    // + 2 = 12.
    const size_t countAt = 2 + 1 + r.name.size() + 2;
    const DWORD count = 0x7FFFFFFF;
    std::memcpy(&huge[countAt], &count, 4);
    CControlUnit w;
    EXPECT_THROW(LoadRecord(w, huge, 0x112), CArchiveException);
}

TEST_F(UnitTest, NetSectionsTravelBetweenUnits) {
    // Set before the units are built, so that both keep section lists for clients 0 and 1.
    host.clients = 2;
    CControlUnit a;
    CControlUnit b;
    a.m_strName = "Sál";
    a.m_wRoomCount = 2;
    a.m_astrRoomNames[0] = "Kuchyň";
    a.m_astrRoomNames[1] = "Chodba";
    a.m_awGroupIds[27] = 4;
    a.m_awActual[1] = 199;
    a.m_adwConsumption[2] = 77777;
    a.m_awRequired[3] = 210;
    a.m_abPrograms[7][23] = 31;
    a.m_awSlotIds[7] = 5;
    a.m_abWeek[1][6] = 8;
    a.m_aOverlayEnd[3] = {23, 59, 31, 12, 2026};
    a.m_abOverlayActive[3] = 1;
    a.m_abOverlayRooms[3][4] = 2;
    a.m_abOverlaySlots[3][4] = 8;
    a.m_wCommandMask = UNITCMD_SYNCTIME;

    const struct {
        BYTE section;
        DWORD hint;
        // Payload without the two leading words. The status holds 56 + 112 + 56 = 224 bytes, the
        // programs 30 * 24 temperatures and 30 ID words, 780, and the levels 24 + 24 + 4 + 20 + 20
        // = 92.
        size_t bytes;
    } cases[] = {
        {NETSECT_NAMES, 0x1000A, (1 + 3) + 2 + (1 + 6) + (1 + 6)},  // names in Windows-1250
        {NETSECT_GROUPS, HINT_GROUPS, 56},
        {NETSECT_STATUS, 0, 224},
        {NETSECT_PROGRAMS, HINT_PROGRAMDATA, 780},
        {NETSECT_WEEK, HINT_PROGRAMUSAGE, 196},
        {NETSECT_OVERLAY, HINT_PROGRAMUSAGE, 92},
        {NETSECT_COMMANDS, 0, 2},
    };
    // New units have the status pending. Without draining it first, it would turn up in the first
    // message and in the first lists compared below.
    Drain(a, 0);
    Drain(b, 0);
    Drain(b, 1);
    for (const auto& c : cases) {
        a.SetSectionChanged(0, c.section, TRUE, FALSE);
        CByteStream s;
        {
            CMemoryFile f(&s);
            CArchive ar(&f, CArchive::store);
            ASSERT_TRUE(a.WriteNetSection(0, ar));
        }
        EXPECT_EQ(s.GetLength(), 4 + c.bytes) << int(c.section);
        s.Flip();
        CMemoryFile f(&s);
        CArchive ar(&f, CArchive::load);
        // The address is taken off by the caller, which needs it to find the unit; ReadNetSection
        // starts at the section word.
        WORD address = 0;
        ar >> address;
        EXPECT_EQ(address, a.m_wAddress);
        EXPECT_EQ(b.ReadNetSection(1, ar), c.hint) << int(c.section);
        // Passed on to every client but the sender.
        EXPECT_EQ(Pending(b, 0), std::vector<int>{c.section});
        EXPECT_TRUE(Pending(b, 1).empty());
    }
    EXPECT_EQ(b.m_strName, "Sál");
    EXPECT_EQ(b.m_wRoomCount, 2);
    EXPECT_EQ(b.m_astrRoomNames[1], "Chodba");
    // Unlike loading a record, reading this section leaves the group of a room beyond the room
    // count as it was sent.
    EXPECT_EQ(b.m_awGroupIds[27], 4);
    EXPECT_EQ(b.m_awActual[1], 199);
    EXPECT_EQ(b.m_adwConsumption[2], 77777u);
    EXPECT_EQ(b.m_awRequired[3], 210);
    EXPECT_EQ(b.m_abPrograms[7][23], 31);
    EXPECT_EQ(b.m_awSlotIds[7], 5);
    EXPECT_EQ(b.m_abWeek[1][6], 8);
    EXPECT_EQ(b.m_aOverlayEnd[3].wYear, 2026);
    EXPECT_EQ(b.m_abOverlayRooms[3][4], 2);
    EXPECT_EQ(b.m_abOverlaySlots[3][4], 8);
    EXPECT_EQ(b.m_wCommandMask, UNITCMD_SYNCTIME);
}

TEST_F(UnitTest, HostileSectionsChangeNothing) {
    host.clients = 1;
    CControlUnit u;
    const std::string name = u.m_strName;
    auto read = [&](const std::vector<BYTE>& bytes) {
        CByteStream s(const_cast<BYTE*>(bytes.data()), static_cast<UINT>(bytes.size()), FALSE);
        CMemoryFile f(&s);
        CArchive ar(&f, CArchive::load);
        return u.ReadNetSection(0, ar);
    };
    auto compose = [](auto&& body) {
        CByteStream s;
        CMemoryFile f(&s);
        CArchive ar(&f, CArchive::store);
        body(ar);
        return std::vector<BYTE>(s.GetBuffer(), s.GetBuffer() + s.GetLength());
    };
    // 29 rooms do not fit a unit.
    const auto tooMany = compose([](CArchive& ar) {
        // All 29 names are present, so the count itself must cause the refusal and not a lack of
        // data.
        ar << WORD{NETSECT_NAMES} << std::string("Cizí") << WORD{29};
        for (int i = 0; i < 29; ++i) ar << std::string("m");
    });
    try {
        read(tooMany);
        ADD_FAILURE() << "29 rooms were taken";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::badSchema);
    }
    // The unit name stands before the count in the message. It must be held back until the count
    // has been accepted, or the refused message would leave half its content behind.
    EXPECT_EQ(u.m_strName, name);
    EXPECT_EQ(u.m_wRoomCount, 28);
    // A programs section cut short leaves the programs as they were.
    const auto cut = compose([](CArchive& ar) {
        ar << WORD{NETSECT_PROGRAMS};
        // The section needs 780 bytes. These 700 would cover the first program completely, yet its
        // old value 20 has to stay.
        std::vector<BYTE> data(700, 5);
        ar.Write(data.data(), 700);
    });
    EXPECT_THROW(read(cut), CArchiveException);
    EXPECT_EQ(u.m_abPrograms[0][0], 20);
    // A section of the other family carries nothing here.
    EXPECT_EQ(read(compose([](CArchive& ar) { ar << WORD{NETSECT_EXCHANGE} << WORD{0x1234}; })), 0u);
    // An unknown client is not read from.
    CByteStream s;
    CMemoryFile f(&s);
    CArchive ar(&f, CArchive::load);
    // The stream is empty, so the result shows that the client number is checked before anything
    // is read. With one client, 0 is the only valid number.
    EXPECT_EQ(u.ReadNetSection(1, ar), 0xFFFFu);
}

TEST_F(UnitTest, ClientSendsItsWriteListToTheServer) {
    host.clients = 1;
    host.client = true;
    CControlUnit client;
    // A unit on a network client starts with nothing to send, whereas one on the server starts
    // with its status pending.
    EXPECT_TRUE(Pending(client, 0).empty());
    client.MarkBlocks(client.m_abPrograms[29], BLOCK_WRITE, 1, TRUE);
    client.MarkBlocks(client.m_abWeek[0], BLOCK_WRITE, 1, TRUE);
    CByteStream s;
    {
        CMemoryFile f(&s);
        CArchive ar(&f, CArchive::store);
        ASSERT_TRUE(client.WriteNetSection(0, ar));
        EXPECT_FALSE(client.WriteNetSection(0, ar));
    }
    // After the address and section 31 come the start addresses of the marked blocks in map order,
    // closed by a 0. Sending the list also ends the requests on the client.
    const WORD expected[] = {client.m_wAddress, 31, 0x5D8, 0x600, 0};
    ASSERT_EQ(s.GetLength(), sizeof expected);
    EXPECT_EQ(0, std::memcmp(s.GetBuffer(), expected, sizeof expected));
    EXPECT_FALSE(client.HasPendingWrite());

    host.client = false;
    CControlUnit server;
    Drain(server, 0);
    CByteStream list;
    {
        CMemoryFile f(&list);
        CArchive ar(&f, CArchive::store);
        // 0x601 is not the start of a block and must be passed over without ending the list, as
        // the valid 0x600 behind it shows. The unit address is left out because reading starts at
        // the section.
        ar << WORD{31} << WORD{0x5D8} << WORD{0x730} << WORD{0x601} << WORD{0x600} << WORD{0};
    }
    list.Flip();
    CMemoryFile f(&list);
    CArchive ar(&f, CArchive::load);
    EXPECT_EQ(server.ReadNetSection(0, ar), 0u);
    EXPECT_TRUE(FlagsAt(server, 0x5D8) & BLOCK_WRITE);
    EXPECT_TRUE(FlagsAt(server, 0x600) & BLOCK_WRITE);
    EXPECT_FALSE(FlagsAt(server, 0x730) & BLOCK_WRITE);  // measured values are never written
    EXPECT_TRUE(Pending(server, 0).empty());
}

TEST_F(UnitTest, ClientCountSizesTheMasks) {
    CControlUnit u;
    // No clients are configured yet, so even client 0 has no list.
    EXPECT_TRUE(Pending(u, 0).empty());
    u.SetClientCount(3);
    EXPECT_EQ(Pending(u, 2), std::vector<int>{NETSECT_STATUS});
    u.SetSectionChanged(0, NETSECT_WEEK, TRUE, FALSE);
    u.SetClientCount(2);  // fewer: kept, status pending again
    EXPECT_EQ(Pending(u, 0), (std::vector<int>{NETSECT_STATUS, NETSECT_WEEK}));
    EXPECT_TRUE(Pending(u, 2).empty());
    u.MarkClientStatusChanged(1);
    EXPECT_EQ(Pending(u, 1), std::vector<int>{NETSECT_STATUS});
    // With the last argument TRUE the given client is the one left out, as for a sender; with
    // FALSE, as above, it is the one marked.
    u.SetSectionChanged(1, NETSECT_GROUPS, TRUE, TRUE);
    EXPECT_EQ(Pending(u, 0), std::vector<int>{NETSECT_GROUPS});
    EXPECT_TRUE(Pending(u, 1).empty());
    // On a network client, changing the count sizes the lists but leaves the status unmarked.
    host.client = true;
    u.SetClientCount(4);
    for (WORD c = 0; c < 4; ++c) EXPECT_TRUE(Pending(u, c).empty());
}
