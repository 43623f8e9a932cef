// The command line of the program: role flags and the file to open.
#pragma once

#include <string>
#include <vector>

struct CZolvantaCommandLineInfo {
    bool bServerRequested = false;
    bool bClientRequested = false;
    std::string fileToOpen;  // the first parameter that is not a flag

    // A flag begins with a dash; its first three letters after the dash(es)
    // choose the role: "srv" server, "cli" client (the later flag wins).
    // Any other parameter is a file name (a leading '/' makes it a path).
    void ParseParam(const std::string& param);
    void Parse(int argc, char** argv);
    void Parse(const std::vector<std::string>& args);
};

// The program's arguments as main received them (without the program name).
void SetProgramArguments(int argc, char** argv);
const std::vector<std::string>& ProgramArguments();

// The network role of the run: the settings' function (1 = client), then
// the command line's flags.
bool ResolveClientMode(int netFunctionSetting, const CZolvantaCommandLineInfo& info);

// The configuration to reopen from the recent-file list (newest first): the
// first entry whose path contains ".gsf" or ".ksf" in any case; an empty
// entry ends the walk. Empty when there is none.
std::string ChooseConfigurationToReopen(const std::vector<std::string>& recentNewestFirst);
