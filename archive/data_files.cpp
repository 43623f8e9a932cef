/*
 * Turns the file names of the Data folder into two lists, archives and events, and answers lookups
 * in them by configuration name, year and month. Scan feeds each name through the parser and keeps
 * what parses. The folder monitor sits on top: Poll passes changes from the watch to the schedule,
 * and once the folder has been quiet it rebuilds the lists through Rescan. In client mode the
 * lists are left as they are.
 */
#include "archive/data_files.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <dirent.h>
#include <sys/stat.h>

#include "platform/cp1250.h"

namespace {

// Works on Windows-1250 bytes so that one byte is one letter. The result stays in that code page
// and serves only for comparing.
std::string Fold(const std::string& utf8) {
    std::string bytes = platform::Utf8ToCp1250(utf8);
    for (char& c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            c = static_cast<char>(std::tolower(b));
            continue;
        }
        // Windows-1250 capitals and their small letters.
        switch (b) {
            case 0x8A: case 0x8C: case 0x8D: case 0x8E: case 0x8F: c = static_cast<char>(b + 0x10); break;
            case 0xA3: c = static_cast<char>(0xB3); break;
            case 0xA5: c = static_cast<char>(0xB9); break;
            case 0xAA: c = static_cast<char>(0xBA); break;
            case 0xAF: c = static_cast<char>(0xBF); break;
            case 0xBC: c = static_cast<char>(0xBE); break;
            default:
                // Here a small letter lies 0x20 above its capital, so 0xC8 becomes 0xE8. 0xD7 is
                // the multiplication sign and would turn into the division sign.
                if (b >= 0xC0 && b <= 0xDE && b != 0xD7) c = static_cast<char>(b + 0x20);
        }
    }
    return bytes;
}

bool EqualsNoCase(const std::string& a, const char* b) {
    const std::string s(b);
    // The sizes must be compared first, since std::equal reads as many characters from s as a has.
    return a.size() == s.size() && std::equal(a.begin(), a.end(), s.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

bool SameConfigurationName(const std::string& a, const std::string& b) { return Fold(a) == Fold(b); }

// Peels the name from the right, so a configuration name may itself contain dots: "a.b.2403.kef"
// gives extension "kef", year 2024, month 3 and configuration "a.b".
DataFileName ParseDataFileName(const std::string& fileName) {
    DataFileName out;
    std::string rest = fileName;
    const auto lastDot = rest.rfind('.');
    if (lastDot != std::string::npos && lastDot != 0) {
        out.extension = rest.substr(lastDot + 1);
        rest = rest.substr(0, lastDot);
    }
    std::string yearMonth;
    const auto dot = rest.rfind('.');
    if (dot != std::string::npos) {
        yearMonth = rest.substr(dot + 1);
        out.configuration = rest.substr(0, dot);
    } else {
        // Without a second dot the configuration stays empty, which makes Scan skip the file.
        yearMonth = rest;
    }
    const auto slash = out.configuration.find_last_of("/\\");
    if (slash != std::string::npos) out.configuration = out.configuration.substr(slash + 1);
    unsigned short yy = 0, mm = 0;
    // An unreadable text gives year 1900 and month 0 (and the file is skipped).
    if (std::sscanf(yearMonth.c_str(), "%2hu%2hu", &yy, &mm) < 1)
        out.year = 1900;
    else
        out.year = static_cast<WORD>(yy < 95 ? 2000 + yy : 1900 + yy);
    out.month = mm;
    return out;
}

void CDataFileLists::Clear() {
    m_archiveFiles.clear();
    m_eventFiles.clear();
}

// Clears first, so a folder that cannot be opened leaves both lists empty.
void CDataFileLists::Scan(const std::string& dataFolder) {
    Clear();
    DIR* dir = opendir(dataFolder.c_str());
    if (!dir) return;
    std::vector<std::string> names;
    while (dirent* e = readdir(dir)) {
        const std::string name = e->d_name;
        // The entry ".." has two dots and gets past this test; the regular-file check below drops
        // it.
        if (std::count(name.begin(), name.end(), '.') < 2) continue;  // "*.*.*"
        names.push_back(name);
    }
    closedir(dir);
    // readdir promises no order. Sorting here orders both lists, so for one spelling of a name
    // 2402 comes before 2403.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        struct stat st{};
        if (stat((dataFolder + "/" + name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        const DataFileName parsed = ParseDataFileName(name);
        if (parsed.configuration.empty() || parsed.month == 0) continue;
        DATAFILEINFO info;
        info.name = parsed.configuration;
        info.size = static_cast<DWORD>(st.st_size);
        info.year = parsed.year;
        info.month = parsed.month;
        info.time = static_cast<DWORD>(st.st_mtime);
        if (EqualsNoCase(parsed.extension, "kaf"))
            m_archiveFiles.push_back(info);
        else if (EqualsNoCase(parsed.extension, "kef"))
            m_eventFiles.push_back(info);
    }
}

// Without a match pos and info stay untouched. A walk ends either with FALSE or with a hit that
// sets pos to 0; calling again after such a hit starts over from the head.
BOOL CDataFileLists::GetNext(const std::vector<DATAFILEINFO>& list, std::size_t& pos, const std::string& name,
                             DATAFILEINFO& info) {
    for (std::size_t i = pos; i < list.size(); ++i) {
        if (!SameConfigurationName(list[i].name, name)) continue;
        info = list[i];
        pos = i + 1 < list.size() ? i + 1 : 0;
        return TRUE;
    }
    return FALSE;
}

BOOL CDataFileLists::GetNextArchiveFile(std::size_t& pos, const std::string& name, DATAFILEINFO& info) const {
    return GetNext(m_archiveFiles, pos, name, info);
}

BOOL CDataFileLists::GetNextEventFile(std::size_t& pos, const std::string& name, DATAFILEINFO& info) const {
    return GetNext(m_eventFiles, pos, name, info);
}

BOOL CDataFileLists::FindDataRecord(int kind, DATAFILEINFO& key) const {
    if (kind != kArchive && kind != kEvent) return FALSE;
    for (const DATAFILEINFO& info : kind == kArchive ? m_archiveFiles : m_eventFiles) {
        // The cheap number tests come first, because comparing names converts and folds both
        // strings.
        if (info.month == key.month && info.year == key.year && SameConfigurationName(info.name, key.name)) {
            key = info;
            return TRUE;
        }
    }
    return FALSE;
}

// The mode must be stored before Rescan reads it. The lists are filled even when the watch fails
// to start; the result tells only about the watch.
bool CDataFolderMonitor::Start(const std::string& dataFolder, bool clientMode) {
    m_strFolder = dataFolder;
    m_bClientMode = clientMode;
    Rescan();
    return m_watch.Start(dataFolder);
}

void CDataFolderMonitor::Stop() { m_watch.Stop(); }

void CDataFolderMonitor::Rescan() {
    // A client's lists come from the server.
    if (!m_bClientMode) m_lists.Scan(m_strFolder);
}

bool CDataFolderMonitor::Poll(DWORD tick) {
    // In client mode local changes are ignored, but the watch is drained.
    if (m_watch.TakeChanges() && !m_bClientMode) m_schedule.OnChange(tick);
    // A change taken in this same call has an age of 0, so it cannot be due yet. With changes at
    // ticks 5000 and 5600, tick 6600 is still too early and 6601 is due.
    if (!m_schedule.IsDue(tick)) return false;
    m_schedule.Done();
    Rescan();
    return true;
}
