#include "network/net_log.h"

#include <cerrno>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "network/tests/test_util.h"
#include "testsupport/test_clock.h"

using platform::MakeSystemTime;

namespace {

class NetLogTest : public nettest::ProgramFolderTest {
protected:
    std::string File(const char* name) {
        std::ifstream f(folder_ + "/LOG/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }

    testsupport::TestClock clock_{MakeSystemTime(2009, 3, 14, 10, 15, 2)};
};

TEST_F(NetLogTest, LinesGoToTheMonthlyFileInTheirFormat) {
    // The folder does not exist yet: the first line creates it.
    EXPECT_EQ(NetLogText(-1, "Listening start"), 1);
    EXPECT_EQ(NetLogText(2, "ConnInit()"), 1);
    std::string refused;
    ASSERT_TRUE(SystemErrorText(ECONNREFUSED, &refused));
    EXPECT_TRUE(NetLogError(1, ECONNREFUSED, "OnConnect() - errcode -> Restart()"));
    EXPECT_TRUE(NetLogError(-1, ECONNRESET, "OnAccept() - errcode"));

    std::string reset;
    SystemErrorText(ECONNRESET, &reset);
    EXPECT_EQ(File("LOG 2009 03.TXT"),
              "14.03.2009\t10:15:02\tListening start\r\n"
              "14.03.2009\t10:15:02\t02: ConnInit()\r\n"
              "14.03.2009\t10:15:02\t01: OnConnect() - errcode -> Restart() - 0000274D=" + refused + "\r\n"
              "14.03.2009\t10:15:02\tOnAccept() - errcode - 00002746=" + reset + "\r\n");

    // A new month starts a new file.
    clock_.Set(MakeSystemTime(2009, 4, 1, 0, 0, 7));
    NetLogText(0x1F, "Terminate");
    EXPECT_EQ(File("LOG 2009 04.TXT"), "01.04.2009\t00:00:07\t1F: Terminate\r\n");
}

TEST_F(NetLogTest, UnknownCodeAndSystemTexts) {
    EXPECT_FALSE(NetLogError(-1, 0x7FFF1234u, "OnRead() - recv data"));
    // "Neznámá chyba." in Windows-1250.
    EXPECT_EQ(File("LOG 2009 03.TXT"), "14.03.2009\t10:15:02\tOnRead() - recv data - 7FFF1234=Nezn\xE1m\xE1 chyba.\r\n");

    // System texts carry no control characters; codes without a Winsock
    // counterpart keep their own number.
    std::string text;
    ASSERT_TRUE(SystemErrorText(EPIPE, &text));
    for (char c : text) EXPECT_GE(static_cast<unsigned char>(c), 32);
    EXPECT_EQ(WinsockErrorCode(EPIPE), static_cast<DWORD>(EPIPE));
    EXPECT_EQ(WinsockErrorCode(ETIMEDOUT), 10060u);
    EXPECT_FALSE(SystemErrorText(0, &text));
}

TEST_F(NetLogTest, UnwritableFolderWritesNothingAndGoesOn) {
    // The program folder is a plain file, so the LOG folder cannot be made.
    const std::string file = folder_ + "/plain";
    std::ofstream(file) << "x";
    platform::SetProgramFolder(file);
    EXPECT_EQ(NetLogText(-1, "Listening start"), 0);
    EXPECT_FALSE(NetLogError(-1, 0x7FFF0000u, "x"));
    platform::SetProgramFolder(folder_);
    EXPECT_EQ(NetLogText(-1, "again"), 1);
}

}  // namespace
