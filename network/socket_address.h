// CSocketAddress: an IPv4 address and port, or a host name that is resolved
// when a connection is made. CPermittedAddresses: the server's list of
// client addresses it accepts.
#pragma once

#include <netinet/in.h>
#include <string>
#include <vector>

#include "platform/win_types.h"

class CSocketAddress {
public:
    CSocketAddress();  // 0.0.0.0, port 0
    CSocketAddress(BYTE a, BYTE b, BYTE c, BYTE d, WORD port);
    explicit CSocketAddress(const sockaddr_in& addr);

    // Reads "a.b.c.d[:port]" or "host[:port]". A number above 255 in a
    // numeric address or a port above 65535 is refused: the address is left
    // cleared and the result is FALSE. NULL text leaves the address cleared.
    BOOL Parse(const char* text);

    // Two addresses differ when their address bytes or ports differ; the host
    // name does not count.
    bool operator==(const CSocketAddress& o) const;
    bool operator!=(const CSocketAddress& o) const { return !(*this == o); }

    WORD GetPort() const { return ntohs(m_addr.sin_port); }
    void SetPort(WORD port) { m_addr.sin_port = htons(port); }
    // The address in host byte order (a.b.c.d = a << 24 | ...).
    DWORD GetIpv4() const { return ntohl(m_addr.sin_addr.s_addr); }
    void SetIpv4(DWORD hostOrder) { m_addr.sin_addr.s_addr = htonl(hostOrder); }
    bool IsAnyAddress() const { return m_addr.sin_addr.s_addr == 0; }
    const std::string& GetHostName() const { return m_strHost; }
    void SetHostName(const std::string& host) { m_strHost = host; }

    const sockaddr_in& Raw() const { return m_addr; }
    sockaddr_in& Raw() { return m_addr; }

    // "a.b.c.d:port" (for the log).
    std::string ToString() const;

private:
    void Clear();

    sockaddr_in m_addr;
    std::string m_strHost;
};

// Strict dotted quad "a.b.c.d", each part 0..255 of decimal digits.
bool ParseDottedQuad(const std::string& text, DWORD* hostOrder);

// The permitted client addresses: single IPv4 addresses and ranges
// "a.b.c.d/prefix", separated by commas, semicolons or blanks. An empty list
// permits nobody.
class CPermittedAddresses {
public:
    static constexpr const char* kDefault = "127.0.0.1";

    // FALSE (and the list left empty) when any entry is not an address or a
    // range; the offending entry is returned in *bad when given.
    BOOL Parse(const std::string& text, std::string* bad = nullptr);
    bool IsPermitted(DWORD hostOrder) const;
    bool IsEmpty() const { return m_ranges.empty(); }

private:
    struct Range {
        DWORD address;
        DWORD mask;
    };
    std::vector<Range> m_ranges;
};
