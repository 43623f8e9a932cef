/*
 * Works out the checks and texts of the dialogs from plain values, with no state kept between
 * calls. A refusal carries the control and the message to show, and most display texts come from
 * the string resources. Splitting undoes joining as long as the phone number itself holds no at
 * sign.
 */
#include "config/comm_dialog_rules.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "res/string_table.h"

namespace {

constexpr DWORD kBaudRates[] = {110, 300, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200, 230400, 460800, 921600};

enum : UINT {
    IDS_COMM_PERIOD_NOT_LONGER = 201050,
    IDS_MODEM_RATE = 172010,
    IDS_MODEM_NOT_KNOWN = 172011,
    IDS_MODEM_NO_CAPS = 172012,
    IDS_YES = 58145,
    IDS_NO = 58146,
    IDS_MEDIA_DIGITAL = 58204,
    IDS_MEDIA_MIXED = 58205,
    IDS_MEDIA_DATAMODEM = 58206,
    IDS_BEARER_DATA = 58207,
    IDS_BEARER_MULTIUSE = 58208,
    IDS_BEARER_VOICE = 58209,
    IDS_UNSUPPORTED = 58210,
};
constexpr int IDC_ACCESS_PERIOD = 1057;

std::string Text(UINT id) { return std::string(res::LoadString(id)); }

bool EqualNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // tolower needs the value of an unsigned char; a negative char would be undefined
               // behaviour.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

std::span<const DWORD> CommBaudRates() { return kBaudRates; }

// A period equal to the band is refused as well: with a band of 5 seconds, 5 fails and 6 passes.
DialogRefusal CheckCommDialogValues(const CommDialogValues& v, bool olderFamily) {
    // The link refuses to open with such a period and could not poll.
    if (olderFamily && !(v.accessSeconds > 0 && v.accessSeconds > v.bandSeconds))
        return DialogRefusal::Message(IDC_ACCESS_PERIOD, IDS_COMM_PERIOD_NOT_LONGER);
    return {};
}

DialParts SplitDialString(const std::string& dial) {
    const std::size_t at = dial.find('@');
    if (at == std::string::npos) return {dial, 0};
    DialParts parts{dial.substr(0, at), 0};
    // The decimal number after the at sign: its leading digits.
    const char* first = dial.data() + at + 1;
    const char* last = dial.data() + dial.size();
    DWORD code = 0;
    // Missing digits or a number too large for a DWORD keep code 0: "555@" and "555@x" give 0,
    // while "555@12x" gives 12.
    const auto [end, ec] = std::from_chars(first, last, code);
    if (ec == std::errc() && end != first) parts.accessCode = code;
    return parts;
}

std::string JoinDialString(const DialParts& parts) {
    // Code 0 drops the at sign, so "555@0" split and joined again comes back as "555".
    if (parts.accessCode == 0) return parts.phone;
    return parts.phone + "@" + std::to_string(parts.accessCode);
}

ModemLineTexts DescribeModemLine(bool haveCaps, const ModemLineCaps& caps) {
    ModemLineTexts t;
    // Major is in the high word, minor in the low: 0x00020001 gives "2.1". This comes before the
    // test of haveCaps, so the version shows even when the capabilities could not be read.
    if (caps.apiVersion)
        t.apiVersion = std::to_string(caps.apiVersion >> 16) + "." + std::to_string(caps.apiVersion & 0xFFFF);
    if (!haveCaps) {
        t.maxRate = t.mediaMode = t.bearerMode = t.serialClass = Text(IDS_MODEM_NO_CAPS);
        return t;
    }
    t.maxRate = res::FormatString(IDS_MODEM_RATE, static_cast<int>(caps.maxRate));
    // Several mode bits can be set at once; the first match in this order is shown, so digital
    // wins over datamodem.
    if (caps.mediaModes & MODEM_MEDIA_DIGITALDATA)
        t.mediaMode = Text(IDS_MEDIA_DIGITAL);
    else if (caps.mediaModes & MODEM_MEDIA_MIXED)
        t.mediaMode = Text(IDS_MEDIA_MIXED);
    else if (caps.mediaModes & MODEM_MEDIA_DATAMODEM)
        t.mediaMode = Text(IDS_MEDIA_DATAMODEM);
    else
        t.mediaMode = Text(IDS_UNSUPPORTED);
    if (caps.bearerModes & MODEM_BEARER_DATA)
        t.bearerMode = Text(IDS_BEARER_DATA);
    else if (caps.bearerModes & MODEM_BEARER_MULTIUSE)
        t.bearerMode = Text(IDS_BEARER_MULTIUSE);
    else if (caps.bearerModes & MODEM_BEARER_VOICE)
        t.bearerMode = Text(IDS_BEARER_VOICE);
    else
        t.bearerMode = Text(IDS_UNSUPPORTED);
    // With an older API version or no class names the answer is "not known", which is kept apart
    // from No.
    if (caps.apiVersion >= MODEM_LINE_API_VERSION && !caps.deviceClasses.empty()) {
        const bool serial = std::any_of(caps.deviceClasses.begin(), caps.deviceClasses.end(),
                                        [](const std::string& c) { return EqualNoCase(c, MODEM_CLASS_DATAMODEM); });
        t.serialClass = Text(serial ? IDS_YES : IDS_NO);
    } else {
        t.serialClass = Text(IDS_MODEM_NOT_KNOWN);
    }
    return t;
}
