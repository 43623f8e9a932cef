// Child processes that fail in each major way: the record they append and
// their exit code.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <regex>
#include <string>

#include "shell/tests/crash_run.h"

namespace {

// The record's leading line break, time and date. Hour, day and month may have one digit; minutes
// and seconds have two.
const std::string kRecordHead = R"(\r\n\d{1,2}:\d\d:\d\d \d{1,2}\.\d{1,2}\.\d{4}: )";

class CrashTest : public testing::Test {
protected:
    // A skipped test leaves SetUp before the folder is made, which is why TearDown checks for an
    // empty name.
    void SetUp() override {
        if (kSanitizedBuild) GTEST_SKIP() << "faults on purpose";
        folder_ = MakeTempFolder();
        ASSERT_FALSE(folder_.empty());
    }
    void TearDown() override {
        if (!folder_.empty()) RemoveFolder(folder_);
    }
    std::string folder_;
};

// The thread name, kind and description are pasted into a regular expression as they stand, so a
// dot that is meant literally must be escaped in the table.
struct FatalCase {
    const char* mode;
    const char* threadName;
    const char* description;  // the line after the detection line
    const char* kind;         // 'SYSTEM' or 'SW'
};

class FatalCrash : public CrashTest, public testing::WithParamInterface<FatalCase> {};

TEST_P(FatalCrash, AppendsOneRecordAndEndsWithCodeThree) {
    const FatalCase& c = GetParam();
    // The 0 is the notice time in seconds, so these runs do not wait out a countdown.
    const CrashRun run = RunCrashHelper(c.mode, folder_, 0);
    EXPECT_EQ(run.exitCode, 3) << "signal " << run.signal;
    EXPECT_FALSE(run.normalExit);
    ASSERT_TRUE(run.dumpExists);
    // A newly created dump file is readable and writable by its owner only.
    EXPECT_EQ(run.dumpMode, 0600u);
    // The number of address digits may vary from 8 to 16, while the registers have a fixed 16. The
    // search runs on the UTF-8 text because the pattern holds Czech letters.
    const std::regex record(kRecordHead + c.threadName + "\r\nProgram detekoval " + c.kind +
                            " vyjímku při provádění instrukce na adrese: [0-9A-F]{8,16}\\.\r\n" + c.description +
                            "\r\nRAX: [0-9A-F]{16}  RBX: ");
    EXPECT_TRUE(std::regex_search(run.dumpUtf8, record)) << run.dumpUtf8;
    EXPECT_NE(run.dumpUtf8.find("\r\nRBP: "), std::string::npos);
    EXPECT_NE(run.dumpUtf8.find("\r\nMXCSR: "), std::string::npos);
    // One record only.
    EXPECT_EQ(run.dumpUtf8.find("Program detekoval"), run.dumpUtf8.rfind("Program detekoval"));
}

// "null-read" and "terminate" fault outside a named thread and so share one thread name. An
// escaped C++ exception gives the same code whether it leaves a StartThread body or a plain
// std::thread.
INSTANTIATE_TEST_SUITE_P(
    Faults, FatalCrash,
    testing::Values(
        FatalCase{"null-write", "Pracovní tok dokumentu G",
                  R"(Pokus o 'WRITE' přístup paměti na adrese: 00000000\.)", "'SYSTEM'"},
        FatalCase{"null-read", "Cizí tok aplikace", R"(Pokus o 'READ' přístup paměti na adrese: 00000000\.)",
                  "'SYSTEM'"},
        FatalCase{"divide", "Hlavní tok okna", R"(Celočíselné dělení nulou\.)", "'SYSTEM'"},
        FatalCase{"float-divide", "Pracovní tok dokumentu G", R"(Dělení nulou v plovoucí řádové čárce\.)",
                  "'SYSTEM'"},
        FatalCase{"throw", "Tok archivace dat", R"(Neznámá vyjímka s kódem E06D7363\.)", "'SW'"},
        FatalCase{"terminate", "Cizí tok aplikace", R"(Neznámá vyjímka s kódem E06D7363\.)", "'SW'"},
        FatalCase{"overflow", "Tok MZRL komunikace s ŘJ", R"(Přetečení zásobníku\.)", "'SYSTEM'"},
        FatalCase{"overflow-main", "Hlavní tok okna", R"(Přetečení zásobníku\.)", "'SYSTEM'"},
        FatalCase{"illegal", "Tok původní komunikace s ŘJ", R"(Neplatná instrukce\.)", "'SYSTEM'"}),
    [](const testing::TestParamInfo<FatalCase>& info) {
        std::string name = info.param.mode;
        // Test names may hold only letters, digits and underscores, so "null-write" becomes
        // "null_write".
        for (char& ch : name)
            if (ch == '-') ch = '_';
        return name;
    });

TEST_F(CrashTest, StackBytesOfAReadableStackAndNoneOfAnOverflowedOne) {
    const CrashRun fault = RunCrashHelper("null-write", folder_, 0);
    // Asks for one full row of 16 bytes: 15 followed by a space and perhaps one more, then the
    // last one.
    EXPECT_TRUE(std::regex_search(fault.dumpRaw, std::regex("\r\nStack:\r\n([0-9A-F]{2} ( )?){15}[0-9A-F]{2} \r\n")))
        << fault.dumpRaw;
    // The dump file is appended to, so the second run needs a new folder. Otherwise the "Stack:"
    // of the first record would be found below.
    RemoveFolder(folder_);
    folder_ = MakeTempFolder();
    const CrashRun overflow = RunCrashHelper("overflow", folder_, 0);
    EXPECT_EQ(overflow.exitCode, 3);
    EXPECT_EQ(overflow.dumpRaw.find("Stack:"), std::string::npos);
}

TEST_F(CrashTest, AppendsToAnExistingFileWithoutTruncating) {
    const std::string path = folder_ + "/ExceptionDump.txt";
    {
        std::ofstream out(path, std::ios::binary);
        out << "earlier record\r\n";
    }
    // Differs from the 0600 of a new file, so the check at the end shows that the helper kept the
    // mode of the existing one.
    chmod(path.c_str(), 0640);
    const CrashRun run = RunCrashHelper("divide", folder_, 0);
    EXPECT_EQ(run.exitCode, 3);
    // With position 0, rfind only tests whether the text starts with the earlier record.
    EXPECT_EQ(run.dumpRaw.rfind("earlier record\r\n", 0), 0u);
    EXPECT_NE(run.dumpUtf8.find("Celočíselné dělení nulou."), std::string::npos);
    EXPECT_EQ(run.dumpMode, 0640u);
}

TEST_F(CrashTest, WarningsAreWrittenAndTheThreadContinues) {
    const CrashRun run = RunCrashHelper("warnings", folder_, 0);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.normalExit);
    const std::regex first(kRecordHead +
                           "Pracovní tok dokumentu\r\nProgram detekoval 'SW' vyjímku při provádění instrukce na "
                           "adrese: [0-9A-F]{8,16}\\.\r\nNeznámá vyjímka s kódem A0000001\\.\r\nRAX: ");
    // The head already begins with a line break, so the two breaks before it require the empty
    // line that ends the first record.
    const std::regex second("\r\n\r\n" + kRecordHead +
                            "Pracovní tok dokumentu\r\nProgram detekoval 'SYSTEM' vyjímku při provádění instrukce "
                            "na adrese: [0-9A-F]{8,16}\\.\r\nDosažení bodu přerušení\\.\r\nRAX: ");
    std::smatch a, b;
    ASSERT_TRUE(std::regex_search(run.dumpUtf8, a, first)) << run.dumpUtf8;
    ASSERT_TRUE(std::regex_search(run.dumpUtf8, b, second)) << run.dumpUtf8;
    // The folder is new, so the first record must start the file with nothing before it.
    EXPECT_EQ(a.position(0), 0);
    EXPECT_GT(b.position(0), a.position(0));
    // Each record ends with an empty line before the next one's time.
    EXPECT_EQ(run.dumpUtf8.substr(run.dumpUtf8.size() - 4), "\r\n\r\n");
}

TEST_F(CrashTest, FaultWhileWritingTheDumpEndsWithCodeThree) {
    const CrashRun run = RunCrashHelper("nested", folder_, 0);
    EXPECT_EQ(run.exitCode, 3) << "signal " << run.signal;
    EXPECT_FALSE(run.normalExit);
    EXPECT_TRUE(run.dumpExists);
    // The file exists but is empty: the hook faults after the file was created and before any of
    // the record reached it.
    EXPECT_EQ(run.dumpRaw, "");
}

TEST_F(CrashTest, SecondThreadFaultingWhileTheFirstReportsIsKeptOut) {
    const CrashRun run = RunCrashHelper("concurrent", folder_, 0);
    EXPECT_EQ(run.exitCode, 3) << "signal " << run.signal;
    // Only the first thread's name may appear. The second thread faults during the hook's pause,
    // and its name must be missing from the whole file.
    EXPECT_NE(run.dumpUtf8.find("Tok MZRL komunikace s ŘJ\r\n"), std::string::npos) << run.dumpUtf8;
    EXPECT_EQ(run.dumpUtf8.find("Tok původní komunikace s ŘJ"), std::string::npos) << run.dumpUtf8;
}

TEST_F(CrashTest, DumpFileThatCannotBeOpenedStillEndsWithCodeThree) {
    // A directory in the file's place makes opening it for writing fail whatever the user's
    // rights.
    ASSERT_EQ(mkdir((folder_ + "/ExceptionDump.txt").c_str(), 0700), 0);
    const CrashRun run = RunCrashHelper("null-write", folder_, 0);
    EXPECT_EQ(run.exitCode, 3);
}

}  // namespace
