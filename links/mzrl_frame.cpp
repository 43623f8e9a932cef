/*
 * Turns requests into framed bytes and received bytes back into frames. Both builders end in
 * BuildMzrlFrame, whose checksum runs from the destination byte to the end of the payload; the
 * parser recomputes it over the same range of the receive buffer. The parser keeps its state and
 * buffer positions between Feed calls, so bytes already fed must stay in place until the frame
 * ends.
 */
#include "links/mzrl_frame.h"

#include <array>
#include <cstring>

namespace {

// Entry i is what eight shift steps make of byte i in the high half: 1 starts as 0x0100, reaches
// 0x8000 after seven shifts, and the eighth gives 0x8005.
constexpr std::array<WORD, 256> MakeCrcTable() {
    std::array<WORD, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        WORD crc = static_cast<WORD>(i << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<WORD>(crc & 0x8000 ? (crc << 1) ^ 0x8005 : crc << 1);
        table[i] = crc;
    }
    return table;
}

constexpr std::array<WORD, 256> kCrcTable = MakeCrcTable();

}  // namespace

WORD MzrlCrc16(const BYTE* data, UINT count) {
    WORD crc = 0;
    for (UINT i = 0; i < count; ++i) crc = static_cast<WORD>((crc << 8) ^ kCrcTable[((crc >> 8) ^ data[i]) & 0xFF]);
    return crc;
}

std::size_t BuildMzrlFrame(BYTE* out, std::size_t capacity, BYTE dst, BYTE code, WORD len, const BYTE* data,
                           WORD* crc) {
    // Comes before the size check and the copy, so a null pointer is never read whatever len says.
    if (!data) len = 0;
    if (len > MZRL_MAX_PAYLOAD || capacity < MZRL_FRAME_OVERHEAD + len) return 0;
    out[0] = MZRL_FRAME_START;
    out[1] = dst;
    out[2] = MZRL_PC_ADDRESS;
    out[3] = code;
    out[4] = static_cast<BYTE>(len);
    out[5] = static_cast<BYTE>(len >> 8);
    if (len) std::memcpy(out + 6, data, len);
    // Skips the start byte. Two payload bytes make an 11-byte frame: the CRC covers out[1] to
    // out[7] and is stored in out[8] and out[9], low byte first as the parser reads it.
    const WORD c = MzrlCrc16(out + 1, 5u + len);
    out[6 + len] = static_cast<BYTE>(c);
    out[7 + len] = static_cast<BYTE>(c >> 8);
    out[8 + len] = MZRL_FRAME_END;
    if (crc) *crc = c;
    return MZRL_FRAME_OVERHEAD + len;
}

std::size_t BuildMzrlAddressFrame(BYTE* out, std::size_t capacity, BYTE dst, BYTE code, WORD address, BYTE kind,
                                  WORD len, const void* data, WORD* crc) {
    BYTE payload[MZRL_MAX_PAYLOAD];
    std::size_t n = 0;
    payload[n++] = static_cast<BYTE>(address);
    payload[n++] = static_cast<BYTE>(address >> 8);
    if (data) {
        if (kind) payload[n++] = kind;
        // Checked before the copy into the local array: 1021 data bytes fit behind the address,
        // 1020 when a kind byte is there too.
        if (n + len > MZRL_MAX_PAYLOAD) return 0;
        std::memcpy(payload + n, data, len);
        n += len;
    }
    return BuildMzrlFrame(out, capacity, dst, code, static_cast<WORD>(n), payload, crc);
}

void CMzrlParser::Feed(BYTE* buffer, std::size_t from, std::size_t count, bool lineError, DWORD* verdict,
                       Sink& sink) {
    buffer_ = buffer;
    std::size_t i = from;
    const std::size_t end = from + count;
    while (i < end) {
        const BYTE b = buffer[i];
        switch (state_) {
            case 1:
                if (b == MZRL_FRAME_START) state_ = 2;
                ++i;
                break;
            case 2:
                frame_ = MzrlRxFrame{};
                frame_.dst = b;
                dstPos_ = i;
                state_ = 3;
                ++i;
                break;
            case 3:
                frame_.src = b;
                state_ = 4;
                ++i;
                break;
            case 4:
                frame_.code = b;
                state_ = 5;
                ++i;
                break;
            case 5:
                frame_.lengthWord = b;
                state_ = 6;
                ++i;
                break;
            case 6: {
                frame_.lengthWord = static_cast<WORD>(frame_.lengthWord | (b << 8));
                ++i;
                *verdict = frame_.lengthWord & MZRL_LEN_FLAG ? MZRL_RX_FLAGGED : MZRL_RX_GOOD;
                if (frame_.lengthWord & MZRL_LEN_INVALID) {
                    state_ = 1;
                    break;
                }
                // A length word of 0x4002 means two payload bytes and a flagged verdict.
                n_ = frame_.lengthWord & MZRL_LEN_MASK;
                if (lineError) {
                    // Bytes may have been lost: do not wait for a payload that
                    // cannot come, take what is here.
                    const long present = static_cast<long>(end - i) - 3;
                    // The 3 taken off above leaves room for the CRC and the end byte: with ten
                    // bytes left, at most seven count as payload.
                    const WORD avail =
                        present >= 0 && present <= static_cast<long>(MZRL_MAX_PAYLOAD) ? static_cast<WORD>(present) : 0;
                    if (n_ > avail) n_ = avail;
                }
                got_ = 0;
                state_ = n_ > 0 ? 7 : 8;
                break;
            }
            // The payload is stepped over, not copied; got_ carries the count over to the next
            // read when it comes in pieces.
            case 7: {
                const std::size_t take = std::min<std::size_t>(n_ - got_, end - i);
                got_ = static_cast<WORD>(got_ + take);
                i += take;
                if (got_ == n_) state_ = 8;
                break;
            }
            case 8:
                crc_ = b;
                state_ = 9;
                ++i;
                break;
            case 9:
                crc_ = static_cast<WORD>(crc_ | (b << 8));
                ++i;
                if (crc_ != MzrlCrc16(buffer + dstPos_, 5u + n_) || lineError) *verdict = MZRL_RX_BAD;
                state_ = 10;
                break;
            // Bytes behind the end byte in the same read make the verdict bad, yet the frame still
            // goes to the sink, which has to look at the verdict itself.
            case 10:
                ++i;
                state_ = 1;
                sink.OnFrameEnd();
                if (b == MZRL_FRAME_END) {
                    if (i < end)
                        *verdict = MZRL_RX_BAD;
                    else if (*verdict == MZRL_RX_NONE)
                        *verdict = MZRL_RX_GOOD;
                    frame_.payload = buffer + dstPos_ + 5;
                    frame_.payloadLength = n_;
                    sink.OnFrame(frame_);
                }
                break;
        }
    }
}
