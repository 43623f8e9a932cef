// A program as tab-separated text: its name, an empty line, then the hours
// and values of an hourly program, or the segment ends and values (switch
// programs: states) of a segment program. Windows-1250, CR LF, decimal
// comma. The row labels are shared with the program's print form.
#pragma once

#include <string>

#include "platform/win_types.h"

class CProgram;

namespace program_text {

inline constexpr unsigned kProgram = 58027;
inline constexpr unsigned kHour = 58031;
inline constexpr unsigned kTemperature = 58032;
inline constexpr unsigned kTime = 58164;
inline constexpr unsigned kState = 58165;
inline constexpr unsigned kValidUntil = 58168;

std::string Text(unsigned id);
// "Zap" for a switch value 'Z', "Vyp" for any other.
std::string SwitchState(int value);
// A value as its program type shows it: the display value, or the switch
// state.
std::string ValueText(int type, BYTE value);

}  // namespace program_text

std::string ExportProgramText(const CProgram& program);
