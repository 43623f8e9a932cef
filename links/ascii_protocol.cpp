/*
 * Builds request and broadcast frames as strings and checks what a unit sends back. An addressed
 * frame begins in AddressedFrame with '@' and two unit digits, gains its command or its address
 * and data, and is closed by AppendChecksum, which must come last because it sums what the frame
 * holds by then. Received text goes through FindReplyStart, which locates the reply, and for a
 * block read on to ParseBlockReadReply. The functions keep nothing between calls.
 */
#include "links/ascii_protocol.h"

#include <cstdio>

#include "foundation/parsing.h"

namespace ascii {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";
// The shortest data part a block-read reply may carry.
constexpr std::size_t kMinReplyData = 16;

// Writes the highest digit first and drops bits beyond the given digits: 0x223 gives "223" with 3
// digits and "23" with 2.
void AppendHex(std::string& s, unsigned value, int digits) {
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) s += kHexDigits[(value >> shift) & 0x0F];
}

std::string AddressedFrame(WORD unit) {
    std::string frame(1, kFrameStart);
    AppendHex(frame, unit & 0xFF, 2);
    return frame;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

// Example: 0x123 gives (0x100 << 1) | 0x23 = 0x223. Bits above bit 10 are dropped, so the largest
// result is 0xEFF and three hexadecimal digits hold it.
WORD EncodeMemoryAddress(WORD address) {
    return static_cast<WORD>(((address & 0x700) << 1) | (address & 0xFF));
}

int ChecksumDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

void AppendChecksum(std::string& frame) {
    unsigned sum = 0;
    // Characters without a digit value are skipped, not refused, and only the low four bits of the
    // sum are sent: "@FF00003" sums to 15 + 15 + 3 = 33 = 0x21, so the digit is '1'.
    for (std::size_t i = 1; i < frame.size(); ++i) {
        const int v = ChecksumDigitValue(frame[i]);
        if (v >= 0) sum += static_cast<unsigned>(v);
    }
    frame += kHexDigits[sum & 0x0F];
    frame += kFrameEnd;
}

// Empty text gives 0, so only a negative result means failure.
long SumHexDigits(const char* text, std::size_t length) {
    long sum = 0;
    for (std::size_t i = 0; i < length; ++i) {
        const int v = HexValue(text[i]);
        if (v < 0) return -1;
        sum += v;
    }
    return sum;
}

std::string BuildBroadcast(char command) {
    std::string frame = "@FF0000";
    frame += command;
    AppendChecksum(frame);
    return frame;
}

std::string BuildTimeBroadcast(const SYSTEMTIME& minute) {
    char text[32];
    // The remainders hold each field to two digits. Clock frames carry no checksum: 13:05 on 7
    // April becomes "@13050704" and CR.
    std::snprintf(text, sizeof text, "@%02d%02d%02d%02d\r", minute.wHour % 100, minute.wMinute % 100,
                  minute.wDay % 100, minute.wMonth % 100);
    return text;
}

std::string BuildYearBroadcast(const SYSTEMTIME& minute) {
    char text[16];
    std::snprintf(text, sizeof text, "@%04d\r", minute.wYear % 10000);
    return text;
}

SYSTEMTIME NextFullMinute(const SYSTEMTIME& now) {
    SYSTEMTIME t = now;
    // NormalizeSystemTime has to carry this second 60 into the minute: 10:59:30 becomes 11:00:00.
    // A time already at second 0 also moves on by a whole minute.
    t.wSecond = 60;
    t.wMilliseconds = 0;
    NormalizeSystemTime(&t);
    return t;
}

std::string BuildCheck(WORD unit) {
    std::string frame = AddressedFrame(unit) + '0';
    AppendChecksum(frame);
    return frame;
}

std::string BuildWriteStart(WORD unit) {
    std::string frame = AddressedFrame(unit) + '1';
    AppendChecksum(frame);
    return frame;
}

// Example: unit 5, address 0x123 and the characters '4' and 'A' give "@052234A"; the digits sum to
// 26 = 0x1A, so 'A' and CR follow.
std::string BuildWriteWord(WORD unit, WORD memoryAddress, char first, char second) {
    std::string frame = AddressedFrame(unit);
    AppendHex(frame, EncodeMemoryAddress(memoryAddress), 3);
    frame += first;
    frame += second;
    AppendChecksum(frame);
    return frame;
}

std::string BuildWriteEnd(WORD unit) {
    // "FFF" stands where a write word has its address and cannot be mistaken for one, since an
    // encoded address has bit 8 clear.
    std::string frame = AddressedFrame(unit) + "FFF00";
    AppendChecksum(frame);
    return frame;
}

std::string BuildReadStart(WORD unit) {
    std::string frame = AddressedFrame(unit) + '2';
    AppendChecksum(frame);
    return frame;
}

std::string BuildReadBlocks(WORD unit, WORD memoryAddress, unsigned blocks) {
    std::string frame = AddressedFrame(unit);
    AppendHex(frame, EncodeMemoryAddress(memoryAddress), 3);
    AppendHex(frame, blocks & 0xFF, 2);
    AppendChecksum(frame);
    return frame;
}

std::size_t FindReplyStart(const char* text, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i)
        if (text[i] == kAcknowledge || text[i] == kRefuse) return i;
    return std::string::npos;
}

bool ParseBlockReadReply(const char* reply, std::size_t length, std::size_t* dataOffset,
                         std::size_t* dataLength) {
    std::size_t begin = 0;
    while (begin < length && reply[begin] == kAcknowledge) ++begin;
    // A refusal ends here, as it begins with '?' and not '#'.
    if (begin == 0) return false;
    // What a unit may send after the sum (its line end) is not part of it.
    std::size_t end = length;
    while (end > begin && static_cast<unsigned char>(reply[end - 1]) < 0x20) --end;
    // The 8 are the digits of the sum. Testing the length first keeps the subtraction below from
    // wrapping around.
    if (end - begin < kMinReplyData + 8) return false;
    const std::size_t count = end - begin - 8;
    const long sum = SumHexDigits(reply + begin, count);
    if (sum < 0) return false;
    // Checked separately so that ParseHex is given hexadecimal digits only. Sixteen data digits
    // 'F', for example, need the sum "000000F0" (16 * 15 = 240).
    if (SumHexDigits(reply + begin + count, 8) < 0) return false;
    if (ParseHex(reply + begin + count, 8) != static_cast<DWORD>(sum)) return false;
    *dataOffset = begin;
    *dataLength = count;
    return true;
}

}  // namespace ascii
