// The archive view-settings file: "<program folder>/Data/<configuration>.caf",
// in the checked file container without scrambling. Per unit the visible
// series and their colours, then the Y limits of the five kinds (written as
// version 0x0102; 0x0101 files have no limits).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "archive/archive_records.h"

inline constexpr WORD ARCHVIEWFILE_VERSION = 0x0102;
inline constexpr WORD ARCHVIEWFILE_VERSION_NOLIMITS = 0x0101;

struct ArchViewEntry {
    WORD address = 0;
    DWORD visibleMask = 0;
    std::array<WORD, ARCHIVE_VALUE_COUNT> colors{};
};

struct ArchViewFile {
    WORD version = ARCHVIEWFILE_VERSION;
    std::vector<ArchViewEntry> entries;
    bool hasLimits = true;
    std::array<LONG, kArchiveKindCount> yMin{};
    std::array<LONG, kArchiveKindCount> yMax{};
};

std::string ArchViewFilePath(const std::string& configName);

// False, leaving *out as it was, when the file is missing, fails the
// container's checks, is of another version or ends early.
bool ReadArchViewFile(const std::string& path, ArchViewFile* out);
// The contents as they are read (container bytes excluded).
bool ParseArchViewFile(const BYTE* data, UINT length, ArchViewFile* out);
// Always written as version 0x0102 with limits.
bool WriteArchViewFile(const std::string& path, const ArchViewFile& file);
