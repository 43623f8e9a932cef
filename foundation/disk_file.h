// CDiskFile: a file on disk for archives. Opened for reading it reads the
// file in place; opened for writing it writes a temporary file that replaces
// the target only when Commit() succeeds (files are written whole).
#pragma once

#include <memory>

#include "foundation/file.h"
#include "platform/atomic_file.h"

class CDiskFile : public CFile {
public:
    CDiskFile() = default;
    ~CDiskFile() override;

    bool OpenForReading(const std::string& path, int* osError = nullptr);
    bool OpenForWriting(const std::string& path, std::string* error = nullptr);
    // Makes a written file visible under its name; false (nothing replaced)
    // when any write, the sync or the rename failed.
    bool Commit(std::string* error = nullptr);

    std::uint64_t GetPosition() const override;
    std::uint64_t Seek(LONG offset, UINT from) override;
    std::uint64_t GetLength() const override;
    UINT Read(void* buffer, UINT count) override;
    void Write(const void* buffer, UINT count) override;
    // Closing a written file without Commit() discards it.
    void Close() override;

private:
    int m_fd = -1;
    std::unique_ptr<platform::AtomicFileWriter> m_writer;
    std::uint64_t m_written = 0;
};
