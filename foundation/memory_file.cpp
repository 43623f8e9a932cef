/*
 * Implements the file interface on a byte stream, whose single position all calls share. Read and
 * Write copy through the stream, while GetBufferPtr hands out pointers into its buffer: bufferRead
 * moves the position at once, bufferWrite leaves that to a later bufferCommit. After Close the
 * position and length read as 0, and the transfer calls must no longer be used.
 */
#include "foundation/memory_file.h"

#include <algorithm>

#include "foundation/exceptions.h"

UINT CFile::GetBufferPtr(UINT, UINT, void**, void**) {
    return 0;  // no direct buffering by default
}

std::uint64_t CMemoryFile::GetPosition() const { return m_pStream ? m_pStream->GetPosition() : 0; }

std::uint64_t CMemoryFile::GetLength() const { return m_pStream ? m_pStream->GetLength() : 0; }

std::uint64_t CMemoryFile::Seek(LONG offset, UINT from) {
    // Any origin other than begin and end counts from the current position.
    int origin = CByteStream::kFromPosition;
    if (from == begin) origin = CByteStream::kFromStart;
    if (from == end) origin = CByteStream::kFromEnd;
    return m_pStream->Seek(offset, origin);
}

UINT CMemoryFile::Read(void* buffer, UINT count) {
    m_pStream->ClearError();
    // The stream's Read yields its new position, not a count: starting at 10 and ending at 14
    // gives 4.
    const UINT before = m_pStream->GetPosition();
    return m_pStream->Read(buffer, count, 1) - before;
}

void CMemoryFile::Write(const void* buffer, UINT count) {
    // An error left by an earlier call would otherwise be taken for a failure of this write.
    m_pStream->ClearError();
    m_pStream->Write(buffer, count, 1);
    if (m_pStream->IsError()) throw CFileException(CFileException::generic, 1, m_strFileName);
}

void CMemoryFile::Close() {
    m_pStream = nullptr;
    m_strFileName.clear();
}

UINT CMemoryFile::GetBufferPtr(UINT command, UINT count, void** ppStart, void** ppMax) {
    // Announces that direct buffering is available, where the base class answers 0.
    if (command == bufferCheck) return 1;
    BYTE* data = m_pStream->GetBuffer();
    const UINT position = m_pStream->GetPosition();
    switch (command) {
        case bufferCommit:
            m_pStream->Grow(count);
            // Steps over the bytes the caller placed in the buffer itself, at most to the end of
            // the capacity.
            m_pStream->Seek(static_cast<LONG>(std::min<UINT>(count, m_pStream->GetCapacity() - position)),
                            CByteStream::kFromPosition);
            return 0;
        case bufferWrite: {
            m_pStream->Grow(count);
            // Fetched again, since growing may have moved the buffer.
            data = m_pStream->GetBuffer();
            // The sum is 64-bit so that it cannot wrap. With position 90, count 20 and capacity
            // 100 the caller gets 10 bytes.
            const std::uint64_t end = std::min<std::uint64_t>(m_pStream->GetCapacity(), std::uint64_t{position} + count);
            *ppStart = data ? data + position : nullptr;
            *ppMax = data ? data + end : nullptr;
            return data ? static_cast<UINT>(end - position) : 0;
        }
        case bufferRead: {
            // A count of 0xFFFFFFFF asks for everything from the position up to the capacity.
            const std::uint64_t want = count == 0xFFFFFFFFu ? m_pStream->GetCapacity() : std::uint64_t{position} + count;
            const std::uint64_t end = std::min<std::uint64_t>(m_pStream->GetCapacity(), want);
            *ppStart = data ? data + position : nullptr;
            *ppMax = data ? data + end : nullptr;
            const UINT handed = data ? static_cast<UINT>(end - position) : 0;
            m_pStream->Seek(static_cast<LONG>(handed), CByteStream::kFromPosition);
            return handed;
        }
        default: return 0;
    }
}

void CMemoryFile::Open() { throw CNotSupportedException(); }
void CMemoryFile::Duplicate() { throw CNotSupportedException(); }
void CMemoryFile::SetLength(std::uint64_t) { throw CNotSupportedException(); }
void CMemoryFile::LockRange(std::uint64_t, std::uint64_t) { throw CNotSupportedException(); }
void CMemoryFile::UnlockRange(std::uint64_t, std::uint64_t) { throw CNotSupportedException(); }
void CMemoryFile::Abort() { throw CNotSupportedException(); }
