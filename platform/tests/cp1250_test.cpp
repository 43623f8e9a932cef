/*
 * Checks conversion between UTF-8 and the one-byte code page in both directions, including bytes
 * and letters that have no counterpart.
 */
#include "platform/cp1250.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(Cp1250, EveryByteRoundTrips) {
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    EXPECT_EQ(Utf8ToCp1250(Cp1250ToUtf8(all)), all);
}

TEST(Cp1250, CzechLettersAndUnmappable) {
    const std::string utf8 = "Příliš žluťoučký kůň úpěl ďábelské ódy";
    const std::string bytes = Utf8ToCp1250(utf8);
    EXPECT_EQ(bytes.size(), Cp1250Length(utf8));
    EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 0xF8);  // ř
    EXPECT_EQ(Cp1250ToUtf8(bytes), utf8);
    // The euro sign has its own byte, 0x80; omega has none and becomes a question mark.
    EXPECT_EQ(Utf8ToCp1250("€ Ω"), std::string("\x80 ?"));
    EXPECT_EQ(Utf8ToCp1250(std::string("a\xC3")), "a?");  // cut sequence
}
