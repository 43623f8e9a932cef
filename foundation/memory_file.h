// CMemoryFile: a file over a caller's CByteStream, so that archive
// serialisation reads and writes network messages in memory. The stream
// belongs to the caller and outlives the file object.
#pragma once

#include "foundation/byte_stream.h"
#include "foundation/file.h"

class CMemoryFile : public CFile {
public:
    explicit CMemoryFile(CByteStream* stream) : m_pStream(stream) {}

    std::uint64_t GetPosition() const override;
    std::uint64_t Seek(LONG offset, UINT from) override;
    std::uint64_t GetLength() const override;
    UINT Read(void* buffer, UINT count) override;
    void Write(const void* buffer, UINT count) override;
    void Flush() override {}
    void Close() override;
    UINT GetBufferPtr(UINT command, UINT count, void** ppStart, void** ppMax) override;

    // Unsupported operations of a memory file.
    [[noreturn]] void Open();
    [[noreturn]] void Duplicate();
    [[noreturn]] void SetLength(std::uint64_t);
    [[noreturn]] void LockRange(std::uint64_t, std::uint64_t);
    [[noreturn]] void UnlockRange(std::uint64_t, std::uint64_t);
    [[noreturn]] void Abort();

    void SetFileName(const std::string& name) { m_strFileName = name; }
    CByteStream* GetStream() const { return m_pStream; }

private:
    CByteStream* m_pStream;
};
