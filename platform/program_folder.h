// The program folder: the folder of the executable. The settings file, Data/,
// LOG/ and ExceptionDump.txt live there. Paths are always built from it; the
// current directory is never relied on.
#pragma once

#include <string>

namespace platform {

std::string ProgramFolder();
// Tests point the program at a temporary folder.
void SetProgramFolder(const std::string& folder);
// ProgramFolder() + "/" + relative.
std::string ProgramPath(const std::string& relative);
// Absolute path of the running executable.
std::string ExecutablePath();

}  // namespace platform
