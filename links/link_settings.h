// The settings records a unit-set document hands to its link's Open, the
// link handle counter shared by both links, and the capture file.
#pragma once

#include <cstddef>
#include <string>

#include "platform/win_types.h"

class IMzrlLinkOwner;
class IAsciiLinkOwner;

// Room for a device path as the operator typed it (COM2, ttyUSB0,
// /dev/pts/7): the name travels uncut; a longer one does not fit and fails.
constexpr std::size_t kLinkPortNameSize = 64;

// Copies name into a record's port field; false when it does not fit.
bool SetLinkPortName(char (&port)[kLinkPortNameSize], const std::string& name);

// Filled by the G-family document on its stack right before Open; the link
// copies what it needs and keeps no pointer.
struct MzrlLinkSettings {
    char port[kLinkPortNameSize] = {};
    DWORD baud = 0;
    BYTE dataBits = 8;
    BYTE parity = 0;    // 0 none, 1 odd, 2 even, 3 mark, 4 space
    BYTE stopBits = 0;  // 0 one, 1 one and a half, 2 two
    WORD dtrMode = 0;   // 0/1 on, 2 on at rest, 3 off at rest, 4 handshake
    WORD rtsMode = 0;
    DWORD waitDsr = 0;
    DWORD waitCts = 0;
    DWORD fifo = 0;
    DWORD replyTimeout = 0;  // ms
    DWORD waitBeforeSending = 0;
    DWORD period = 0;        // bus period
    DWORD unitBusTime = 0;   // the units' share at the start of each period
    DWORD captureOn = 0;
    const char* captureFile = nullptr;
    int tapiLine = -1;  // -1: the serial port named in port
    const char* dialString = nullptr;
    IMzrlLinkOwner* owner = nullptr;
};

// The older family's record; it alone carries its size.
struct AsciiLinkSettings {
    WORD size = 0;
    char port[kLinkPortNameSize] = {};
    DWORD baud = 0;
    BYTE dataBits = 8;
    BYTE parity = 0;
    BYTE stopBits = 0;
    WORD dtrMode = 0;
    WORD rtsMode = 0;
    DWORD waitDsr = 0;
    DWORD waitCts = 0;
    DWORD replyTimeout = 0;
    DWORD waitBeforeSending = 0;
    DWORD waitAfterSending = 0;
    DWORD accessPeriod = 0;
    DWORD unitBand = 0;
    DWORD transmissionType = 0;
    DWORD fifo = 0;
    DWORD captureOn = 0;
    const char* captureFile = nullptr;
    IAsciiLinkOwner* owner = nullptr;
};

// The field order and alignment of both records are fixed; with 8-byte
// pointers and the long port field their sizes are these.
static_assert(offsetof(MzrlLinkSettings, baud) == 64);
static_assert(offsetof(MzrlLinkSettings, dtrMode) == 72);
static_assert(offsetof(MzrlLinkSettings, waitDsr) == 76);
static_assert(offsetof(MzrlLinkSettings, captureOn) == 104);
static_assert(offsetof(MzrlLinkSettings, captureFile) == 112);
static_assert(offsetof(MzrlLinkSettings, tapiLine) == 120);
static_assert(offsetof(MzrlLinkSettings, owner) == 136);
static_assert(sizeof(MzrlLinkSettings) == 144);
static_assert(offsetof(AsciiLinkSettings, port) == 2);
static_assert(offsetof(AsciiLinkSettings, baud) == 68);
static_assert(offsetof(AsciiLinkSettings, dtrMode) == 76);
static_assert(offsetof(AsciiLinkSettings, captureOn) == 116);
static_assert(offsetof(AsciiLinkSettings, captureFile) == 120);
static_assert(sizeof(AsciiLinkSettings) == 136);
// What the size field of a valid AsciiLinkSettings holds.
constexpr WORD kAsciiLinkSettingsSize = sizeof(AsciiLinkSettings);

// The access period must be longer than the units' band (and so not 0).
bool ValidBusTiming(DWORD period, DWORD unitBand);

// Handles of open links, one counter for both link classes: each successful
// Open takes the next value, skipping 0 on wrap-around.
DWORD NextLinkHandle();
// Tests set the counter to check the wrap-around.
void SetLinkHandleCounter(DWORD value);

// Default capture-file name of a new link object.
inline constexpr const char* kDefaultCaptureFile = "Communication.txt";

// The capture file: a copy of the link's traffic. A relative name lies in
// the program folder.
class CCaptureFile {
public:
    CCaptureFile() = default;
    ~CCaptureFile() { Close(); }
    CCaptureFile(const CCaptureFile&) = delete;
    CCaptureFile& operator=(const CCaptureFile&) = delete;

    bool Open(const std::string& name);
    void Close();
    bool IsOpen() const { return fd_ >= 0; }

    // Bytes as pairs of upper-case hexadecimal digits, no separators.
    void WriteHex(const BYTE* data, std::size_t count);
    // Characters as they are.
    void WriteText(const char* data, std::size_t count);
    void WriteLineEnd();

private:
    void Put(const char* data, std::size_t count);
    int fd_ = -1;
};
