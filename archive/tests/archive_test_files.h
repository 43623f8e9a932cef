// Monthly files written byte by byte for the document tests, in a program
// folder of their own, and a table of the units of open configurations.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "archive/archive_records.h"
#include "archive/unit_names.h"
#include "platform/program_folder.h"

// Makes a new folder with a Data folder in it and sets it as the program folder of the whole
// process. The destructor deletes the files but does not set the former folder back, so a test
// should have one of these at a time and keep it until its documents are done.
class TempProgramFolder {
public:
    TempProgramFolder() {
        // mkdtemp writes the final name over the X characters, so this has to be an array that can
        // be changed.
        char tmpl[] = "/tmp/zolvanta-archdoc-XXXXXX";
        path_ = mkdtemp(tmpl);
        std::filesystem::create_directories(path_ + "/Data");
        platform::SetProgramFolder(path_);
    }
    ~TempProgramFolder() { std::filesystem::remove_all(path_); }
    std::string Data(const std::string& name) const { return path_ + "/Data/" + name; }

private:
    std::string path_;
};

// Builds a record in memory with the unused places set to ARCHIVE_VALUE_END. The number of values
// is not checked, so a caller must pass at most ARCHIVE_VALUE_COUNT.
inline ARCHIVEREC Rec(BYTE kind, BYTE day, BYTE hour, BYTE minute, WORD unit, std::initializer_list<int> values) {
    ARCHIVEREC r;
    r.kind = kind;
    r.day = day;
    r.hour = hour;
    r.minute = minute;
    r.unit = unit;
    int i = 0;
    for (int v : values) r.values[i++] = static_cast<SHORT>(v);
    for (; i < ARCHIVE_VALUE_COUNT; ++i) r.values[i] = static_cast<SHORT>(ARCHIVE_VALUE_END);
    return r;
}

inline EVENTREC Event(BYTE day, BYTE hour, BYTE minute, BYTE second, WORD source, WORD code, WORD param = 0) {
    EVENTREC e;
    e.day = day;
    e.hour = hour;
    e.minute = minute;
    e.second = second;
    e.source = source;
    e.code = code;
    e.param = param;
    return e;
}

// The stored bytes of records, one after another.
template <typename Record, std::size_t Size, void (*Encode)(const Record&, BYTE*)>
std::string EncodeAll(const std::vector<Record>& records) {
    // The string gets its full size first, so that record i can be encoded straight into place at
    // i * Size.
    std::string out(records.size() * Size, '\0');
    for (std::size_t i = 0; i < records.size(); ++i) Encode(records[i], reinterpret_cast<BYTE*>(out.data()) + i * Size);
    return out;
}
inline std::string Bytes(const std::vector<ARCHIVEREC>& records) {
    return EncodeAll<ARCHIVEREC, ARCHIVEREC_SIZE, EncodeArchiveRec>(records);
}
inline std::string Bytes(const std::vector<EVENTREC>& events) {
    return EncodeAll<EVENTREC, EVENTREC_SIZE, EncodeEventRec>(events);
}

inline void WriteFile(const std::string& path, const std::string& bytes, bool append = false) {
    // The stream is a temporary and closes at the end of this statement, so the bytes can be read
    // back as soon as the function returns.
    std::ofstream(path, std::ios::binary | (append ? std::ios::app : std::ios::trunc)) << bytes;
}

// A file that cannot be opened gives an empty string, the same as an empty file.
inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class TableUnitNames : public IUnitNames {
public:
    struct Unit {
        std::string name;
        std::vector<std::string> rooms;
    };
    // The key is the configuration's name without the month, together with the unit's address.
    // Tests may change the table while a document uses it.
    std::map<std::pair<std::string, WORD>, Unit> units;

    bool FindUnitName(const std::string& configName, WORD address, std::string* name,
                      std::vector<std::string>* roomNames) override {
        const auto it = units.find({configName, address});
        if (it == units.end()) return false;
        if (name) *name = it->second.name;
        if (roomNames) *roomNames = it->second.rooms;
        return true;
    }
};
