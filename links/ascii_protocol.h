// The '@' protocol of the older-family units: short ASCII frames that begin
// with '@' and end with CR. Broadcasts (address FF) go to every unit at once
// and get no reply; addressed requests carry a one-digit checksum and are
// answered with '#' (taken) or '?' (refused); a block read is answered with
// the data as hexadecimal text and an eight-digit sum of its digits.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/win_types.h"

namespace ascii {

// The fixed broadcasts: "FF0000", a command digit and its checksum.
inline constexpr std::string_view ASCII_BC_SYNC_PREPARE = "@FF000031\r";
inline constexpr std::string_view ASCII_BC_RESET_CONSUMPTION = "@FF000042\r";
inline constexpr std::string_view ASCII_BC_END = "@FF00000E\r";

inline constexpr char kFrameStart = '@';
inline constexpr char kFrameEnd = '\r';
inline constexpr char kAcknowledge = '#';
inline constexpr char kRefuse = '?';

// Characters the unit sends in answer to an addressed request other than a
// block read.
inline constexpr std::size_t kCommandReplyLength = 4;
// Bytes of unit memory per block of a block read.
inline constexpr std::size_t kReadBlockBytes = 16;
// The most bytes one block read asks for.
inline constexpr WORD kMaxReadBytes = 341;

// Characters awaited in answer to a block read of that many 16-byte blocks.
constexpr std::size_t BlockReadReplyLength(unsigned blocks) { return 32 * blocks + 12; }
// Whole 16-byte blocks that cover a byte count.
constexpr unsigned BlocksForBytes(unsigned bytes) {
    return (bytes + kReadBlockBytes - 1) / kReadBlockBytes;
}

// The unit's 11-bit memory address as the frames carry it: bits 0-7 stay,
// bits 8-10 move up to bits 9-11 (bit 8 of the result is always 0).
WORD EncodeMemoryAddress(WORD address);

// Value of a checksum character: '0'-'9' and 'A'-'F'; -1 for any other
// (lower-case letters and raw bytes do not count).
int ChecksumDigitValue(char c);
// Appends the checksum digit of everything after the leading '@', then CR.
void AppendChecksum(std::string& frame);
// Sum of the hexadecimal digit values (either case) of the text, -1 at the
// first other character.
long SumHexDigits(const char* text, std::size_t length);

// Fixed broadcast with the given command digit ('3', '4', '0').
std::string BuildBroadcast(char command);
// Clock broadcasts: hour, minute, day, month of the given minute; its year.
std::string BuildTimeBroadcast(const SYSTEMTIME& minute);
std::string BuildYearBroadcast(const SYSTEMTIME& minute);
// The full minute that follows the given time (seconds and milliseconds 0),
// with minute, hour, day, month and year rolled over.
SYSTEMTIME NextFullMinute(const SYSTEMTIME& now);

// Addressed requests; unit is the bus address (its low byte is sent).
std::string BuildCheck(WORD unit);
std::string BuildWriteStart(WORD unit);
// One write word: two characters of a block's text for the memory address.
std::string BuildWriteWord(WORD unit, WORD memoryAddress, char first, char second);
std::string BuildWriteEnd(WORD unit);
std::string BuildReadStart(WORD unit);
// blocks: 16-byte blocks to read, 1 to 255.
std::string BuildReadBlocks(WORD unit, WORD memoryAddress, unsigned blocks);

// Offset of the reply inside what arrived after a request: the first '#' or
// '?'; npos when neither came.
std::size_t FindReplyStart(const char* text, std::size_t length);
// A reply that begins with '#'.
inline bool IsAcknowledgement(const char* reply, std::size_t length) {
    return length > 0 && reply[0] == kAcknowledge;
}

// Checks the reply of a block read (starting at its first '#'): leading '#',
// at least 16 hexadecimal data characters, then eight hexadecimal digits
// equal to the sum of the data digits. Line-end characters after the sum are
// not part of it. On success the data part is [*dataOffset, +*dataLength).
bool ParseBlockReadReply(const char* reply, std::size_t length, std::size_t* dataOffset,
                         std::size_t* dataLength);

}  // namespace ascii
