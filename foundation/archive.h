// CArchive: binary serialisation of documents and records over a CFile, in
// the byte conventions of the stored files: little-endian integers, a BOOL as
// 4 bytes, strings as a counted length (a byte below 255, else 0xFF and a
// WORD below 0xFFFE, else 0xFF 0xFFFF and a DWORD) and Windows-1250 bytes.
// Running out of input throws CArchiveException(endOfFile).
#pragma once

#include <string>
#include <type_traits>
#include <vector>

#include "foundation/byte_stream.h"
#include "foundation/exceptions.h"
#include "foundation/file.h"

class CArchive {
public:
    enum Mode { store = 0, load = 1 };

    CArchive(CFile* file, Mode mode) : m_pFile(file), m_bLoading(mode == load) {}
    ~CArchive() = default;
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    bool IsLoading() const { return m_bLoading; }
    bool IsStoring() const { return !m_bLoading; }
    CFile* GetFile() const { return m_pFile; }

    // Raw bytes. Read returns the number read (short at the end of input).
    UINT Read(void* buffer, UINT count);
    void Write(const void* buffer, UINT count);
    // Reads exactly count bytes or throws endOfFile.
    void ReadExact(void* buffer, UINT count);

    template <StreamValue T>
    CArchive& operator<<(T value) {
        CheckStoring();
        Write(&value, sizeof(T));
        return *this;
    }
    template <StreamValue T>
    CArchive& operator>>(T& value) {
        CheckLoading();
        ReadExact(&value, sizeof(T));
        return *this;
    }
    CArchive& operator<<(const std::string& text);
    CArchive& operator<<(const char* text) { return *this << std::string(text ? text : ""); }
    CArchive& operator>>(std::string& text);

    // String bytes as stored, without conversion.
    void WriteStringBytes(const std::string& bytes);
    std::string ReadStringBytes();

    // The length prefix of a counted string.
    void WriteStringLength(std::uint64_t length);
    std::uint64_t ReadStringLength();

    // Bytes left in the file from the current position (reading).
    std::uint64_t Remaining() const;

    void Flush() {
        if (m_pFile) m_pFile->Flush();
    }
    void Close() { Flush(); }

private:
    void CheckStoring() const {
        if (m_bLoading) throw CArchiveException(CArchiveException::readOnly);
    }
    void CheckLoading() const {
        if (!m_bLoading) throw CArchiveException(CArchiveException::writeOnly);
    }

    CFile* m_pFile;
    bool m_bLoading;
};
