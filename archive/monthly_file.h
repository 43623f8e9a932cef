// The month a monthly archive or event file belongs to, and the files of
// the months before and after it.
#pragma once

#include <string>

#include "platform/win_types.h"

struct MonthlyFileId {
    std::string configName;  // UTF-8
    WORD year = 0;           // four digits
    WORD month = 0;
};

// "<folder>/<configuration>.<yymm>.<ext>": the configuration name and the
// month as the file name says.
MonthlyFileId MonthlyFileIdFromPath(const std::string& path);

// The month `delta` months after year/month (delta may be negative).
void StepMonth(WORD* year, WORD* month, int delta);

// The file of another month beside `path`: its folder, the configuration
// name and ".<yymm>.<ext>".
std::string MonthlyFilePath(const std::string& path, const std::string& configName, WORD year, WORD month,
                            const char* ext);

// "<program folder>/Data/<configuration>.<yymm>.<ext>": the file a window
// opens for a month of its configuration.
std::string DataFolderFilePath(const std::string& configName, WORD year, WORD month, const char* ext);
// "<program folder>/<configuration>.<ext>": the configuration itself.
std::string ConfigurationFilePath(const std::string& configName, const char* ext);

// Days of the month of a document (shorter months give shorter windows).
int MonthDays(WORD year, WORD month);
