/*
 * Turns the program's arguments into a network role and a file to open. The arguments are kept in
 * one process-wide list that later callers read back. A parsed command line holds at most one
 * role, which then overrides the stored setting. When a file from an earlier run is wanted, the
 * recent list is searched by extension.
 */
#include "shell/command_line.h"

#include <algorithm>
#include <cctype>

void CZolvantaCommandLineInfo::ParseParam(const std::string& param) {
    if (!param.empty() && param[0] == '-') {
        // All leading dashes are skipped, so "-srv" and "--server" both choose the server. A
        // parameter made of dashes alone gives an empty flag, which matches no role and is
        // dropped.
        const auto start = param.find_first_not_of('-');
        const std::string flag = start == std::string::npos ? std::string() : param.substr(start);
        if (flag.compare(0, 3, "srv") == 0) {
            bServerRequested = true;
            bClientRequested = false;
        } else if (flag.compare(0, 3, "cli") == 0) {
            bClientRequested = true;
            bServerRequested = false;
        }
        return;
    }
    // The first file name is kept; later ones are ignored.
    if (fileToOpen.empty()) fileToOpen = param;
}

void CZolvantaCommandLineInfo::Parse(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) ParseParam(argv[i]);
}

void CZolvantaCommandLineInfo::Parse(const std::vector<std::string>& args) {
    for (const std::string& a : args) ParseParam(a);
}

namespace {
std::vector<std::string>& Arguments() {
    static std::vector<std::string> args;
    return args;
}
}  // namespace

// Replaces the stored list, skipping the program name. With argc 0 the range is empty.
void SetProgramArguments(int argc, char** argv) { Arguments().assign(argv + (argc > 0 ? 1 : 0), argv + argc); }

const std::vector<std::string>& ProgramArguments() { return Arguments(); }

bool ResolveClientMode(int netFunctionSetting, const CZolvantaCommandLineInfo& info) {
    bool client = netFunctionSetting == 1;
    if (info.bClientRequested) client = true;
    // Tested last, so the server wins if a caller has set both flags by hand.
    if (info.bServerRequested) client = false;
    return client;
}

std::string ChooseConfigurationToReopen(const std::vector<std::string>& recentNewestFirst) {
    for (const std::string& entry : recentNewestFirst) {
        if (entry.empty()) break;
        std::string lower = entry;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        // The text may stand anywhere in the path, so "a.GSF.bak" matches too. The entry is
        // returned in its original case.
        if (lower.find(".gsf") != std::string::npos || lower.find(".ksf") != std::string::npos) return entry;
    }
    return {};
}
