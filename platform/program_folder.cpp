/*
 * Keeps one folder for the whole process behind a mutex, derived from /proc/self/exe on first use
 * unless SetProgramFolder stored one before. Callers get copies, so the lock is not needed after
 * the return.
 */
#include "platform/program_folder.h"

#include <climits>
#include <mutex>
#include <unistd.h>

namespace platform {
namespace {
// Never destroyed: objects that write files while static objects are taken
// down at exit still find the folder.
std::mutex& Mutex() {
    static auto* m = new std::mutex;
    return *m;
}
std::string& Folder() {
    static auto* f = new std::string;
    return *f;
}
}  // namespace

std::string ExecutablePath() {
    char buf[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    // readlink writes no terminating zero, so the length comes from its result.
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

std::string ProgramFolder() {
    std::lock_guard lock(Mutex());
    if (Folder().empty()) {
        std::string exe = ExecutablePath();
        const auto slash = exe.rfind('/');
        // "/opt/x/app" gives "/opt/x", and "/app" keeps its slash as "/". A failed readlink leaves
        // no slash and gives ".".
        Folder() = slash == std::string::npos ? std::string(".") : exe.substr(0, slash ? slash : 1);
    }
    return Folder();
}

void SetProgramFolder(const std::string& folder) {
    std::lock_guard lock(Mutex());
    // An empty folder makes the next ProgramFolder call derive it again.
    Folder() = folder;
    while (Folder().size() > 1 && Folder().back() == '/') Folder().pop_back();
}

std::string ProgramPath(const std::string& relative) {
    const std::string folder = ProgramFolder();
    return folder == "/" ? "/" + relative : folder + "/" + relative;
}

}  // namespace platform
