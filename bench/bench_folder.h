// A program folder of its own for a benchmark, with its Data folder,
// removed at the end; the plain write of a whole file, and the plain read
// and sort of a monthly file that the documents' loading is measured against.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/program_folder.h"
#include "platform/win_types.h"

class BenchFolder {
public:
    BenchFolder() {
        char tmpl[] = "/tmp/zolvanta-bench-XXXXXX";
        if (!mkdtemp(tmpl)) std::abort();
        path_ = tmpl;
        platform::SetProgramFolder(path_);
        std::filesystem::create_directories(path_ + "/Data");
    }
    ~BenchFolder() { std::filesystem::remove_all(path_); }
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;
    std::string Data(const std::string& name) const { return path_ + "/Data/" + name; }

private:
    std::string path_;
};

// Writes (or appends) the bytes with one write(); a failure ends the run.
inline void WriteBenchFile(const std::string& path, const std::vector<BYTE>& bytes, bool append = false) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC), 0666);
    if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::abort();
    close(fd);
}

// The file read into records with one pread() and sorted by `key`; empty
// when it cannot be read.
template <typename Record, typename Key>
std::vector<Record> PlainReadAndSort(const std::string& path, Key key) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    const off_t size = fd >= 0 ? lseek(fd, 0, SEEK_END) : 0;
    std::vector<Record> records(static_cast<std::size_t>(size > 0 ? size : 0) / sizeof(Record));
    const auto bytes = static_cast<ssize_t>(records.size() * sizeof(Record));
    if (fd < 0 || pread(fd, records.data(), static_cast<std::size_t>(bytes), 0) != bytes) records.clear();
    if (fd >= 0) close(fd);
    std::sort(records.begin(), records.end(), [&](const Record& a, const Record& b) { return key(a) < key(b); });
    return records;
}
