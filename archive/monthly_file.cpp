/*
 * Translates between a monthly file's path and its configuration name, year and month, and finds
 * neighbouring months. CMonthlyFileDoc takes its identity from the path in SetPath, which must
 * come before the lookups, since they build their key from it. Whether a month exists is decided
 * by the data-file lists, not by the disk.
 */
#include "archive/monthly_file.h"

#include <cstdio>

#include "archive/data_files.h"
#include "foundation/parsing.h"
#include "platform/program_folder.h"

MonthlyFileId MonthlyFileIdFromPath(const std::string& path) {
    const auto slash = path.find_last_of('/');
    const DataFileName parsed = ParseDataFileName(slash == std::string::npos ? path : path.substr(slash + 1));
    MonthlyFileId id;
    id.configName = parsed.configuration;
    id.year = parsed.year;
    id.month = parsed.month;
    return id;
}

void StepMonth(WORD* year, WORD* month, int delta) {
    // Months count from 0 here, and years round down for negative values: January 2004 with delta
    // -1 gives m = -1, so y drops by 12 / 12 = 1 and m becomes 11, December 2003.
    int y = *year;
    int m = *month - 1 + delta;
    y += m >= 0 ? m / 12 : -((11 - m) / 12);
    m = ((m % 12) + 12) % 12;
    *year = static_cast<WORD>(y);
    *month = static_cast<WORD>(m + 1);
}

std::string MonthlyFilePath(const std::string& path, const std::string& configName, WORD year, WORD month,
                            const char* ext) {
    const auto slash = path.find_last_of('/');
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".%02d%02d.%s", year % 100, month % 100, ext);
    return (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + configName + suffix;
}

std::string DataFolderFilePath(const std::string& configName, WORD year, WORD month, const char* ext) {
    return MonthlyFilePath(platform::ProgramPath("Data/x"), configName, year, month, ext);
}

std::string ConfigurationFilePath(const std::string& configName, const char* ext) {
    return platform::ProgramPath(configName + "." + ext);
}

int MonthDays(WORD year, WORD month) { return DaysInMonth(month, year); }

void CMonthlyFileDoc::SetPath(const std::string& path) {
    m_strPath = path;
    const MonthlyFileId id = MonthlyFileIdFromPath(path);
    m_strConfigName = id.configName;
    m_wYear = id.year;
    m_wMonth = id.month;
}

bool CMonthlyFileDoc::ListedSizeChanged(const CDataFileLists& lists) {
    DATAFILEINFO key;
    key.name = m_strConfigName;
    key.year = m_wYear;
    key.month = m_wMonth;
    // A file that is not listed counts as unchanged and the old size stays. A new size is reported
    // once, because it is stored before returning true.
    if (!lists.FindDataRecord(m_kind, key) || key.size == m_dwFileSize) return false;
    m_dwFileSize = key.size;
    return true;
}

std::string CMonthlyFileDoc::ListedMonthPath(int delta, const CDataFileLists& lists) const {
    DATAFILEINFO key;
    key.name = m_strConfigName;
    key.year = m_wYear;
    key.month = m_wMonth;
    StepMonth(&key.year, &key.month, delta);
    if (!lists.FindDataRecord(m_kind, key)) return {};
    return MonthlyFilePath(m_strPath, m_strConfigName, key.year, key.month, m_ext);
}
