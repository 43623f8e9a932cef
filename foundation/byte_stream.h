// CByteStream: the typed binary serialiser over a growable memory buffer that
// carries network messages, received frames and the small checked files.
// Items are little-endian unless byte swap is set. Strings are UTF-8 inside
// the program and Windows-1250 in the stream (a WORD length, then the bytes).
#pragma once

#include <cstring>
#include <string>
#include <type_traits>

#include "platform/win_types.h"

template <typename T>
concept StreamValue = std::is_arithmetic_v<T> && !std::is_same_v<T, long> &&
                      !std::is_same_v<T, unsigned long>;  // a stored long is 4 bytes: use LONG/DWORD

class CByteStream {
public:
    // Seek origins.
    static constexpr int kFromStart = -1;
    static constexpr int kFromPosition = 0;
    static constexpr int kFromEnd = 1;

    explicit CByteStream(UINT nGrowBy = 1024);
    // The growth step is an int so that a call with literal flags, such as
    // (FALSE, FALSE, 1024), cannot be taken for the buffer constructor.
    CByteStream(BOOL bStoring, BOOL bSwap, int nGrowBy);
    // Over a caller's buffer (not owned, never grown). With pBuffer nullptr the
    // stream allocates nSize bytes itself and owns them.
    CByteStream(void* pBuffer, UINT nSize, BOOL bStoring);
    virtual ~CByteStream();
    CByteStream(const CByteStream&) = delete;
    CByteStream& operator=(const CByteStream&) = delete;

    // Raw access.
    BOOL Write(const void* pSrc, UINT nSize, UINT nCount);
    UINT Read(void* pDst, UINT nSize, UINT nCount);
    UINT Seek(LONG nOffset, int nOrigin, BOOL bSetLength = FALSE);
    void Grow(UINT n);

    BYTE* GetBuffer() const { return m_bError ? nullptr : m_pBuffer; }
    UINT GetPosition() const { return m_nPosition; }
    UINT GetLength() const { return m_nLength; }
    UINT GetCapacity() const { return m_nCapacity; }
    UINT GetRemaining() const { return m_nLength > m_nPosition ? m_nLength - m_nPosition : 0; }
    BOOL IsStoring() const { return m_bStoring; }
    BOOL IsError() const { return m_bError; }
    BOOL OwnsBuffer() const { return m_bOwnsBuffer; }
    void ClearError() { m_bError = FALSE; }

    // Typed access.
    template <StreamValue T>
    CByteStream& operator<<(T value) {
        if (m_bStoring) Write(&value, sizeof(T), 1);
        return *this;
    }
    template <StreamValue T>
    CByteStream& operator>>(T& value) {
        if (!m_bStoring) Read(&value, sizeof(T), 1);
        return *this;
    }
    virtual CByteStream& operator<<(const std::string& text);
    virtual CByteStream& operator<<(const char* text);
    virtual CByteStream& operator>>(std::string& text);

    // Exchange by direction: insert when storing, extract when loading.
    virtual void Exchange(std::string& text);
    template <StreamValue T>
    void Exchange(T* items, UINT nCount) {
        if (m_bStoring)
            Write(items, sizeof(T), nCount);
        else
            Read(items, sizeof(T), nCount);
    }
    template <StreamValue T>
    void Exchange(T& item) {
        Exchange(&item, 1);
    }

    // Counted raw bytes: WORD length, then the bytes, never converted.
    virtual BOOL WriteCounted(const void* pData, UINT nLen);
    // Stores at most *pnMax - 1 bytes and a NUL, skips the rest of the string,
    // sets *pnMax to the number of characters stored.
    virtual void ReadCounted(char* pBuf, WORD* pnMax);

    virtual void Flip();
    virtual void Append(const CByteStream& other);
    virtual void Assign(const CByteStream& other);

    // The checked file container: check word, data, check word.
    BOOL SaveToFile(const char* path, BOOL bScramble);
    BOOL LoadFromFile(const char* path, BOOL bScrambled);

private:
    void CopyItems(BYTE* dst, const BYTE* src, UINT nSize, UINT nCount) const;
    void WriteContentOf(const BYTE* data, UINT length);

    BYTE* m_pBuffer = nullptr;
    UINT m_nPosition = 0;
    UINT m_nLength = 0;
    UINT m_nCapacity = 0;
    UINT m_nGrowBy = 0;
    BOOL m_bOwnsBuffer = TRUE;
    BOOL m_bStoring = TRUE;
    BOOL m_bError = FALSE;
    BOOL m_bSwap = FALSE;
    UINT m_nAllocated = 0;  // size of the owned block; capacity can be less while loading
};

// Table-driven reflected CRC-32 with the system's own polynomial.
DWORD Crc32(DWORD start, const BYTE* data, UINT length);

// The integrity constants of the checked file container.
inline constexpr DWORD kCheckStartHead = 0x5A4B3C2Du;
inline constexpr DWORD kCheckStartTail = 0x1E2F3A4Bu;
