/*
 * Turns a program into tab-separated rows whose columns match: one column per hour or segment,
 * labels or times above and values below. The text is built as UTF-8 and converted to Windows-1250
 * once, at the end.
 */
#include "units/program_text.h"

#include "platform/cp1250.h"
#include "res/string_table.h"
#include "units/program.h"

namespace program_text {

namespace {
constexpr unsigned kOn = 58166;
constexpr unsigned kOff = 58167;
}  // namespace

std::string Text(unsigned id) { return std::string(res::LoadString(id)); }

std::string SwitchState(int value) { return Text(value == kSwitchOn ? kOn : kOff); }

std::string ValueText(int type, BYTE value) {
    // Switch bytes are letters, and the number format would print 'Z' as 90.
    return type == PROGTYPE_SWITCH ? SwitchState(value) : FormatProgramValue(type, value);
}

}  // namespace program_text

std::string ExportProgramText(const CProgram& p) {
    using namespace program_text;
    std::string out = p.m_strName + "\r\n\r\n";
    const int type = static_cast<int>(p.m_dwType);
    if (type == PROGTYPE_HOURS) {
        out += Text(kHour);
        for (int h = 0; h < kProgramBytes; ++h) out += "\t" + std::to_string(h);
        out += "\r\n" + Text(kTemperature);
        for (int h = 0; h < kProgramBytes; ++h) out += "\t" + ValueText(type, p.m_abData[h]);
        // A type outside 0-3 matches neither branch, so only the name and the empty line are
        // exported.
        out += "\r\n";
    } else if (IsValidProgramType(type)) {
        out += Text(kTime);
        // All eight segments are written, including those behind the first end at 24:00.
        for (int i = 0; i < kProgramSegments; ++i)
            out += "\t" + std::to_string(p.m_abData[3 * i + 1]) + ":" + std::to_string(p.m_abData[3 * i + 2]);
        out += "\r\n" + Text(type == PROGTYPE_SWITCH ? kState : kTemperature);
        for (int i = 0; i < kProgramSegments; ++i) out += "\t" + ValueText(type, p.m_abData[3 * i]);
        out += "\r\n";
    }
    return platform::Utf8ToCp1250(out);
}
