/*
 * Pins down the byte layout, cursor moves and failure behaviour of CByteStream. A stream either
 * stores or loads, and Flip switches between the two, so a round trip writes, flips and reads in
 * the same order. Failed reads and writes raise a sticky-looking condition through IsError instead
 * of throwing, so the tests look at the flag as well as at the data.
 */
#include "foundation/byte_stream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
// GetBuffer can be null, for one while the error flag is set, and the result is then empty
// whatever GetLength says.
std::vector<BYTE> Content(const CByteStream& s) {
    const BYTE* b = s.GetBuffer();
    return b ? std::vector<BYTE>(b, b + s.GetLength()) : std::vector<BYTE>();
}
}  // namespace

TEST(ByteStream, TypedValuesAreLittleEndianAndChain) {
    CByteStream s;
    s << static_cast<BYTE>(0x11) << static_cast<WORD>(0x2233) << static_cast<DWORD>(0x44556677) << 1.5 << 2.5f
      << static_cast<BOOL>(TRUE);
    EXPECT_EQ(s.GetLength(), 1u + 2 + 4 + 8 + 4 + 4);
    const auto bytes = Content(s);
    EXPECT_EQ(bytes[0], 0x11);
    EXPECT_EQ(bytes[1], 0x33);
    // The DWORD starts at offset 1 + 2 = 3, so its low byte 0x77 is at 3 and its high byte 0x44 at
    // 6.
    EXPECT_EQ(bytes[2], 0x22);
    EXPECT_EQ(bytes[3], 0x77);
    EXPECT_EQ(bytes[6], 0x44);

    s.Flip();
    BYTE b;
    WORD w;
    DWORD d;
    double x;
    float f;
    BOOL flag;
    s >> b >> w >> d >> x >> f >> flag;
    EXPECT_FALSE(s.IsError());
    EXPECT_EQ(w, 0x2233);
    EXPECT_EQ(d, 0x44556677u);
    EXPECT_EQ(x, 1.5);
    EXPECT_EQ(f, 2.5f);
    EXPECT_EQ(flag, TRUE);
}

// An operator used against the direction leaves the data alone and does not set the flag, so
// IsError cannot reveal such a call.
TEST(ByteStream, WrongDirectionDoesNothing) {
    CByteStream storing;
    DWORD d = 7;
    storing >> d;
    EXPECT_EQ(d, 7u);
    EXPECT_FALSE(storing.IsError());

    BYTE raw[4] = {1, 2, 3, 4};
    CByteStream loading(raw, 4, FALSE);
    loading << static_cast<DWORD>(9);
    EXPECT_FALSE(loading.IsError());
    EXPECT_EQ(raw[0], 1);
}

TEST(ByteStream, ReadingPastTheEndSetsTheFlagAndCopiesNothing) {
    BYTE raw[3] = {1, 2, 3};
    CByteStream s(raw, 3, FALSE);
    BYTE two[2] = {0, 0};
    EXPECT_EQ(s.Read(two, 1, 2), 2u);
    EXPECT_FALSE(s.IsError());
    // One byte is left and a WORD needs two. The read is refused as a whole: w keeps its value and
    // the position stays at 2.
    WORD w = 0xAAAA;
    s >> w;
    EXPECT_TRUE(s.IsError());
    EXPECT_EQ(w, 0xAAAA);
    EXPECT_EQ(s.GetPosition(), 2u);
    EXPECT_EQ(s.GetBuffer(), nullptr);  // hidden while the flag is set
}

TEST(ByteStream, SeekCases) {
    CByteStream s(nullptr, 16, TRUE);
    BYTE ten[10] = {};
    s.Write(ten, 1, 10);
    ASSERT_EQ(s.GetCapacity(), 16u);
    // The offset is added to the end, so 10 + 5 gives 15, and the length grows along with the
    // position.
    s.Seek(5, CByteStream::kFromEnd);
    EXPECT_EQ(s.GetPosition(), 15u);
    EXPECT_EQ(s.GetLength(), 15u);
    s.Seek(4, CByteStream::kFromStart);
    // 4 - 20 is clamped to 0. The return value is the position before the move.
    EXPECT_EQ(s.Seek(-20, CByteStream::kFromPosition), 4u);
    EXPECT_EQ(s.GetPosition(), 0u);
    s.Seek(3, CByteStream::kFromStart);
    // 7 is not one of the origins, so the position stays at 3 instead of moving.
    EXPECT_EQ(s.Seek(3, 7), 3u);
    EXPECT_EQ(s.GetPosition(), 3u);
    s.Seek(100, CByteStream::kFromStart);
    EXPECT_EQ(s.GetPosition(), 16u);  // clamped to the capacity
    // The third argument cuts the length to the new position.
    s.Seek(0, CByteStream::kFromStart, TRUE);
    EXPECT_EQ(s.GetLength(), 0u);
}

TEST(ByteStream, CountedStrings) {
    CByteStream s;
    s << std::string() << "abcdef" << std::string("Žluť");
    const auto bytes = Content(s);
    // Each string has a two-byte count in front: 2 + 0, 2 + 6 and 2 + 4 bytes.
    ASSERT_EQ(bytes.size(), 2u + 8 + 6);
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(bytes[1], 0);
    EXPECT_EQ(bytes[2], 6);
    EXPECT_EQ(bytes[10], 4);  // Windows-1250 length
    EXPECT_EQ(bytes[12], 0x8E);  // Ž

    s.Flip();
    std::string empty = "x", name;
    s >> empty;
    EXPECT_EQ(empty, "");
    char buf[8];
    // max goes in as the buffer size with the closing zero, 4, and comes back as the characters
    // copied, 3. The position still passes the whole string, 2 + 2 + 6 = 10, so the next read
    // starts at a count.
    WORD max = 4;
    s.ReadCounted(buf, &max);
    EXPECT_STREQ(buf, "abc");
    EXPECT_EQ(max, 3);
    EXPECT_EQ(s.GetPosition(), 10u);
    s >> name;
    EXPECT_EQ(name, "Žluť");
    EXPECT_FALSE(s.IsError());
}

TEST(ByteStream, FlipAppendAssign) {
    CByteStream s;
    s << static_cast<DWORD>(1);
    s.Flip();
    EXPECT_FALSE(s.IsStoring());
    EXPECT_EQ(s.GetLength(), 4u);
    s.Flip();
    EXPECT_TRUE(s.IsStoring());
    EXPECT_EQ(s.GetLength(), 0u);  // the content is dropped on the way back

    CByteStream a, b;
    a << static_cast<WORD>(0x0102);
    b << static_cast<BYTE>(3);
    a.Append(b);
    EXPECT_EQ(Content(a), (std::vector<BYTE>{2, 1, 3}));
    a.Append(a);  // with itself: the copy is taken before the write
    EXPECT_EQ(Content(a), (std::vector<BYTE>{2, 1, 3, 2, 1, 3}));
    a.Assign(a);
    EXPECT_EQ(Content(a), (std::vector<BYTE>{2, 1, 3, 2, 1, 3}));

    BYTE raw[2] = {9, 8};
    CByteStream over(raw, 2, FALSE);
    over.Append(b);
    EXPECT_TRUE(over.IsError());
    CByteStream fixed(raw, 2, FALSE);
    // Assign gives the stream a buffer of its own, so raw is untouched, while the stream stays
    // loading and starts at 0.
    fixed.Assign(a);
    EXPECT_TRUE(fixed.OwnsBuffer());
    EXPECT_FALSE(fixed.IsStoring());
    EXPECT_EQ(fixed.GetPosition(), 0u);
    EXPECT_EQ(Content(fixed).size(), 6u);
    EXPECT_EQ(raw[0], 9);

    // Append works on a loading stream too, and the added byte can be read straight away.
    CByteStream loading(FALSE, FALSE, 16);
    loading.Append(b);
    EXPECT_FALSE(loading.IsStoring());
    BYTE got = 0;
    loading >> got;
    EXPECT_EQ(got, 3);
}

TEST(ByteStream, GrowthFailureIsAFlagNotACrash) {
    BYTE raw[2];
    CByteStream fixed(raw, 2, TRUE);
    EXPECT_TRUE(fixed.Write("ab", 1, 2));
    EXPECT_FALSE(fixed.Write("c", 1, 1));
    EXPECT_TRUE(fixed.IsError());
    EXPECT_EQ(fixed.GetLength(), 2u);

    // 0 + 26 + 0xFFFFFFF0 would wrap to 10 in 32 bits, less than the 26 bytes to be written.
    CByteStream huge(0xFFFFFFF0u);
    EXPECT_FALSE(huge.Write("abcdefghijklmnopqrstuvwxyz", 1, 26));  // position + n + grow-by overflows
    EXPECT_TRUE(huge.IsError());
}

TEST(ByteStream, ByteSwapReversesItemsButNotStrings) {
    CByteStream s(TRUE, TRUE, 16);
    s << static_cast<WORD>(0x0102) << std::string("ab");
    // The count of the string is a WORD and is reversed as well, to 0, 2; the characters keep
    // their order.
    EXPECT_EQ(Content(s), (std::vector<BYTE>{1, 2, 0, 2, 'a', 'b'}));
}
