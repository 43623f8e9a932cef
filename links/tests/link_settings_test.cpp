/*
 * Checks the settings helpers shared by the links and the capture file that logs their traffic.
 * The settings tests cover the limits: a port name that does not fit, a period with no room beyond
 * the unit band, and a handle counter that wraps. The capture test writes to a temporary folder
 * and compares the file byte for byte.
 */
#include "links/link_settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/program_folder.h"

namespace {
// Binary mode keeps the "\r\n" pairs as they were written.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
}  // namespace

TEST(LinkSettings, PortNamesTravelUncutOrNotAtAll) {
    MzrlLinkSettings s;
    EXPECT_TRUE(SetLinkPortName(s.port, "/dev/pts/12"));
    EXPECT_STREQ(s.port, "/dev/pts/12");
    EXPECT_TRUE(SetLinkPortName(s.port, "COM2"));
    EXPECT_STREQ(s.port, "COM2");
    // A name of kLinkPortNameSize characters leaves no room for the terminator. The buffer is
    // emptied, so the earlier "COM2" does not survive a refused name.
    EXPECT_FALSE(SetLinkPortName(s.port, std::string(kLinkPortNameSize, 'x')));
    EXPECT_STREQ(s.port, "");
}

TEST(LinkSettings, BusTimingNeedsAPeriodLongerThanTheUnitBand) {
    EXPECT_TRUE(ValidBusTiming(60000, 10000));
    EXPECT_TRUE(ValidBusTiming(1000, 0));
    EXPECT_FALSE(ValidBusTiming(0, 0));
    EXPECT_FALSE(ValidBusTiming(10000, 10000));
    EXPECT_FALSE(ValidBusTiming(5000, 10000));
}

// After 0xFFFFFFFF the counter would wrap to 0, which Open returns for failure, so the next handle
// is 1.
TEST(LinkSettings, HandleCounterSkipsZeroOnWrap) {
    SetLinkHandleCounter(0xFFFFFFFEu);
    EXPECT_EQ(NextLinkHandle(), 0xFFFFFFFFu);
    EXPECT_EQ(NextLinkHandle(), 1u);
    EXPECT_EQ(NextLinkHandle(), 2u);
}

TEST(CaptureFile, HexPairsLineEndsAndAFreshFileEachOpen) {
    char tmpl[] = "/tmp/capture_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    platform::SetProgramFolder(tmpl);
    CCaptureFile f;
    ASSERT_TRUE(f.Open("komunikace.txt"));
    const BYTE test[] = {0xAA, 0x01, 0xFF, 0x03, 0x00, 0x00, 0x6F, 0x8C, 0xBB};
    f.WriteHex(test, sizeof test);
    f.WriteLineEnd();
    const BYTE answer[] = {0xAA, 0xFF, 0x01, 0x43};
    f.WriteHex(answer, sizeof answer);
    f.WriteHex(answer, 2);
    f.WriteLineEnd();
    f.Close();
    const std::string path = std::string(tmpl) + "/komunikace.txt";
    EXPECT_EQ(ReadAll(path), "AA01FF0300006F8CBB\r\nAAFF0143AAFF\r\n");

    // The bare name above landed in the program folder; a full path is used as given. Opening
    // again drops the old contents, so just "x" remains.
    ASSERT_TRUE(f.Open(path));
    f.WriteText("x", 1);
    f.Close();
    EXPECT_EQ(ReadAll(path), "x");
    EXPECT_FALSE(f.Open(std::string(tmpl) + "/missing/dir/file.txt"));
    std::remove(path.c_str());
    rmdir(tmpl);
}
