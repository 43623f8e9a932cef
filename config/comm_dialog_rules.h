// What the communication and modem dialogs check and compute, apart from
// their windows: the choice lists, the checks on OK, the dial string taken
// apart and put together, and the texts that describe a modem line.
#pragma once

#include <span>
#include <string>

#include "config/unit_set_doc.h"
#include "foundation/dialog_refusal.h"
#include "links/modem_lines.h"
#include "platform/win_types.h"

// The baud rates the speed list offers, in list order.
std::span<const DWORD> CommBaudRates();
// The data bits list runs from this value up to 8.
inline constexpr BYTE kCommLowestDataBits = 4;

// The older family's link polls in a period that must be longer than the
// units' band; the G family's dialog takes its numbers as typed.
DialogRefusal CheckCommDialogValues(const CommDialogValues& values, bool olderFamily);

// The modem access code: 0 (none) to 99999.
inline constexpr DWORD kMaxModemAccessCode = 99999;

// A dial string: the phone number, then an at sign and the access code
// when there is one.
struct DialParts {
    std::string phone;
    DWORD accessCode = 0;
};
DialParts SplitDialString(const std::string& dial);
std::string JoinDialString(const DialParts& parts);

// The capability texts of the modem dialog for one line (UTF-8).
struct ModemLineTexts {
    std::string apiVersion;   // 1159, "major.minor"
    std::string maxRate;      // 1158
    std::string mediaMode;    // 1162
    std::string bearerMode;   // 1161
    std::string serialClass;  // 1160
};
// haveCaps false: the capabilities could not be read ("-" in the fields).
ModemLineTexts DescribeModemLine(bool haveCaps, const ModemLineCaps& caps);
