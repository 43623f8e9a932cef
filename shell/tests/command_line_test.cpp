/*
 * Checks how command line arguments set the client role and the file to open, and which recent
 * file is chosen for reopening.
 */
#include "shell/command_line.h"

#include <gtest/gtest.h>

namespace {
CZolvantaCommandLineInfo Parse(std::vector<std::string> args) {
    CZolvantaCommandLineInfo info;
    for (const auto& a : args) info.ParseParam(a);
    return info;
}
}  // namespace

TEST(CommandLine, RoleFlagsLaterOneWins) {
    struct Case {
        std::vector<std::string> args;
        int setting;
        bool client;
    };
    // Without a role flag the setting decides, 0 or 1. A flag overrides it and needs only to begin
    // with the role's name, after one dash or two: "-client" and "--srvx" both count.
    const Case cases[] = {
        {{}, 0, false},
        {{}, 1, true},
        {{"-client"}, 0, true},
        {{"-cli", "-srv"}, 0, false},
        {{"-srv", "-cli"}, 0, true},
        {{"--srvx"}, 1, false},
        {{"-SRV"}, 1, true},  // case-sensitive: not a role flag
        {{"-x"}, 1, true},
    };
    for (const Case& c : cases) {
        const auto info = Parse(c.args);
        EXPECT_EQ(ResolveClientMode(c.setting, info), c.client) << ::testing::PrintToString(c.args);
    }
}

TEST(CommandLine, FileNamesAndPaths) {
    // The first file name is kept and "other.ksf" is ignored.
    const auto info = Parse({"-srv", "/home/u/Dům.gsf", "other.ksf"});
    EXPECT_EQ(info.fileToOpen, "/home/u/Dům.gsf");
    EXPECT_TRUE(Parse({"-cli"}).fileToOpen.empty());
}

TEST(CommandLine, ReopenChoice) {
    // The .gsf extension matches in either case, and the path comes back unchanged.
    EXPECT_EQ(ChooseConfigurationToReopen({"/d/Dum.2501.kaf", "/d/Byt.GSF", "/d/x.ksf"}), "/d/Byt.GSF");
    EXPECT_EQ(ChooseConfigurationToReopen({"/d/a.kaf", "", "/d/x.ksf"}), "");
    EXPECT_EQ(ChooseConfigurationToReopen({}), "");
}
