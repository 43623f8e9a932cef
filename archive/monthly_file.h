// The month a monthly archive or event file belongs to, and the files of
// the months before and after it.
#pragma once

#include <string>

#include "archive/data_files.h"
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

// What the archive and the event document know of their monthly file, and
// how both follow the data-file list.
class CMonthlyFileDoc {
public:
    const std::string& Path() const { return m_strPath; }
    const std::string& ConfigName() const { return m_strConfigName; }
    WORD Year() const { return m_wYear; }
    WORD Month() const { return m_wMonth; }
    DWORD FileSize() const { return m_dwFileSize; }

protected:
    CMonthlyFileDoc(CDataFileLists::Kind kind, const char* ext) : m_kind(kind), m_ext(ext) {}
    // The file, its configuration and its month.
    void SetPath(const std::string& path);
    // The list shows another size for this month's file: the size is taken.
    bool ListedSizeChanged(const CDataFileLists& lists);
    // The file of the month `delta` months away when listed, else empty.
    std::string ListedMonthPath(int delta, const CDataFileLists& lists) const;

    DWORD m_dwFileSize = 0;

private:
    CDataFileLists::Kind m_kind;
    const char* m_ext;
    std::string m_strPath;
    std::string m_strConfigName;
    WORD m_wYear = 0;
    WORD m_wMonth = 0;
};
