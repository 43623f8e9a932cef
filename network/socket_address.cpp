#include "network/socket_address.h"

#include <arpa/inet.h>
#include <cstring>

CSocketAddress::CSocketAddress() { Clear(); }

CSocketAddress::CSocketAddress(BYTE a, BYTE b, BYTE c, BYTE d, WORD port) {
    Clear();
    // Each byte is widened first, because shifting a promoted int of 128 or more by 24 would reach
    // its sign bit.
    SetIpv4(DWORD{a} << 24 | DWORD{b} << 16 | DWORD{c} << 8 | d);
    SetPort(port);
}

CSocketAddress::CSocketAddress(const sockaddr_in& addr) {
    Clear();
    m_addr.sin_port = addr.sin_port;
    m_addr.sin_addr = addr.sin_addr;
}

void CSocketAddress::Clear() {
    std::memset(&m_addr, 0, sizeof m_addr);
    m_addr.sin_family = AF_INET;
    m_strHost.clear();
}

bool CSocketAddress::operator==(const CSocketAddress& o) const {
    return m_addr.sin_addr.s_addr == o.m_addr.sin_addr.s_addr && m_addr.sin_port == o.m_addr.sin_port;
}

std::string CSocketAddress::ToString() const {
    const DWORD a = GetIpv4();
    return std::to_string(a >> 24) + "." + std::to_string(a >> 16 & 0xFF) + "." + std::to_string(a >> 8 & 0xFF) +
           "." + std::to_string(a & 0xFF) + ":" + std::to_string(GetPort());
}

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads a decimal number at p; limit guards against overflow. Returns false
// when there is no digit or the number exceeds limit.
bool ReadNumber(const char*& p, DWORD limit, DWORD* value) {
    if (!IsDigit(*p)) return false;
    std::uint64_t v = 0;
    while (IsDigit(*p)) {
        v = v * 10 + static_cast<unsigned>(*p - '0');
        // Checking after each digit keeps v far from 64-bit overflow. On refusal *value is
        // untouched and p rests on the digit that went too far.
        if (v > limit) return false;
        ++p;
    }
    *value = static_cast<DWORD>(v);
    return true;
}

}  // namespace

BOOL CSocketAddress::Parse(const char* text) {
    Clear();
    if (!text) return TRUE;
    // Count the leading numbers separated by dots; four of them make the text
    // numeric, anything else is a host name.
    DWORD parts[4] = {};
    int count = 0;
    const char* p = text;
    // "10.1.example" stops at the 'e' with count 2 and so becomes a host name, although it begins
    // with numbers.
    while (count < 4 && IsDigit(*p)) {
        std::uint64_t v = 0;
        while (IsDigit(*p)) {
            // Once v passes 32 bits it stops growing but the digits are still consumed, so a very
            // long number cannot wrap round to a small valid one.
            if (v <= 0xFFFFFFFFu) v = v * 10 + static_cast<unsigned>(*p - '0');
            ++p;
        }
        parts[count++] = v > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<DWORD>(v);
        if (count < 4) {
            if (*p != '.') break;
            ++p;
        }
    }
    if (count == 4) {
        for (DWORD part : parts)
            if (part > 255) {
                Clear();
                return FALSE;
            }
        DWORD port = 0;
        if (*p == ':') {
            ++p;
            // A colon without digits after it leaves the port at 0, as does no colon at all.
            if (IsDigit(*p) && !ReadNumber(p, 0xFFFF, &port)) {
                Clear();
                return FALSE;
            }
        }
        SetIpv4(parts[0] << 24 | parts[1] << 16 | parts[2] << 8 | parts[3]);
        SetPort(static_cast<WORD>(port));
        return TRUE;
    }
    const char* colon = std::strchr(text, ':');
    if (!colon) {
        m_strHost = text;
        return TRUE;
    }
    const char* q = colon + 1;
    DWORD port = 0;
    if (IsDigit(*q) && !ReadNumber(q, 0xFFFF, &port)) {
        Clear();
        return FALSE;
    }
    m_strHost.assign(text, colon);
    SetPort(static_cast<WORD>(port));
    return TRUE;
}

bool ParseDottedQuad(const std::string& text, DWORD* hostOrder) {
    const char* p = text.c_str();
    DWORD v = 0;
    for (int i = 0; i < 4; ++i) {
        DWORD part;
        const char* start = p;
        // The length test refuses padded parts such as "0001", whose value alone would pass the
        // 255 limit.
        if (!ReadNumber(p, 255, &part) || p - start > 3) return false;
        v = v << 8 | part;
        if (i < 3) {
            if (*p != '.') return false;
            ++p;
        }
    }
    if (*p) return false;
    *hostOrder = v;
    return true;
}

BOOL CPermittedAddresses::Parse(const std::string& text, std::string* bad) {
    // Emptied first so that a bad entry leaves nobody permitted, not the previous list.
    m_ranges.clear();
    std::vector<Range> ranges;
    std::size_t i = 0;
    auto isSep = [](char c) { return c == ',' || c == ';' || c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (i < text.size()) {
        while (i < text.size() && isSep(text[i])) ++i;
        std::size_t j = i;
        while (j < text.size() && !isSep(text[j])) ++j;
        if (j == i) break;
        const std::string entry = text.substr(i, j - i);
        i = j;
        const auto slash = entry.find('/');
        DWORD address;
        DWORD prefix = 32;
        bool ok = ParseDottedQuad(entry.substr(0, slash), &address);
        if (ok && slash != std::string::npos) {
            const std::string bits = entry.substr(slash + 1);
            const char* p = bits.c_str();
            ok = !bits.empty() && bits.size() <= 2 && ReadNumber(p, 32, &prefix) && !*p;
        }
        if (!ok) {
            if (bad) *bad = entry;
            return FALSE;
        }
        const DWORD mask = prefix == 0 ? 0 : 0xFFFFFFFFu << (32 - prefix);
        ranges.push_back({address & mask, mask});
    }
    m_ranges = std::move(ranges);
    return TRUE;
}

bool CPermittedAddresses::IsPermitted(DWORD hostOrder) const {
    for (const Range& r : m_ranges)
        if ((hostOrder & r.mask) == r.address) return true;
    return false;
}
