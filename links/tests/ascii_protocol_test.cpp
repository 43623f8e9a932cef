/*
 * Checks the frames the '@' link sends and the replies it takes apart, as plain strings with no
 * port. The builders are compared with literal frames, so the closing check digit, the address
 * encoding and the hex padding are pinned together. The reply tests work the other way: skip the
 * echoed request, test for an acknowledgement, then locate the data of a block read and verify its
 * sum.
 */
#include "links/ascii_protocol.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

using namespace ascii;

// Appends the digit sum as eight upper-case hex digits padded with zeros. The 32 digits used in
// the block-read test add up to 73, so "00000049" follows them. Data with a non-hex character gets
// the digits of -1 instead.
std::string WithSum(const std::string& data) {
    char sum[16];
    std::snprintf(sum, sizeof sum, "%08lX", SumHexDigits(data.data(), data.size()));
    return data + sum;
}

// The digit before the line end is the sum of the hex digits after '@', modulo 16. For '3' that is
// 15 + 15 + 3 = 33, which leaves 1; for '4' it leaves 2, and for '0' the sum 30 gives E.
TEST(AsciiProtocol, FixedBroadcastsFollowTheChecksumRule) {
    EXPECT_EQ(BuildBroadcast('3'), ASCII_BC_SYNC_PREPARE);
    EXPECT_EQ(BuildBroadcast('4'), ASCII_BC_RESET_CONSUMPTION);
    EXPECT_EQ(BuildBroadcast('0'), ASCII_BC_END);
    EXPECT_EQ(ASCII_BC_SYNC_PREPARE, "@FF000031\r");
    EXPECT_EQ(ASCII_BC_RESET_CONSUMPTION, "@FF000042\r");
    EXPECT_EQ(ASCII_BC_END, "@FF00000E\r");
}

// The part above the low byte is doubled and the low byte stays as it is: 0x730 becomes 0xE30
// because 7 * 2 = 14, while 0x0FF is unchanged.
TEST(AsciiProtocol, AddressEncoding) {
    const struct {
        WORD in, out;
    } cases[] = {{0x123, 0x223}, {0x7FF, 0xEFF}, {0x0FF, 0x0FF}, {0x000, 0x000},
                 {0x730, 0xE30}, {0x300, 0x600}, {0x100, 0x200}};
    for (const auto& c : cases) EXPECT_EQ(EncodeMemoryAddress(c.in), c.out) << std::hex << c.in;
}

// The closing digit is again the sum modulo 16, taken over the encoded address and not the one
// passed in: 0x730 counts as 14 + 3, 0x301 as 6 + 1.
TEST(AsciiProtocol, AddressedFrames) {
    const struct {
        std::string frame;
        const char* expected;
    } cases[] = {
        {BuildCheck(10), "@0A0A\r"},    // 0 + 10 + 0 = 10
        {BuildCheck(1), "@0101\r"},
        {BuildCheck(0x1FE), "@FE0D\r"},  // only the low byte travels: 15 + 14 = 29
        {BuildWriteStart(1), "@0112\r"},
        {BuildReadStart(1), "@0123\r"},
        {BuildWriteEnd(1), "@01FFF00E\r"},          // 1 + 45 = 46
        {BuildReadBlocks(1, 0x730, 4), "@01E30046\r"},  // 1 + 14 + 3 + 4 = 22
        {BuildReadBlocks(0x2A, 0x300, 0x16), "@2A600169\r"},  // 2 + 10 + 6 + 1 + 6 = 25
        {BuildWriteWord(1, 0x301, '2', '1'), "@0160121B\r"},  // 1 + 6 + 1 + 2 + 1 = 11
    };
    for (const auto& c : cases) EXPECT_EQ(c.frame, c.expected);
}

// The check digit of a written word ignores lower-case letters, unlike SumHexDigits, which gives
// 'a' and 'A' the same value.
TEST(AsciiProtocol, WriteWordChecksumCountsOnlyUpperCaseHexCharacters) {
    // "@01600" sums to 7; the two data characters follow as they are.
    const struct {
        char a, b;
        char digit;
    } cases[] = {
        {'0', '9', '0'},        // 7 + 9 = 16
        {'A', 'F', '0'},        // 7 + 10 + 15 = 32
        {'a', 'f', '7'},        // lower case adds nothing
        {'\x01', '\xFF', '7'},  // nor do raw bytes
        {'\x41', '\x10', '1'},  // a raw byte that happens to be 'A' counts
    };
    for (const auto& c : cases) {
        // The two data characters are appended as single chars, so '\xFF' travels as one raw byte
        // and not as two hex digits.
        const std::string expected = std::string("@01600") + c.a + c.b + c.digit + '\r';
        EXPECT_EQ(BuildWriteWord(1, 0x300, c.a, c.b), expected) << int(c.a) << "," << int(c.b);
    }
}

// The time frame holds hour, minute, day and month, two decimal digits each, and the year goes in
// a frame of its own; neither has a check digit. 10:20:58 on 15 March becomes 10:21, hence
// "10211503". The other cases carry into the hour, day, month or year.
TEST(AsciiProtocol, TimeBroadcastsCarryTheNextFullMinute) {
    const struct {
        // The initialisers follow the SYSTEMTIME order, where the day of the week stands between
        // month and day.
        SYSTEMTIME now;
        const char* time;
        const char* year;
    } cases[] = {
        {{2026, 12, 4, 31, 23, 59, 58, 500}, "@00000101\r", "@2027\r"},
        {{2026, 3, 1, 15, 10, 20, 58, 0}, "@10211503\r", "@2026\r"},
        {{2028, 2, 1, 28, 23, 59, 58, 0}, "@00002902\r", "@2028\r"},  // leap year
        {{2026, 2, 1, 28, 23, 59, 58, 0}, "@00000103\r", "@2026\r"},
        {{2026, 4, 1, 30, 9, 59, 45, 0}, "@10003004\r", "@2026\r"},
    };
    for (const auto& c : cases) {
        const SYSTEMTIME m = NextFullMinute(c.now);
        EXPECT_EQ(m.wSecond, 0);
        EXPECT_EQ(BuildTimeBroadcast(m), c.time);
        EXPECT_EQ(BuildYearBroadcast(m), c.year);
    }
}

// Digits of either case count. A non-hex character gives -1, which no real sum can be, and empty
// input gives 0.
TEST(AsciiProtocol, HexDigitSums) {
    EXPECT_EQ(SumHexDigits("0123456789", 10), 45);
    EXPECT_EQ(SumHexDigits("abcdefABCDEF", 12), 2 * (10 + 11 + 12 + 13 + 14 + 15));
    EXPECT_EQ(SumHexDigits("12G4", 4), -1);
    EXPECT_EQ(SumHexDigits("", 0), 0);
}

// The echo "@0A0A\r" is six characters long, so the reply starts at offset 6. A refusal is found
// there too and must be told apart by IsAcknowledgement; an echo with nothing behind it gives
// npos.
TEST(AsciiProtocol, ReplyStartSkipsTheEcho) {
    const std::string echoed = "@0A0A\r#0A\r";
    EXPECT_EQ(FindReplyStart(echoed.data(), echoed.size()), 6u);
    const std::string refused = "@0112\r?";
    const std::size_t at = FindReplyStart(refused.data(), refused.size());
    ASSERT_EQ(at, 6u);
    EXPECT_FALSE(IsAcknowledgement(refused.data() + at, refused.size() - at));
    EXPECT_EQ(FindReplyStart("@0101\r", 6), std::string::npos);
}

// The offset skips all the leading '#' characters, and the length leaves out the eight sum digits
// and the line end.
TEST(AsciiProtocol, BlockReadReplies) {
    const std::string data32 = "0215021602170218021902200221022A";
    const std::string good = "###" + WithSum(data32) + "\r";
    std::size_t off = 0, len = 0;
    ASSERT_TRUE(ParseBlockReadReply(good.data(), good.size(), &off, &len));
    EXPECT_EQ(off, 3u);
    EXPECT_EQ(good.substr(off, len), data32);

    // Without a line end, with one '#', lower-case data digits.
    const std::string lower = "#" + WithSum("00ff00ff00ff00ff");
    ASSERT_TRUE(ParseBlockReadReply(lower.data(), lower.size(), &off, &len));
    EXPECT_EQ(len, 16u);

    // Each reply breaks one rule of the format. The wrong-sum case claims 0 where the digits add
    // up to 73.
    const struct {
        std::string reply;
        const char* why;
    } bad[] = {
        {"#" + WithSum("0215021602170218021G"), "non-hex data"},
        {"#" + WithSum("021502160217021"), "15 data characters"},
        {"#" + data32 + "00000000", "wrong sum"},
        {"#" + data32 + "0000006Z", "sum not hex"},
        {WithSum(data32), "no acknowledgement"},
        {"?" + WithSum(data32), "refusal"},
        {"#", "empty"},
    };
    for (const auto& b : bad)
        EXPECT_FALSE(ParseBlockReadReply(b.reply.data(), b.reply.size(), &off, &len)) << b.why;
}

}  // namespace
