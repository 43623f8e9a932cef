// The lists of monthly archive and event files of the Data folder, and the
// quiet-time rule that decides when a changed folder is scanned again.
#pragma once

#include <string>
#include <vector>

#include "platform/folder_watch.h"
#include "platform/win_types.h"

struct DATAFILEINFO {
    std::string name;  // configuration name (UTF-8)
    DWORD size = 0;    // low 32 bits of the file size
    WORD year = 0;
    WORD month = 0;    // as written in the file name, 1-99
    DWORD time = 0;    // last write, seconds since 1970
};

// What a monthly file's name says: "<configuration>.<yymm>.<extension>".
struct DataFileName {
    std::string configuration;
    std::string extension;  // without the dot
    WORD year = 0;
    WORD month = 0;
};
DataFileName ParseDataFileName(const std::string& fileName);

class CDataFileLists {
public:
    enum Kind { kArchive = 0, kEvent = 1 };

    // Rebuilds both lists from the folder (sorted by file name).
    void Scan(const std::string& dataFolder);
    void Clear();

    const std::vector<DATAFILEINFO>& Archives() const { return m_archiveFiles; }
    const std::vector<DATAFILEINFO>& Events() const { return m_eventFiles; }
    std::vector<DATAFILEINFO>& Archives() { return m_archiveFiles; }
    std::vector<DATAFILEINFO>& Events() { return m_eventFiles; }

    // Walks the records of one configuration: pos 0 starts at the head; a
    // match leaves pos behind it (0 after the last record) and returns TRUE.
    BOOL GetNextArchiveFile(std::size_t& pos, const std::string& name, DATAFILEINFO& info) const;
    BOOL GetNextEventFile(std::size_t& pos, const std::string& name, DATAFILEINFO& info) const;
    // The record of the key's name, year and month in the archive (kind 0)
    // or event (kind 1) list, copied into key.
    BOOL FindDataRecord(int kind, DATAFILEINFO& key) const;

private:
    static BOOL GetNext(const std::vector<DATAFILEINFO>& list, std::size_t& pos, const std::string& name,
                        DATAFILEINFO& info);

    std::vector<DATAFILEINFO> m_archiveFiles;
    std::vector<DATAFILEINFO> m_eventFiles;
};

// Case-insensitive comparison of configuration names (UTF-8; ASCII letters
// and the Czech letters of Windows-1250 fold alike).
bool SameConfigurationName(const std::string& a, const std::string& b);

// A folder change starts a quiet second; the rescan is due at the first
// check more than 1000 ms after the last change.
class CRescanSchedule {
public:
    void OnChange(DWORD tick) {
        m_bPending = true;
        m_dwLastChange = tick;
    }
    bool IsDue(DWORD tick) const { return m_bPending && tick - m_dwLastChange > 1000; }
    void Done() { m_bPending = false; }
    bool IsPending() const { return m_bPending; }

private:
    bool m_bPending = false;
    DWORD m_dwLastChange = 0;
};

// The Data folder as the application follows it: the watch, the quiet
// second, and the lists rebuilt after it.
class CDataFolderMonitor {
public:
    // Starts watching; the lists are scanned at once unless clientMode.
    bool Start(const std::string& dataFolder, bool clientMode);
    void Stop();
    // Takes the waiting changes; true when the lists were rescanned now, so
    // that the caller tells the windows to reload.
    bool Poll(DWORD tick);
    void Rescan();

    CDataFileLists& Lists() { return m_lists; }
    const std::string& Folder() const { return m_strFolder; }
    // Readable when the folder changed (-1 without a watch).
    int WatchFd() const { return m_watch.fd(); }
    // A change waits for its quiet second.
    bool RescanPending() const { return m_schedule.IsPending(); }

private:
    std::string m_strFolder;
    bool m_bClientMode = false;
    platform::FolderWatch m_watch;
    CRescanSchedule m_schedule;
    CDataFileLists m_lists;
};

