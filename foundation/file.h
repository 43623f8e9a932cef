// CFile: what an archive reads from and writes to. A memory file over a
// CByteStream and a disk file implement it.
#pragma once

#include <string>

#include "platform/win_types.h"

class CFile {
public:
    enum SeekPosition { begin = 0, current = 1, end = 2 };
    // GetBufferPtr commands.
    enum BufferCommand { bufferRead = 0, bufferWrite = 1, bufferCommit = 2, bufferCheck = 3 };

    virtual ~CFile() = default;
    virtual std::uint64_t GetPosition() const = 0;
    virtual std::uint64_t Seek(LONG offset, UINT from) = 0;
    virtual std::uint64_t GetLength() const = 0;
    // Returns the bytes read; fewer at the end of the data.
    virtual UINT Read(void* buffer, UINT count) = 0;
    // Throws CFileException when the bytes cannot be written.
    virtual void Write(const void* buffer, UINT count) = 0;
    virtual void Flush() {}
    virtual void Close() = 0;
    virtual UINT GetBufferPtr(UINT command, UINT count, void** ppStart, void** ppMax);

    const std::string& GetFileName() const { return m_strFileName; }
    virtual void SetFilePath(const std::string& path) { m_strFileName = path; }

protected:
    std::string m_strFileName;
};
