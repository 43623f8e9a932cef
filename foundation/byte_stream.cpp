/*
 * Packs typed items, strings and counted blocks into a memory buffer, or unpacks them from one, at
 * a single position that both directions share. Writes pass through Grow and then recheck the
 * room, so a failed growth surfaces there as an error. The error flag outlasts the call that set
 * it. Flip turns a filled stream into a readable one and back, while Assign and Append copy whole
 * contents between streams without swapping bytes.
 */
#include "foundation/byte_stream.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <vector>

#include "platform/cp1250.h"

CByteStream::CByteStream(UINT nGrowBy) : m_nGrowBy(nGrowBy) {}

CByteStream::CByteStream(BOOL bStoring, BOOL bSwap, int nGrowBy)
    : m_nGrowBy(nGrowBy > 0 ? static_cast<UINT>(nGrowBy) : 0), m_bStoring(bStoring), m_bSwap(bSwap) {}

CByteStream::CByteStream(void* pBuffer, UINT nSize, BOOL bStoring) : m_bStoring(bStoring) {
    if (pBuffer) {
        m_pBuffer = static_cast<BYTE*>(pBuffer);
        m_nCapacity = nSize;
        m_nLength = bStoring ? 0 : nSize;
        m_bOwnsBuffer = FALSE;
        return;
    }
    // At least one byte is asked for, since malloc(0) may return null and would look like a
    // failure.
    m_pBuffer = static_cast<BYTE*>(std::malloc(nSize ? nSize : 1));
    if (!m_pBuffer) {
        m_bError = TRUE;
        return;
    }
    m_nCapacity = m_nAllocated = nSize;
}

CByteStream::~CByteStream() {
    if (m_bOwnsBuffer) std::free(m_pBuffer);
}

void CByteStream::Grow(UINT n) {
    if (m_nCapacity - m_nPosition >= n) return;
    if (!m_bOwnsBuffer) return;
    // position + n + grow-by must fit a UINT; otherwise the growth fails.
    const std::uint64_t wanted = std::uint64_t{m_nPosition} + n + m_nGrowBy;
    if (wanted > std::numeric_limits<UINT>::max()) return;
    if (wanted <= m_nAllocated) {  // the block is larger than the capacity shown
        m_nCapacity = m_nAllocated;
        return;
    }
    // realloc keeps the bytes written so far and acts as malloc on a null buffer. On failure the
    // old block stays valid and in place.
    auto* p = static_cast<BYTE*>(std::realloc(m_pBuffer, static_cast<std::size_t>(wanted)));
    if (!p) return;
    m_pBuffer = p;
    m_nCapacity = m_nAllocated = static_cast<UINT>(wanted);
}

void CByteStream::CopyItems(BYTE* dst, const BYTE* src, UINT nSize, UINT nCount) const {
    const std::size_t total = std::size_t{nSize} * nCount;
    if (!m_bSwap || nSize <= 1) {
        if (total) std::memmove(dst, src, total);
        return;
    }
    // Reverses the bytes inside each item and keeps the item order: 34 12 becomes 12 34. Source
    // and destination must not overlap.
    for (UINT i = 0; i < nCount; ++i)
        for (UINT b = 0; b < nSize; ++b) dst[i * nSize + b] = src[i * nSize + (nSize - 1 - b)];
}

BOOL CByteStream::Write(const void* pSrc, UINT nSize, UINT nCount) {
    if (!m_bStoring) return FALSE;
    // Multiplied in 64 bits: 65536 items of 65536 bytes would wrap to 0 in a UINT and pass the
    // check.
    const std::uint64_t total = std::uint64_t{nSize} * nCount;
    if (total > std::numeric_limits<UINT>::max()) {
        m_bError = TRUE;
        return FALSE;
    }
    const UINT n = static_cast<UINT>(total);
    Grow(n);
    if (m_nCapacity - m_nPosition < n || (n && !m_pBuffer)) {
        m_bError = TRUE;
        return FALSE;
    }
    CopyItems(m_pBuffer + m_nPosition, static_cast<const BYTE*>(pSrc), nSize, nCount);
    m_nPosition += n;
    if (m_nPosition > m_nLength) m_nLength = m_nPosition;
    return TRUE;
}

UINT CByteStream::Read(void* pDst, UINT nSize, UINT nCount) {
    if (m_bStoring || !m_pBuffer) return m_nPosition;
    const std::uint64_t total = std::uint64_t{nSize} * nCount;
    // With too few bytes left, nothing is copied and the position stays. The return value is the
    // position after the call, not a byte count.
    if (total > GetRemaining()) {
        m_bError = TRUE;
        return m_nPosition;
    }
    CopyItems(static_cast<BYTE*>(pDst), m_pBuffer + m_nPosition, nSize, nCount);
    m_nPosition += static_cast<UINT>(total);
    return m_nPosition;
}

UINT CByteStream::Seek(LONG nOffset, int nOrigin, BOOL bSetLength) {
    const UINT previous = m_nPosition;
    std::int64_t base;
    switch (nOrigin) {
        case kFromStart: base = 0; break;
        case kFromPosition: base = m_nPosition; break;
        case kFromEnd: base = m_nLength; break;
        default: return previous;
    }
    // Targets outside the buffer stop at 0 or at the capacity: from position 10, an offset of -20
    // gives 0.
    const std::int64_t target = std::clamp<std::int64_t>(base + nOffset, 0, m_nCapacity);
    m_nPosition = static_cast<UINT>(target);
    if (m_nPosition > m_nLength || bSetLength) m_nLength = m_nPosition;
    return previous;
}

CByteStream& CByteStream::operator<<(const std::string& text) {
    const std::string bytes = platform::Utf8ToCp1250(text);
    WriteCounted(bytes.data(), static_cast<UINT>(bytes.size()));
    return *this;
}

CByteStream& CByteStream::operator<<(const char* text) { return *this << std::string(text ? text : ""); }

CByteStream& CByteStream::operator>>(std::string& text) {
    if (m_bStoring) return *this;
    WORD n = 0;
    const UINT before = m_nPosition;
    Read(&n, sizeof n, 1);
    // A string cut short puts the position back before its length word and leaves text as it was.
    if (m_bError || GetRemaining() < n) {
        m_bError = TRUE;
        m_nPosition = before;
        return *this;
    }
    text = platform::Cp1250ToUtf8(std::string_view(reinterpret_cast<const char*>(m_pBuffer + m_nPosition), n));
    m_nPosition += n;
    return *this;
}

void CByteStream::Exchange(std::string& text) {
    if (m_bStoring)
        *this << text;
    else
        *this >> text;
}

BOOL CByteStream::WriteCounted(const void* pData, UINT nLen) {
    if (!m_bStoring) return FALSE;
    const WORD n = static_cast<WORD>(nLen);
    if (!Write(&n, sizeof n, 1)) return FALSE;
    // The bytes are never swapped.
    const BOOL swap = m_bSwap;
    m_bSwap = FALSE;
    const BOOL ok = Write(pData, 1, n);
    m_bSwap = swap;
    return ok;
}

void CByteStream::ReadCounted(char* pBuf, WORD* pnMax) {
    if (m_bStoring || !pBuf || !pnMax || *pnMax < 1) return;
    WORD n = 0;
    Read(&n, sizeof n, 1);
    if (m_bError) {
        pBuf[0] = '\0';
        *pnMax = 0;
        return;
    }
    // With *pnMax 8 and a stored length of 12, 7 bytes and the NUL are kept, the Seek below skips
    // 5, and *pnMax becomes 7.
    const WORD stored = std::min<WORD>(n, static_cast<WORD>(*pnMax - 1));
    const BOOL swap = m_bSwap;
    m_bSwap = FALSE;
    Read(pBuf, 1, stored);
    m_bSwap = swap;
    if (m_bError) {
        pBuf[0] = '\0';
        *pnMax = 0;
        return;
    }
    pBuf[stored] = '\0';
    Seek(n - stored, kFromPosition);
    *pnMax = stored;
}

void CByteStream::Flip() {
    if (!m_bOwnsBuffer) {
        m_bError = TRUE;
        return;
    }
    if (m_bStoring) {
        // The capacity shrinks to the written length, so a Seek while loading stops at the end of
        // the written data. m_nAllocated keeps the real size for the way back.
        m_nCapacity = m_nLength;
    } else {
        m_nCapacity = m_nAllocated;
        m_nLength = 0;
    }
    m_bStoring = !m_bStoring;
    m_nPosition = 0;
    m_bError = FALSE;
}

void CByteStream::WriteContentOf(const BYTE* data, UINT length) {
    // Copy first: the source may be this stream's own buffer, which the
    // write can move or cut.
    std::vector<BYTE> copy(data, data + length);
    Write(copy.data(), 1, length);
}

void CByteStream::Append(const CByteStream& other) {
    if (!m_bOwnsBuffer) {
        m_bError = TRUE;
        return;
    }
    // Copied first, because other may be this stream, whose buffer Write can move and whose length
    // Flip clears.
    const std::vector<BYTE> content(other.m_pBuffer, other.m_pBuffer ? other.m_pBuffer + other.m_nLength : nullptr);
    const BOOL swap = m_bSwap;
    m_bSwap = FALSE;
    if (m_bStoring) {
        Write(content.data(), 1, static_cast<UINT>(content.size()));
    } else {
        Flip();
        Write(content.data(), 1, static_cast<UINT>(content.size()));
        Flip();
    }
    m_bSwap = swap;
}

void CByteStream::Assign(const CByteStream& other) {
    const std::vector<BYTE> content(other.m_pBuffer, other.m_pBuffer ? other.m_pBuffer + other.m_nLength : nullptr);
    // A caller's buffer is let go without being freed, and the stream owns its memory from here
    // on.
    if (!m_bOwnsBuffer) {
        m_pBuffer = nullptr;
        m_nAllocated = 0;
        m_bOwnsBuffer = TRUE;
    }
    m_nPosition = m_nLength = 0;
    // At zero capacity, new content makes Grow take up the block already owned if it is large
    // enough, or reallocate it.
    m_nCapacity = 0;
    const BOOL wasLoading = !m_bStoring;
    m_bStoring = TRUE;
    m_bError = FALSE;
    const BOOL swap = m_bSwap;
    m_bSwap = FALSE;
    WriteContentOf(content.data(), static_cast<UINT>(content.size()));
    m_bSwap = swap;
    // Restores the loading direction and rewinds, so the new content is read from its start.
    if (wasLoading) Flip();
}
