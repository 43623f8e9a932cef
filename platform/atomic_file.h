// Files that are written whole: a temporary file in the same folder, fsync,
// rename over the old file, folder sync. A crash or a full disk never leaves
// a half-written file, and a failed write is reported. The temporary file
// has no name while it is written (where the file system allows), so a
// process killed meanwhile leaves nothing behind.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Returns false (and the reason in *error when given) when any step failed;
// the old file is then left as it was.
bool WriteFileAtomic(const std::string& path, std::string_view data, std::string* error = nullptr);

// The same as a stream of writes: nothing shows under `path` until Commit().
// Dropping the object without Commit() removes the temporary file.
class AtomicFileWriter {
public:
    AtomicFileWriter() = default;
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    bool Open(const std::string& path, std::string* error = nullptr);
    bool Write(const void* data, std::size_t size);
    bool Write(std::string_view data) { return Write(data.data(), data.size()); }
    bool Commit(std::string* error = nullptr);
    void Abandon();
    bool IsOpen() const { return fd_ >= 0; }
    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::string temp_;  // the temporary file's name; empty while it has none
    int fd_ = -1;
    bool failed_ = false;
    int errno_ = 0;
};

// Whole-file read; false when the file cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::string* data);

}  // namespace platform
