// The MZRL frame of the G-family units: start byte, destination, source,
// code, length word, payload, CRC-16/UMTS, end byte; its builders and the
// byte-by-byte receive parser.
#pragma once

#include <cstddef>
#include <functional>

#include "platform/win_types.h"

constexpr BYTE MZRL_FRAME_START = 0xAA;
constexpr BYTE MZRL_FRAME_END = 0xBB;
constexpr BYTE MZRL_PC_ADDRESS = 0xFF;
constexpr WORD MZRL_LEN_FLAG = 0x4000;
constexpr WORD MZRL_LEN_MASK = 0x03FF;
// Length-word bits that no frame carries: a word with one of them is noise.
constexpr WORD MZRL_LEN_INVALID = 0xBC00;
constexpr std::size_t MZRL_FRAME_OVERHEAD = 9;
constexpr std::size_t MZRL_MAX_PAYLOAD = 1023;
constexpr std::size_t MZRL_BUFFER_SIZE = 4096;

// Verdict of one exchange.
enum : DWORD { MZRL_RX_NONE = 0, MZRL_RX_GOOD = 1, MZRL_RX_BAD = 2, MZRL_RX_FLAGGED = 3 };

// CRC-16/UMTS (polynomial 0x8005, no reflection, initial and final value 0),
// most significant bit first; 0 for an empty range. The table behind it is a
// compile-time constant, so every link reads the same table and none writes.
WORD MzrlCrc16(const BYTE* data, UINT count);

// Writes a frame from the PC (source 0xFF) into out (at least 9 + len bytes)
// and returns its size; *crc receives the CRC. data NULL gives an empty
// payload. 0 when the payload does not fit a frame or the buffer.
std::size_t BuildMzrlFrame(BYTE* out, std::size_t capacity, BYTE dst, BYTE code, WORD len, const BYTE* data,
                           WORD* crc = nullptr);
// A frame whose payload starts with the u16 unit memory address; with data,
// the kind byte follows when kind is not 0, then the len data bytes.
std::size_t BuildMzrlAddressFrame(BYTE* out, std::size_t capacity, BYTE dst, BYTE code, WORD address, BYTE kind,
                                  WORD len, const void* data, WORD* crc = nullptr);

// One frame found by the parser; the payload lies in the receive buffer.
struct MzrlRxFrame {
    WORD dst = 0xFFFF;
    WORD src = 0xFFFF;
    WORD code = 0;
    WORD lengthWord = 0;
    const BYTE* payload = nullptr;
    WORD payloadLength = 0;
};

// The receive parser. Bytes are read into one buffer and parsed in place; a
// frame split over reads is continued when the next read is appended behind
// the previous one in the same buffer.
class CMzrlParser {
public:
    struct Sink {
        virtual ~Sink() = default;
        // Every frame whose last byte is the end byte, with the verdict set.
        virtual void OnFrame(const MzrlRxFrame& frame) = 0;
        // The parser reached the end byte of a frame (good or not).
        virtual void OnFrameEnd() = 0;
    };

    // Back to state 1: look for a start byte.
    void Reset() { state_ = 1; }
    bool InFrame() const { return state_ != 1; }
    int State() const { return state_; }
    const MzrlRxFrame& Current() const { return frame_; }

    // Parses the count bytes at buffer + from. lineError: the reception had a
    // line error. *verdict is the link's verdict of the exchange.
    void Feed(BYTE* buffer, std::size_t from, std::size_t count, bool lineError, DWORD* verdict, Sink& sink);

private:
    int state_ = 1;
    MzrlRxFrame frame_;
    std::size_t dstPos_ = 0;
    WORD n_ = 0;
    WORD got_ = 0;
    WORD crc_ = 0;
    BYTE* buffer_ = nullptr;
};
