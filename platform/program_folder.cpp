#include "platform/program_folder.h"

#include <climits>
#include <mutex>
#include <unistd.h>

namespace platform {
namespace {
std::mutex g_mutex;
std::string g_folder;
}  // namespace

std::string ExecutablePath() {
    char buf[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

std::string ProgramFolder() {
    std::lock_guard lock(g_mutex);
    if (g_folder.empty()) {
        std::string exe = ExecutablePath();
        const auto slash = exe.rfind('/');
        g_folder = slash == std::string::npos ? std::string(".") : exe.substr(0, slash ? slash : 1);
    }
    return g_folder;
}

void SetProgramFolder(const std::string& folder) {
    std::lock_guard lock(g_mutex);
    g_folder = folder;
    while (g_folder.size() > 1 && g_folder.back() == '/') g_folder.pop_back();
}

std::string ProgramPath(const std::string& relative) {
    const std::string folder = ProgramFolder();
    return folder == "/" ? "/" + relative : folder + "/" + relative;
}

}  // namespace platform
