// The program as a whole process: a copy of the executable in a folder of its
// own, with its own home and runtime folders so that it meets no other
// instance of the machine.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "config/g_kavrel_set_doc.h"
#include "platform/program_folder.h"
#include "foundation/settings/settings.h"
#include "shell/tests/program_installation.h"
#include "testsupport/one_unit_set.h"
#include "testsupport/sim_mzrl_unit.h"

using namespace program_test;

namespace {

class ProgramProcess : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(program_.copied);
        folder_ = program_.folder;
        home_ = program_.home;
        runtime_ = program_.runtime;
        // A settings file, so that start-up has no message to show, and a
        // port that no other test's program listens on.
        platform::SetProgramFolder(folder_);
        Settings settings;
        port_ = FreePort();
        settings.nNetPort = port_;
        settings.bConfigDirty = true;
        ASSERT_TRUE(WriteConfig(settings));
    }

    pid_t Start(std::vector<std::string> args = {}) { return program_.Start(std::move(args)); }

    // A G-family set of one unit whose link goes to the simulated bus.
    std::string WriteSet(const std::string& name, const std::string& port) {
        SilentDocHost host;
        const std::string path = folder_ + "/" + name;
        EXPECT_TRUE((testsupport::SaveOneUnitSet<CGKavrelSetDoc, CGControlUnit>(
            &host, path, port, 115200, [](CGKavrelSetDoc& doc) {
                doc.m_nResponseTimeout = 300;
                doc.m_nAccessPeriod = 60000;
                doc.m_nForbiddenBand = 0;
                doc.m_bConfigured = TRUE;
            })));
        return path;
    }

    ino_t ConfigInode() const {
        struct stat st{};
        return stat((folder_ + "/Zolvanta.cfg").c_str(), &st) == 0 ? st.st_ino : 0;
    }

    // A visible window of the display with exactly this title.
    static bool WindowShown(const std::string& title) {
        return std::system(("xdotool search --onlyvisible --name '^" + title + "$' >/dev/null 2>&1").c_str()) == 0;
    }

    // A termination signal ends the program by itself, with exit code 0.
    static void ExpectEndsOnSigterm(pid_t pid) {
        kill(pid, SIGTERM);
        int status = 0;
        ASSERT_TRUE(WaitFor([&] { return Exited(pid, &status); }, 30000)) << "the program did not end";
        EXPECT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }

    Installation program_;
    std::string folder_, home_, runtime_;
    WORD port_ = 0;
};

bool Polled(testsupport::CSimMzrlUnit& unit) { return !unit.Requests().empty(); }

}  // namespace

TEST_F(ProgramProcess, ASecondStartEndsAtOnceAndLeavesTheFirstRunning) {
    const pid_t first = Start();
    const std::string channel = runtime_ + "/zolvanta.instance";
    ASSERT_TRUE(WaitFor([&] { return access(channel.c_str(), F_OK) == 0; }, 20000)) << "first instance did not start";
    struct stat data{};
    EXPECT_EQ(stat((folder_ + "/Data").c_str(), &data), 0);

    const pid_t second = Start();
    int status = 0;
    EXPECT_TRUE(WaitFor([&] { return Exited(second, &status); }, 20000)) << "second instance kept running";
    int firstStatus = 0;
    EXPECT_FALSE(Exited(first, &firstStatus));
}

TEST_F(ProgramProcess, ASetNamedOnTheCommandLineOpensAndItsLinkPollsTheUnit) {
    testsupport::CSimMzrlBus bus;
    testsupport::CSimMzrlUnit& unit = bus.AddUnit(1);
    bus.Start();
    const std::string set = WriteSet("Dům.gsf", bus.PortPath());
    Start({"-srv", set});
    EXPECT_TRUE(WaitFor([&] { return Polled(unit); }, 60000)) << "the unit was never polled";
}

TEST_F(ProgramProcess, WithoutAFileTheNewestConfigurationOfTheRecentListIsReopened) {
    testsupport::CSimMzrlBus bus;
    testsupport::CSimMzrlUnit& unit = bus.AddUnit(1);
    bus.Start();
    const std::string set = WriteSet("Chata.GSF", bus.PortPath());
    {
        std::ofstream recent(home_ + "/.zolvanta");
        recent << "[RecentFiles]\nfile1=" << folder_ << "/Dum.2501.kaf\nfile2=" << set << "\n";
    }
    Start();
    EXPECT_TRUE(WaitFor([&] { return Polled(unit); }, 60000)) << "the configuration was not reopened";
}

TEST_F(ProgramProcess, EndingTheProgramClosesItsSetsAndWritesTheSettings) {
    testsupport::CSimMzrlBus bus;
    testsupport::CSimMzrlUnit& unit = bus.AddUnit(1);
    bus.Start();
    const std::string set = WriteSet("Byt.gsf", bus.PortPath());
    struct stat before{};
    ASSERT_EQ(stat((folder_ + "/Zolvanta.cfg").c_str(), &before), 0);
    const pid_t pid = Start({set});
    ASSERT_TRUE(WaitFor([&] { return Polled(unit); }, 60000));
    kill(pid, SIGTERM);
    int status = 0;
    ASSERT_TRUE(WaitFor([&] { return Exited(pid, &status); }, 30000)) << "the program did not end";
    EXPECT_TRUE(WIFEXITED(status));
    // Closing a set window marks the settings changed: the file was written
    // anew (a new file took the old one's place) and reads back as before.
    struct stat after{};
    ASSERT_EQ(stat((folder_ + "/Zolvanta.cfg").c_str(), &after), 0);
    EXPECT_NE(before.st_ino, after.st_ino);
    Settings settings;
    settings.nNetPort = 1;
    EXPECT_EQ(ReadConfig(settings), ConfigReadResult::Loaded);
    EXPECT_EQ(settings.nNetPort, port_);
}

TEST_F(ProgramProcess, TheFirstStartShowsItsErrorBoxAndATerminationSignalThenEndsTheProgramInOrder) {
    // No settings file: start-up shows the error box 58033 under "Chyba" and
    // waits in its modal loop.
    const std::string config = folder_ + "/Zolvanta.cfg";
    ASSERT_EQ(unlink(config.c_str()), 0);
    const pid_t pid = Start();
    ASSERT_TRUE(WaitFor([] { return WindowShown("Chyba"); }, 30000)) << "no error box at the first start";
    int status = 0;
    EXPECT_FALSE(Exited(pid, &status));
    ExpectEndsOnSigterm(pid);
    // The settings of the run (the defaults) were written.
    Settings settings;
    EXPECT_EQ(ReadConfig(settings), ConfigReadResult::Loaded);
}

TEST_F(ProgramProcess, AFileNamedToASecondStartOpensInTheFirst) {
    testsupport::CSimMzrlBus bus;
    testsupport::CSimMzrlUnit& unit = bus.AddUnit(1);
    bus.Start();
    const std::string set = WriteSet("Sklep.gsf", bus.PortPath());
    const pid_t first = Start({"-srv"});
    const std::string channel = runtime_ + "/zolvanta.instance";
    ASSERT_TRUE(WaitFor([&] { return access(channel.c_str(), F_OK) == 0; }, 20000)) << "first instance did not start";
    const pid_t second = Start({set});
    int status = 0;
    EXPECT_TRUE(WaitFor([&] { return Exited(second, &status); }, 20000)) << "second instance kept running";
    EXPECT_TRUE(WaitFor([&] { return Polled(unit); }, 60000)) << "the first instance did not open the set";
    EXPECT_FALSE(Exited(first, &status));
}

TEST_F(ProgramProcess, AWarningBoxOverTheMainWindowDoesNotHoldBackATerminationSignal) {
    // The network port is taken: the start's warning 58211 stays open over
    // the main window with a set in it.
    const int taken = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    a.sin_port = htons(port_);
    ASSERT_EQ(bind(taken, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(listen(taken, 1), 0);
    testsupport::CSimMzrlBus bus;
    testsupport::CSimMzrlUnit& unit = bus.AddUnit(1);
    bus.Start();
    const std::string set = WriteSet("Kotelna.gsf", bus.PortPath());
    const ino_t before = ConfigInode();
    const pid_t pid = Start({set});
    ASSERT_TRUE(WaitFor([] { return WindowShown("Varování"); }, 30000)) << "no warning box";
    ASSERT_TRUE(WaitFor([&] { return Polled(unit); }, 60000));
    ExpectEndsOnSigterm(pid);
    close(taken);
    EXPECT_NE(ConfigInode(), before) << "the settings were not written";
}
