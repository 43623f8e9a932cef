// A program as tab-separated text: its name, an empty line, then the hours
// and values of an hourly program, or the segment ends and values (switch
// programs: states) of a segment program. Windows-1250, CR LF, decimal
// comma.
#pragma once

#include <string>

class CProgram;

std::string ExportProgramText(const CProgram& program);
