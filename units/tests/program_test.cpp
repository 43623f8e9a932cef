/*
 * Checks the program record and the functions that turn its raw bytes into shown values and back.
 * A program is 24 bytes whose meaning depends on the type: type 0 has one value per hour, types 1
 * to 3 have eight triples of value, end hour and end minute. The value tests pass the type
 * explicitly and need no record, while the archive tests send a CProgram through Store and Load
 * with a version that decides whether the type is written.
 */
#include "units/program.h"

#include <gtest/gtest.h>

#include <vector>

#include "units/tests/record_io.h"

using record_io::Bytes;
using record_io::Load;
using record_io::Store;

TEST(Program, NewRecordAndSetTypeDefaults) {
    CProgram p;
    EXPECT_EQ(p.m_strName, "Program");
    EXPECT_EQ(p.m_dwType, 0u);
    EXPECT_EQ(p.m_wFlags, 0);
    for (BYTE b : p.m_abData) EXPECT_EQ(b, 18);

    const struct {
        int type;
        BYTE value;
    } cases[] = {{1, 0}, {2, 0}, {3, 'V'}};
    // A null data pointer loads the type's defaults: eight segments that end at 24:00, so the
    // first one covers the whole day.
    for (const auto& c : cases) {
        p.SetType(c.type, nullptr);
        EXPECT_EQ(p.m_dwType, static_cast<DWORD>(c.type));
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(p.m_abData[3 * i], c.value) << c.type;
            EXPECT_EQ(p.m_abData[3 * i + 1], 24);
            EXPECT_EQ(p.m_abData[3 * i + 2], 0);
        }
    }
    p.SetType(0, nullptr);
    for (BYTE b : p.m_abData) EXPECT_EQ(b, 18);
    BYTE before[24];
    std::copy(std::begin(p.m_abData), std::end(p.m_abData), before);
    p.SetType(9, nullptr);  // only the type field
    EXPECT_EQ(p.m_dwType, 9u);
    EXPECT_TRUE(std::equal(std::begin(before), std::end(before), p.m_abData));
}

// Types 0 and 2 hold whole degrees, so 21 is 210 tenths; type 1 holds tenths above 5,0, so 155 is
// 50 + 155 = 205. Type 3 passes its byte through unscaled. An unknown type yields 0 or an empty
// text.
TEST(Program, ValueScales) {
    const struct {
        int type;
        BYTE raw;
        int tenths;
        const char* shown;
    } cases[] = {
        {0, 21, 210, "21"}, {1, 155, 205, "20,5"}, {1, 0, 50, "5,0"}, {1, 255, 305, "30,5"},
        {2, 60, 600, "60"}, {3, 'Z', 'Z', "90"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ProgramValueTenths(c.type, c.raw), c.tenths) << c.type << " " << int(c.raw);
        EXPECT_EQ(FormatProgramValue(c.type, c.raw), c.shown) << c.type << " " << int(c.raw);
    }
    EXPECT_EQ(ProgramValueTenths(4, 20), 0);
    EXPECT_EQ(FormatProgramValue(-1, 20), "");
}

// The result is an unclamped int: -3 in type 1 is -30 - 50 = -80. Digits after the first decimal
// are cut, not rounded, so 20.57 gives 205 - 50 = 155. Text without a number counts as 0, which
// type 1 turns into -50.
TEST(Program, ParseProgramValue) {
    const struct {
        const char* text;
        int type;
        char sep;
        int raw;
    } cases[] = {
        {"20,5", 1, ',', 155},
        {"20.57", 1, '.', 155},
        {"20,5", 0, ',', 20},
        {" 7", 2, '.', 7},
        {"", 0, '.', 0},
        {"abc", 2, '.', 0},
        {"x", 3, '.', 0},
        {"x", 1, '.', -50},
        {"\t21", 0, ',', 21},
        {"-3", 0, '.', -3},
        {"-3", 1, '.', -80},     // below the range minimum, not +20
        {"-3,5", 1, ',', -85},
        {"5,05", 1, ',', 0},
        {"99999999999999999999", 0, '.', 9999999},  // capped, no overflow
        {"20,123456789123", 1, ',', 151},
        {"20,5", 5, ',', 0},  // no such type
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseProgramValue(c.text, c.type, c.sep), c.raw) << c.text << " type " << c.type;
    EXPECT_EQ(ParseProgramValue(nullptr, 0, '.'), 0);
}

// A segment includes its end minute: 360 (6:00) still belongs to the first, 361 to the second.
// With no end at or after the minute the result is -1.
TEST(Program, SegmentInForce) {
    BYTE data[24] = {};
    data[0] = 40, data[1] = 24, data[2] = 0;
    EXPECT_EQ(FindSegmentInForce(data, 0), 0);
    EXPECT_EQ(FindSegmentInForce(data, 1440), 0);
    const BYTE two[24] = {10, 6, 0, 20, 24, 0};
    EXPECT_EQ(FindSegmentInForce(two, 360), 0);
    EXPECT_EQ(FindSegmentInForce(two, 361), 1);
    const BYTE early[24] = {10, 6, 0};  // the rest end at 0:00
    EXPECT_EQ(FindSegmentInForce(early, 361), -1);
}

TEST(Program, SerializeVersions) {
    CProgram p;
    p.m_strName = "Topení ráno";
    p.SetType(2, nullptr);
    p.m_abData[0] = 55;
    p.m_wFlags = PROGRAM_BASIC;

    const auto g = Store(p, 0x205);
    // name (counted, Windows-1250), DWORD type, 24 bytes, WORD flags
    ASSERT_EQ(g.size(), 1 + 11 + 4 + 24 + 2u);
    EXPECT_EQ(g[0], 11);
    EXPECT_EQ(g[6], 0xED);  // 'í' in Windows-1250
    // The type is little-endian at 12 to 15, the data starts at 16 and the flags at 40.
    EXPECT_EQ((std::vector<BYTE>(g.begin() + 12, g.begin() + 16)), (std::vector<BYTE>{2, 0, 0, 0}));
    EXPECT_EQ(g[16], 55);
    EXPECT_EQ(g[40], 1);
    EXPECT_EQ(g[41], 0);
    CProgram back;
    Load(back, g, 0x205);
    EXPECT_EQ(back.m_strName, p.m_strName);
    EXPECT_EQ(back.m_dwType, 2u);
    EXPECT_EQ(back.m_wFlags, PROGRAM_BASIC);
    EXPECT_TRUE(std::equal(std::begin(p.m_abData), std::end(p.m_abData), back.m_abData));

    // Version 0x112 leaves out the four type bytes. Loading sets type 0 even over the 3 given
    // beforehand, while the data byte comes back as 55.
    const auto old = Store(p, 0x112);
    EXPECT_EQ(old.size(), 1 + 11 + 24 + 2u);
    CProgram oldBack;
    oldBack.SetType(3, nullptr);
    Load(oldBack, old, 0x112);
    EXPECT_EQ(oldBack.m_dwType, 0u);
    EXPECT_EQ(oldBack.m_abData[0], 55);
}

TEST(Program, HostileRecords) {
    CProgram p;
    auto bytes = Store(p, 0x205);
    // The default name takes a length byte and seven characters, so index 8 is the low byte of the
    // type.
    bytes[1 + 7] = 4;  // type 4
    CProgram q;
    q.m_strName = "keep";
    EXPECT_THROW(Load(q, bytes, 0x205), CArchiveException);
    EXPECT_EQ(q.m_strName, "keep");
    EXPECT_EQ(q.m_dwType, 0u);
    // Ten bytes end in the middle of the type. The name is complete by then, so the check shows
    // that a failed load does not leave a new name behind.
    bytes.resize(10);
    EXPECT_THROW(Load(q, bytes, 0x205), CArchiveException);
    EXPECT_EQ(q.m_strName, "keep");
}
