/*
 * Starts the helper with fork and exec, polls until it ends or the time limit passes, then reads
 * its exit status and the files in the folder into a CrashRun.
 */
#include "shell/tests/crash_run.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/cp1250.h"

std::string MakeTempFolder() {
    // A writable array, because mkdtemp replaces the X characters in place.
    char name[] = "/tmp/zolvanta-exc.XXXXXX";
    const char* made = mkdtemp(name);
    return made ? std::string(made) : std::string();
}

void RemoveFolder(const std::string& folder) {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

CrashRun RunCrashHelper(const std::string& mode, const std::string& folder, int noticeSeconds, int timeoutSeconds) {
    CrashRun run;
    // Built before the fork, so the child has little to do before execl.
    const std::string seconds = std::to_string(noticeSeconds);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("ZOLVANTA_EXCEPTION_NOTICE_SECONDS", seconds.c_str(), 1);
        execl(CRASH_HELPER, CRASH_HELPER, mode.c_str(), folder.c_str(), static_cast<char*>(nullptr));
        // Reached only when execl fails. _exit keeps the child from running the exit handlers it
        // inherited from the test program.
        _exit(126);
    }
    if (pid < 0) return run;
    int status = 0;
    for (;;) {
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) break;
        if (std::chrono::steady_clock::now() - start > std::chrono::seconds(timeoutSeconds)) {
            kill(pid, SIGKILL);
            // Collects the killed child, so no zombie stays and the result shows signal SIGKILL
            // with exitCode still -1.
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
    const std::string dumpPath = folder + "/ExceptionDump.txt";
    struct stat st{};
    if (stat(dumpPath.c_str(), &st) == 0) {
        run.dumpExists = true;
        run.dumpMode = st.st_mode & 0777;
        std::ifstream in(dumpPath, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        run.dumpRaw = bytes.str();
        run.dumpUtf8 = platform::Cp1250ToUtf8(run.dumpRaw);
    }
    // The marker comes from the helper's exit handler, so its absence shows that normal exit was
    // not reached.
    run.normalExit = std::filesystem::exists(folder + "/normal-exit");
    return run;
}
