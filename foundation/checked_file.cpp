// The checked file container of CByteStream: head check word, the stored
// data (scrambled for the settings file), tail check word.
#include <array>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/byte_stream.h"
#include "platform/atomic_file.h"
#include "platform/file_read.h"

namespace {

constexpr DWORD kPolynomial = 0x82F63B78u;  // reflected

const std::array<DWORD, 256>& CrcTable() {
    // Built once; a function-local static is initialised thread-safely.
    static const std::array<DWORD, 256> table = [] {
        std::array<DWORD, 256> t{};
        for (DWORD i = 0; i < 256; ++i) {
            DWORD c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ kPolynomial : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    return table;
}

// The scrambling generator: a linear congruential sequence seeded with the
// data length, 15 bits a value.
class Scrambler {
public:
    explicit Scrambler(UINT seed) : state_(seed) {}
    BYTE Next() {
        state_ = state_ * 214013u + 2531011u;
        return static_cast<BYTE>((state_ >> 16) & 0x7FFF);
    }

private:
    DWORD state_;
};

void Scramble(BYTE* data, UINT n) {
    Scrambler gen(n);
    BYTE previousPlain = static_cast<BYTE>(n);
    for (UINT i = 0; i < n; ++i) {
        const BYTE plain = data[i];
        data[i] = static_cast<BYTE>(gen.Next() ^ plain ^ previousPlain);
        previousPlain = plain;
    }
}

void Unscramble(BYTE* data, UINT n) {
    Scrambler gen(n);
    BYTE previousPlain = static_cast<BYTE>(n);
    for (UINT i = 0; i < n; ++i) {
        const BYTE plain = static_cast<BYTE>(data[i] ^ gen.Next() ^ previousPlain);
        data[i] = plain;
        previousPlain = plain;
    }
}

void PutLe32(std::string& out, DWORD v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

DWORD Le32(const BYTE* b) {
    return DWORD{b[0]} | DWORD{b[1]} << 8 | DWORD{b[2]} << 16 | DWORD{b[3]} << 24;
}

}  // namespace

DWORD Crc32(DWORD start, const BYTE* data, UINT length) {
    // No data leaves the start value as it is, whether or not a buffer exists,
    // so an empty stream has the same check words with and without one.
    if (length == 0) return start;
    if (!data) return 0;
    const auto& table = CrcTable();
    DWORD c = ~start;
    for (UINT i = 0; i < length; ++i) c = table[(c ^ data[i]) & 0xFF] ^ (c >> 8);
    return ~c;
}

BOOL CByteStream::SaveToFile(const char* path, BOOL bScramble) {
    if (m_bError) return FALSE;
    if (bScramble && m_nLength) Scramble(m_pBuffer, m_nLength);
    const BYTE* data = m_pBuffer;
    std::string bytes;
    bytes.reserve(std::size_t{m_nLength} + 8);
    PutLe32(bytes, Crc32(kCheckStartHead, data, m_nLength));
    if (m_nLength) bytes.append(reinterpret_cast<const char*>(data), m_nLength);
    PutLe32(bytes, Crc32(kCheckStartTail, data, m_nLength));
    return platform::WriteFileAtomic(path, bytes) ? TRUE : FALSE;
}

BOOL CByteStream::LoadFromFile(const char* path, BOOL bScrambled) {
    if (m_bStoring || m_bError) return FALSE;
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return FALSE;
    struct stat st{};
    if (fstat(fd, &st) != 0 || st.st_size < 8 || static_cast<std::uint64_t>(st.st_size) - 8 > 0x7FFFFFFFu) {
        close(fd);
        return FALSE;
    }
    const UINT n = static_cast<UINT>(st.st_size - 8);
    Grow(n);
    if (m_nCapacity - m_nPosition < n || (n && !m_pBuffer)) {
        close(fd);
        return FALSE;
    }
    BYTE head[4], tail[4];
    const bool headOk = platform::ReadFull(fd, head, 4);
    const bool dataOk = headOk && platform::ReadFull(fd, m_pBuffer + m_nPosition, n);
    if (headOk && !dataOk) m_bError = TRUE;
    const bool tailOk = dataOk && platform::ReadFull(fd, tail, 4);
    close(fd);
    if (!tailOk) return FALSE;
    BYTE* data = m_pBuffer ? m_pBuffer + m_nPosition : nullptr;
    if (Le32(head) != Crc32(kCheckStartHead, data, n) || Le32(tail) != Crc32(kCheckStartTail, data, n))
        return FALSE;
    m_nLength = m_nPosition + n;
    if (bScrambled && n) Unscramble(data, n);
    return TRUE;
}
