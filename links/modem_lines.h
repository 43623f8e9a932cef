// The modem line devices: every serial device of the machine is a line on
// which a Hayes-compatible modem may sit. Lines are numbered by their place
// in the sorted device list; the number is what a configuration stores.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/win_types.h"

struct ModemLineDevice {
    std::string name;  // shown in the line list: the device name, with its product name when known
    std::string path;  // the device the call opens
};

// What a line offers, in the terms the modem dialog shows.
enum : DWORD {
    MODEM_BEARER_VOICE = 0x0001,     // an analogue telephone line
    MODEM_BEARER_DATA = 0x0002,      // unrestricted digital data (ISDN)
    MODEM_BEARER_MULTIUSE = 0x0004,  // ISDN multi-use
};
enum : DWORD {
    MODEM_MEDIA_DATAMODEM = 0x0001,
    MODEM_MEDIA_DIGITALDATA = 0x0002,
    MODEM_MEDIA_MIXED = 0x0004,
};
// Version of this line interface; from 2.0 on a line lists its device classes.
constexpr DWORD MODEM_LINE_API_VERSION = 0x00020000;
// Rate between the computer and the modem; the modem adapts to it.
constexpr DWORD MODEM_DTE_RATE = 115200;
// The device class of a line that carries a serial data stream.
inline constexpr const char* MODEM_CLASS_DATAMODEM = "comm/datamodem";

struct ModemLineCaps {
    std::string name;
    DWORD apiVersion = 0;
    DWORD bearerModes = 0;
    DWORD mediaModes = 0;
    DWORD maxRate = 0;  // bits per second between computer and modem
    std::vector<std::string> deviceClasses;
};

// The lines in number order. Tests replace the list through the source.
std::vector<ModemLineDevice> ModemLineDevices();
using ModemLineSource = std::function<std::vector<ModemLineDevice>()>;
// nullptr restores the machine's own devices.
void SetModemLineSource(ModemLineSource source);

// The serial devices listed under a sysfs tty class folder (normally
// /sys/class/tty), sorted by name with numbers in numeric order: entries
// backed by a device, without the 8250 placeholders that have no port.
std::vector<ModemLineDevice> ScanSerialDevices(const std::string& sysClassTty, const std::string& devFolder = "/dev");

// Capabilities of line number `line`; false when there is no such line.
bool GetModemLineCaps(int line, ModemLineCaps* caps);
