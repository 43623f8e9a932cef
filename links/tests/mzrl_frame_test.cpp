/*
 * Pins down the bytes that the frame builders write and the verdicts that the parser gives on
 * whole, damaged, joined and split answers. The parser works on a buffer owned by the caller, who
 * says where the new bytes begin, and it hands frames to a sink. Recorder is that sink: it notes
 * the verdict through a pointer to the same variable that is passed to Feed, so the two must be
 * tied together before the first read.
 */
#include "links/mzrl_frame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

// An answer frame from a unit, built by hand (the builders only write
// frames from the PC).
Bytes UnitFrame(BYTE src, BYTE code, const Bytes& payload, WORD extraLenBits = 0, bool breakCrc = false) {
    // The extra bits change only the length word, not the number of payload bytes sent. One
    // payload byte with 0x0400 claims 0x0401, or 1025 bytes, while a single byte follows.
    Bytes f{MZRL_FRAME_START, MZRL_PC_ADDRESS, src, code};
    const WORD len = static_cast<WORD>(payload.size() | extraLenBits);
    f.push_back(static_cast<BYTE>(len));
    f.push_back(static_cast<BYTE>(len >> 8));
    f.insert(f.end(), payload.begin(), payload.end());
    // The sum covers the two addresses, the code, the length word (5 bytes together) and the
    // payload, but not the start byte. It includes the extra length bits, so a flagged frame still
    // carries a matching sum unless breakCrc flips its lowest bit.
    WORD crc = MzrlCrc16(f.data() + 1, static_cast<UINT>(5 + payload.size()));
    if (breakCrc) crc ^= 1;
    f.push_back(static_cast<BYTE>(crc));
    f.push_back(static_cast<BYTE>(crc >> 8));
    f.push_back(MZRL_FRAME_END);
    return f;
}

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

struct Seen {
    WORD src, code;
    DWORD verdict;
    Bytes payload;
};

struct Recorder : CMzrlParser::Sink {
    // OnFrame dereferences this without a check, so it must be set before Feed is called.
    DWORD* verdict = nullptr;
    std::vector<Seen> frames;
    int ends = 0;
    void OnFrame(const MzrlRxFrame& f) override {
        // The payload is copied because it lies in the receive buffer, which a later read may
        // overwrite.
        frames.push_back({f.src, f.code, *verdict, Bytes(f.payload, f.payload + f.payloadLength)});
    }
    void OnFrameEnd() override { ++ends; }
};

}  // namespace

TEST(MzrlCrc, UmtsCheckValueAndEmptyRange) {
    const std::string digits = "123456789";
    EXPECT_EQ(MzrlCrc16(reinterpret_cast<const BYTE*>(digits.data()), 9), 0xFEE8);
    EXPECT_EQ(MzrlCrc16(nullptr, 0), 0);
}

TEST(MzrlFrame, TestRequestToUnitOne) {
    BYTE out[MZRL_BUFFER_SIZE];
    WORD crc = 0;
    // Nine bytes is the size of a frame without payload: start, two addresses, code, two length
    // bytes, two CRC bytes and end. The CRC 0x8C6F goes out low byte first, as 6F 8C.
    ASSERT_EQ(BuildMzrlFrame(out, sizeof out, 1, 3, 0, nullptr, &crc), 9u);
    EXPECT_EQ(crc, 0x8C6F);
    EXPECT_EQ(Bytes(out, out + 9), (Bytes{0xAA, 0x01, 0xFF, 0x03, 0x00, 0x00, 0x6F, 0x8C, 0xBB}));
}

TEST(MzrlFrame, AddressFramesForReadAndWrite) {
    BYTE out[MZRL_BUFFER_SIZE];
    // Read: address and the u16 count as two data bytes, no kind byte.
    const BYTE count[] = {20, 0};
    // Address 2882 is 0x0B42 and is sent as 42 0B. With the two count bytes the payload is 4 long,
    // and the 9 framing bytes make 13.
    ASSERT_EQ(BuildMzrlAddressFrame(out, sizeof out, 3, 21, 2882, 0, 2, count), 13u);
    EXPECT_EQ(Bytes(out + 4, out + 10), (Bytes{4, 0, 0x42, 0x0B, 20, 0}));
    // Write with a kind: address, kind, bytes.
    const BYTE data[] = {7, 8, 9};
    // The payload is 2 address bytes, 1 kind byte and 3 data bytes, hence 9 + 6.
    ASSERT_EQ(BuildMzrlAddressFrame(out, sizeof out, 3, 22, 0x100, 2, 3, data), 9u + 6);
    EXPECT_EQ(Bytes(out + 4, out + 12), (Bytes{6, 0, 0x00, 0x01, 2, 7, 8, 9}));
    // Without data only the address, whatever the kind.
    ASSERT_EQ(BuildMzrlAddressFrame(out, sizeof out, 3, 22, 0x100, 2, 3, nullptr), 11u);
    // A payload beyond 1023 bytes cannot be framed.
    std::vector<BYTE> big(1022);
    // Kind 0 adds no byte, so 2 address bytes and 1022 data bytes give 1024, one above the limit;
    // the refusal shows as length 0.
    EXPECT_EQ(BuildMzrlAddressFrame(out, sizeof out, 3, 22, 0, 0, 1022, big.data()), 0u);
}

// Each case lists its reads and the frames expected from them. Position within a read matters:
// when two frames share one read, the first is bad because bytes follow its end byte, and the
// second is good because it finishes the read. A frame whose last byte is wrong is not reported at
// all, unlike one with a wrong CRC, which is reported as bad.
TEST(MzrlParser, Cases) {
    const Bytes c = UnitFrame(1, 'C', {0x00});
    const Bytes u = UnitFrame(1, 'U', {0x00, 0x05, 0x01, 10, 11, 12, 13});
    struct Case {
        const char* name;
        std::vector<Bytes> reads;
        bool lineError;
        std::vector<std::pair<WORD, DWORD>> expected;  // code, verdict
        bool inFrameAfter;
    } cases[] = {
        {"whole frame", {c}, false, {{'C', MZRL_RX_GOOD}}, false},
        {"noise before the start byte", {Cat({{0x00, 0x13, 0xBB}, c})}, false, {{'C', MZRL_RX_GOOD}}, false},
        {"length flag bit 14 with right crc", {UnitFrame(1, 'C', {0}, MZRL_LEN_FLAG)}, false,
         {{'C', MZRL_RX_FLAGGED}}, false},
        {"length flag bit 14 with wrong crc", {UnitFrame(1, 'C', {0}, MZRL_LEN_FLAG, true)}, false,
         {{'C', MZRL_RX_BAD}}, false},
        {"length bit 15 drops the frame", {UnitFrame(1, 'C', {0}, 0x8000)}, false, {}, false},
        {"length bit 10 drops it, next frame found", {Cat({UnitFrame(1, 'C', {0}, 0x0400), c})}, false,
         {{'C', MZRL_RX_GOOD}}, false},
        {"wrong crc", {UnitFrame(1, 'C', {0}, 0, true)}, false, {{'C', MZRL_RX_BAD}}, false},
        {"bytes behind the end byte", {Cat({c, {0x00}})}, false, {{'C', MZRL_RX_BAD}}, false},
        {"two frames in one read", {Cat({c, u})}, false, {{'C', MZRL_RX_BAD}, {'U', MZRL_RX_GOOD}}, false},
        {"frame split over reads", {Bytes(u.begin(), u.begin() + 8), Bytes(u.begin() + 8, u.end())}, false,
         {{'U', MZRL_RX_GOOD}}, false},
        {"split inside the header", {Bytes(u.begin(), u.begin() + 3), Bytes(u.begin() + 3, u.end())}, false,
         {{'U', MZRL_RX_GOOD}}, false},
        {"incomplete frame waits", {Bytes(u.begin(), u.end() - 1)}, false, {}, true},
        {"last byte not the end byte", {Cat({Bytes(c.begin(), c.end() - 1), {0x00}})}, false, {}, false},
        {"line error makes a good frame bad", {c}, true, {{'C', MZRL_RX_BAD}}, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        BYTE buffer[MZRL_BUFFER_SIZE];
        CMzrlParser parser;
        Recorder rec;
        DWORD verdict = MZRL_RX_NONE;
        rec.verdict = &verdict;
        std::size_t offset = 0;
        for (const Bytes& r : k.reads) {
            // New bytes go right behind those of an unfinished frame, because the parser finds the
            // earlier part in the same buffer.
            std::copy(r.begin(), r.end(), buffer + offset);
            parser.Feed(buffer, offset, r.size(), k.lineError, &verdict, rec);
            // The 16-byte 'U' frame split at 8 leaves the parser inside a frame, so the second
            // read lands at offset 8. Once no frame is open, the next read starts at 0 again.
            offset = parser.InFrame() ? offset + r.size() : 0;
        }
        ASSERT_EQ(rec.frames.size(), k.expected.size());
        for (std::size_t i = 0; i < k.expected.size(); ++i) {
            EXPECT_EQ(rec.frames[i].code, k.expected[i].first);
            EXPECT_EQ(rec.frames[i].verdict, k.expected[i].second);
        }
        EXPECT_EQ(parser.InFrame(), k.inFrameAfter);
    }
}

TEST(MzrlParser, PayloadIsReadInPlaceAndALineErrorCutsALengthThatCannotCome) {
    BYTE buffer[MZRL_BUFFER_SIZE];
    CMzrlParser parser;
    Recorder rec;
    DWORD verdict = MZRL_RX_NONE;
    rec.verdict = &verdict;
    const Bytes u = UnitFrame(7, 'U', {0x00, 0x05, 0x01, 10, 11});
    std::copy(u.begin(), u.end(), buffer);
    parser.Feed(buffer, 0, u.size(), false, &verdict, rec);
    ASSERT_EQ(rec.frames.size(), 1u);
    EXPECT_EQ(rec.frames[0].src, 7);
    EXPECT_EQ(rec.frames[0].payload, (Bytes{0x00, 0x05, 0x01, 10, 11}));
    EXPECT_EQ(rec.ends, 1);

    // The length word claims 1000 bytes, but the read holds 2 payload bytes
    // and a line error was seen: the frame ends with what is there (bad).
    Bytes f{0xAA, 0xFF, 7, 'U', 0xE8, 0x03, 1, 2, 0x00, 0x00, 0xBB};
    std::copy(f.begin(), f.end(), buffer);
    rec.frames.clear();
    parser.Feed(buffer, 0, f.size(), true, &verdict, rec);
    ASSERT_EQ(rec.frames.size(), 1u);
    // Of the 11 bytes fed, 9 are framing, which leaves 2 for the payload whatever the length word
    // claims.
    EXPECT_EQ(rec.frames[0].payload.size(), 2u);
    EXPECT_EQ(rec.frames[0].verdict, MZRL_RX_BAD);
}
