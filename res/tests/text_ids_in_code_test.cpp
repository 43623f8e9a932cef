// Every text id that the program's code names has a text: the named
// constants of text ids, and the ids written as numbers where a text is
// loaded, a message box is built or a warning is posted (a warning carries
// its text id minus 1000). The code is read from the source tree; tests are
// left out, as they name missing ids on purpose.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "res/string_table.h"

namespace fs = std::filesystem;

namespace {

struct Found {
    unsigned id;
    std::string where;
};

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<fs::path> CodeFiles() {
    std::vector<fs::path> files;
    const fs::path root(ZOLVANTA_SOURCE_DIR);
    for (const char* folder : {"platform", "foundation", "units", "links", "archive", "config", "network", "shell"}) {
        for (auto it = fs::recursive_directory_iterator(root / folder); it != fs::recursive_directory_iterator(); ++it) {
            if (it->is_directory() && it->path().filename() == "tests") {
                it.disable_recursion_pending();
                continue;
            }
            const std::string ext = it->path().extension().string();
            if (it->is_regular_file() && (ext == ".cpp" || ext == ".h")) files.push_back(it->path());
        }
    }
    return files;
}

// Each rule: a pattern, the groups that hold ids, and what is added to them.
struct Rule {
    std::regex pattern;
    std::vector<int> groups;
    unsigned offset = 0;
};

const std::vector<Rule>& Rules() {
    static const std::vector<Rule> rules = {
        // Named constants of text ids.
        {std::regex(R"(\b(?:IDS_\w+|kIds\w*|kText\w*|kString\w*|kThreadName\w*|ID_INDICATOR_\w+)\s*=\s*(\d+)\b)"),
         {1}},
        // Literal ids where a text is loaded.
        {std::regex(R"(\b(?:LoadString|FormatString|Text)\(\s*(\d+)\s*[,)])"), {1}},
        // A message box of a text and a caption.
        {std::regex(R"(\bMessageBoxTimed\([^,()]*,\s*(\d+)\s*,\s*(\d+)\s*,)"), {1, 2}},
        // A posted warning: the text id minus 1000.
        {std::regex(R"(\bWM_FRAME_WARNING\s*,\s*[^,()]*,\s*(\d+)\s*\))"), {1}, 1000},
    };
    return rules;
}

std::vector<Found> IdsNamedIn(const fs::path& file) {
    std::vector<Found> found;
    const std::string text = ReadFile(file);
    for (const Rule& rule : Rules()) {
        for (auto m = std::sregex_iterator(text.begin(), text.end(), rule.pattern); m != std::sregex_iterator(); ++m)
            for (int g : rule.groups)
                found.push_back({static_cast<unsigned>(std::stoul((*m)[g].str())) + rule.offset,
                                 file.filename().string() + ": " + m->str()});
    }
    // Tables of text ids: kIds...[] = {a, b, ...}.
    static const std::regex table(R"(\bkIds\w*\s*\[[^\]]*\]\s*=\s*\{([^}]*)\})");
    static const std::regex number(R"(\b\d+\b)");
    for (auto m = std::sregex_iterator(text.begin(), text.end(), table); m != std::sregex_iterator(); ++m) {
        const std::string list = (*m)[1].str();
        for (auto n = std::sregex_iterator(list.begin(), list.end(), number); n != std::sregex_iterator(); ++n)
            found.push_back({static_cast<unsigned>(std::stoul(n->str())), file.filename().string() + ": table"});
    }
    return found;
}

}  // namespace

TEST(TextIdsInCode, EveryIdTheCodeNamesHasAText) {
    std::vector<std::string> missing;
    std::set<unsigned> seen;
    for (const fs::path& file : CodeFiles())
        for (const Found& f : IdsNamedIn(file)) {
            seen.insert(f.id);
            if (!res::HasString(f.id)) missing.push_back(std::to_string(f.id) + " (" + f.where + ")");
        }
    EXPECT_EQ(missing, std::vector<std::string>{});
    // The walk finds the ids it is meant to find.
    for (unsigned id : {58023u, 58033u, 58068u, 58083u, 58211u, 59143u, 12126u}) EXPECT_TRUE(seen.count(id)) << id;
}

TEST(TextIdsInCode, TheRulesFindConstantsLiteralsBoxesAndWarnings) {
    const fs::path file = fs::temp_directory_path() / "zolvanta_text_ids_sample.cpp";
    {
        std::ofstream out(file);
        out << "enum { IDS_A = 11, NOT_TEXT = 12 };\n"
               "constexpr unsigned kIdsB = 13;\n"
               "constexpr unsigned kIdsTable[2] = {14, 15};\n"
               "auto t = res::LoadString(16); auto u = Text(17);\n"
               "MessageBoxTimed(owner, 18, 19, MB_OK, 0);\n"
               "PostToMainFrame(WM_FRAME_WARNING, 0, 57020);\n"
               "Sleep(20);\n";
    }
    std::multiset<unsigned> ids;
    for (const Found& f : IdsNamedIn(file)) ids.insert(f.id);
    fs::remove(file);
    EXPECT_EQ(ids, (std::multiset<unsigned>{11, 13, 14, 15, 16, 17, 18, 19, 58020}));
}
