#include "network/socket_address.h"

#include <gtest/gtest.h>

namespace {

struct ParseCase {
    const char* text;
    BOOL ok;
    DWORD address;
    WORD port;
    const char* host;
};

TEST(SocketAddress, Parse) {
    const ParseCase cases[] = {
        {"192.168.1.10:4000", TRUE, 0xC0A8010A, 4000, ""},
        {"192.168.1.10", TRUE, 0xC0A8010A, 0, ""},
        {"srv01:34567", TRUE, 0, 34567, "srv01"},
        {"srv01", TRUE, 0, 0, "srv01"},
        {"127.0.0.1:", TRUE, 0x7F000001, 0, ""},
        {"10.0.0.1x", TRUE, 0x0A000001, 0, ""},
        {"10.0.0.1.7", TRUE, 0x0A000001, 0, ""},
        {"1.2.3", TRUE, 0, 0, "1.2.3"},
        {"255.255.255.255:65535", TRUE, 0xFFFFFFFF, 65535, ""},
        // A part above 255 or a port above 65535 is refused, not wrapped.
        {"192.168.1.256", FALSE, 0, 0, ""},
        {"300.1.1.1:80", FALSE, 0, 0, ""},
        {"99999999999.1.1.1", FALSE, 0, 0, ""},
        {"10.0.0.1:65536", FALSE, 0, 0, ""},
        {"srv01:99999", FALSE, 0, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Non-zero fields and an old host name make any field that Parse leaves untouched show up,
        // also in the refused rows.
        CSocketAddress a(9, 9, 9, 9, 9);
        a.SetHostName("old");
        EXPECT_EQ(a.Parse(c.text), c.ok);
        EXPECT_EQ(a.GetIpv4(), c.address);
        EXPECT_EQ(a.GetPort(), c.port);
        EXPECT_EQ(a.GetHostName(), c.host);
        EXPECT_EQ(a.Raw().sin_port, htons(c.port));  // network byte order
    }
    CSocketAddress none(1, 2, 3, 4, 5);
    EXPECT_TRUE(none.Parse(nullptr));
    EXPECT_EQ(none, CSocketAddress());
}

TEST(SocketAddress, EqualityIgnoresHostName) {
    CSocketAddress a(10, 0, 0, 1, 80), b(10, 0, 0, 1, 80);
    b.SetHostName("srv");
    EXPECT_EQ(a, b);
    EXPECT_NE(a, CSocketAddress(10, 0, 0, 1, 81));
    EXPECT_NE(a, CSocketAddress(10, 0, 0, 2, 80));
    EXPECT_EQ(a.ToString(), "10.0.0.1:80");
}

TEST(PermittedAddresses, ListsAndRanges) {
    CPermittedAddresses p;
    ASSERT_TRUE(p.Parse(CPermittedAddresses::kDefault));
    EXPECT_TRUE(p.IsPermitted(0x7F000001));
    EXPECT_FALSE(p.IsPermitted(0x7F000002));

    ASSERT_TRUE(p.Parse(" 192.168.1.0/24, 10.1.2.3;172.16.0.0/12 "));
    struct {
        DWORD address;
        bool permitted;
    } cases[] = {{0xC0A80100, true},  {0xC0A801FF, true},  {0xC0A80200, false}, {0x0A010203, true},
                 {0x0A010204, false}, {0xAC1F0001, true},  {0xAC200001, false}, {0x7F000001, false}};
    for (const auto& c : cases) EXPECT_EQ(p.IsPermitted(c.address), c.permitted) << std::hex << c.address;

    ASSERT_TRUE(p.Parse("0.0.0.0/0"));
    EXPECT_TRUE(p.IsPermitted(0x01020304));

    // Nothing listed permits nobody; a bad entry refuses the whole list.
    ASSERT_TRUE(p.Parse(""));
    EXPECT_FALSE(p.IsPermitted(0x7F000001));
    std::string bad;
    for (const char* text : {"127.0.0.300", "10.0.0.0/33", "10.0.0/8", "host", "10.0.0.1/", "1.2.3.4/8x"}) {
        // The valid first entry must not stay in force once a later one is refused.
        EXPECT_FALSE(p.Parse(std::string("127.0.0.1,") + text, &bad)) << text;
        EXPECT_EQ(bad, text);
        EXPECT_FALSE(p.IsPermitted(0x7F000001));
    }
}

}  // namespace
