/*
 * Moves raw bytes and counted strings between memory and a CFile in one fixed direction; each
 * transfer first checks that direction and throws if it is wrong. Text passes from conversion to
 * length prefix to bytes when storing, and back in reverse when loading. A caller that handles the
 * length and the bytes separately must keep that order, since the file position is the only
 * cursor.
 */
#include "foundation/archive.h"

#include "platform/cp1250.h"

UINT CArchive::Read(void* buffer, UINT count) {
    CheckLoading();
    return count ? m_pFile->Read(buffer, count) : 0;
}

void CArchive::Write(const void* buffer, UINT count) {
    CheckStoring();
    if (count) m_pFile->Write(buffer, count);
}

void CArchive::ReadExact(void* buffer, UINT count) {
    if (Read(buffer, count) != count) throw CArchiveException(CArchiveException::endOfFile, m_pFile->GetFileName());
}

std::uint64_t CArchive::Remaining() const {
    const std::uint64_t length = m_pFile->GetLength();
    const std::uint64_t position = m_pFile->GetPosition();
    // A position at or past the end gives 0, not an unsigned wrap to a huge count.
    return length > position ? length - position : 0;
}

void CArchive::WriteStringLength(std::uint64_t length) {
    // A length of 300 is stored as FF 2C 01. 65534 already takes the DWORD form, because as a WORD
    // it would read back as the wide-character marker.
    if (length < 0xFF) {
        *this << static_cast<BYTE>(length);
    } else if (length < 0xFFFE) {
        *this << static_cast<BYTE>(0xFF) << static_cast<WORD>(length);
    } else {
        *this << static_cast<BYTE>(0xFF) << static_cast<WORD>(0xFFFF) << static_cast<DWORD>(length);
    }
}

std::uint64_t CArchive::ReadStringLength() {
    BYTE b = 0;
    *this >> b;
    if (b < 0xFF) return b;
    WORD w = 0;
    *this >> w;
    // 0xFFFE marks a wide-character string, which no file of this system holds.
    if (w == 0xFFFE) throw CArchiveException(CArchiveException::badSchema, m_pFile->GetFileName());
    if (w < 0xFFFF) return w;
    DWORD d = 0;
    *this >> d;
    return d;
}

void CArchive::WriteStringBytes(const std::string& bytes) {
    WriteStringLength(bytes.size());
    Write(bytes.data(), static_cast<UINT>(bytes.size()));
}

std::string CArchive::ReadStringBytes() {
    const std::uint64_t length = ReadStringLength();
    // Checked against what is left before anything is allocated.
    if (length > Remaining()) throw CArchiveException(CArchiveException::endOfFile, m_pFile->GetFileName());
    std::string bytes(static_cast<std::size_t>(length), '\0');
    ReadExact(bytes.data(), static_cast<UINT>(length));
    return bytes;
}

CArchive& CArchive::operator<<(const std::string& text) {
    CheckStoring();
    WriteStringBytes(platform::Utf8ToCp1250(text));
    return *this;
}

CArchive& CArchive::operator>>(std::string& text) {
    CheckLoading();
    text = platform::Cp1250ToUtf8(ReadStringBytes());
    return *this;
}
