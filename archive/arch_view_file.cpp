/*
 * Moves view settings between memory and a byte layout that the reading and writing code must keep
 * in the same field order. Loading from disk lets the stream unwrap the container first, then
 * hands the plain bytes to the parser, which fills a local object and moves it out only after the
 * last check.
 */
#include "archive/arch_view_file.h"

#include "foundation/byte_stream.h"
#include "platform/program_folder.h"

std::string ArchViewFilePath(const std::string& configName) {
    return platform::ProgramPath("Data/" + configName + ".caf");
}

bool ParseArchViewFile(const BYTE* data, UINT length, ArchViewFile* out) {
    CByteStream in(const_cast<BYTE*>(data), length, FALSE);
    ArchViewFile file;
    WORD n = 0;
    in >> file.version >> n;
    if (in.IsError() || in.GetPosition() != 4) return false;
    if (file.version != ARCHVIEWFILE_VERSION && file.version != ARCHVIEWFILE_VERSION_NOLIMITS) return false;
    constexpr UINT kEntrySize = 2 + 4 + 2 * ARCHIVE_VALUE_COUNT;
    file.hasLimits = file.version == ARCHVIEWFILE_VERSION;
    // Checked before the resize, so a large count in a short file allocates nothing. An entry
    // takes 2 + 4 + 56 = 62 bytes and the limits 8 per kind: two entries with five kinds need 4 +
    // 124 + 40 = 168. Extra bytes at the end are accepted.
    const UINT need = 4 + n * kEntrySize + (file.hasLimits ? 8 * kArchiveKindCount : 0);
    if (length < need) return false;
    file.entries.resize(n);
    for (ArchViewEntry& e : file.entries) {
        in >> e.address >> e.visibleMask;
        in.Exchange(e.colors.data(), ARCHIVE_VALUE_COUNT);
    }
    if (file.hasLimits) {
        in.Exchange(file.yMin.data(), kArchiveKindCount);
        in.Exchange(file.yMax.data(), kArchiveKindCount);
    }
    if (in.IsError()) return false;
    *out = std::move(file);
    return true;
}

bool ReadArchViewFile(const std::string& path, ArchViewFile* out) {
    CByteStream in(FALSE, FALSE, 1024);
    if (!in.LoadFromFile(path.c_str(), FALSE)) return false;
    return ParseArchViewFile(in.GetBuffer(), in.GetLength(), out);
}

bool WriteArchViewFile(const std::string& path, const ArchViewFile& file) {
    CByteStream out(TRUE, FALSE, 1024);
    out << ARCHVIEWFILE_VERSION << static_cast<WORD>(file.entries.size());
    // Copied because Exchange, which also fills arrays when reading, needs a writable pointer; the
    // limits are copied below for the same reason.
    for (ArchViewEntry e : file.entries) {
        out << e.address << e.visibleMask;
        out.Exchange(e.colors.data(), ARCHIVE_VALUE_COUNT);
    }
    std::array<LONG, kArchiveKindCount> yMin = file.yMin, yMax = file.yMax;
    out.Exchange(yMin.data(), kArchiveKindCount);
    out.Exchange(yMax.data(), kArchiveKindCount);
    return out.SaveToFile(path.c_str(), FALSE) != FALSE;
}
