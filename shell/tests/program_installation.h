// Test support for the program as a whole process: a copy of the executable
// in a program folder of its own, with its own home and runtime folders, so
// that it meets no other instance of the machine.
#pragma once

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "config/doc_host.h"
#include "testsupport/quiet_doc_host.h"
#include "platform/win_types.h"

namespace program_test {

inline std::string MakeTemp(const char* stem) {
    std::string tmpl = std::string("/tmp/") + stem + "-XXXXXX";
    return mkdtemp(tmpl.data());
}

// A free port of 127.0.0.1 below the system's ephemeral range: no port-0
// bind of another test can take it before the program listens on it.
inline WORD FreePort() {
    static WORD next = static_cast<WORD>(20000 + (getpid() * 53) % 10000);
    for (int tries = 0; tries < 2000; ++tries) {
        const WORD port = next;
        next = static_cast<WORD>(next >= 31999 ? 20000 : next + 1);
        const int s = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(port);
        const bool free = bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        close(s);
        if (free) return port;
    }
    return 0;
}

inline std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline bool WaitFor(const std::function<bool()>& done, int ms) {
    for (int t = 0; t < ms; t += 50) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return done();
}

inline bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

inline bool Exited(pid_t pid, int* status) { return waitpid(pid, status, WNOHANG) == pid; }

// One program folder with its home and runtime folders; the programs started
// from it are killed when it goes.
struct Installation {
    explicit Installation(const char* stem = "zolvanta-prog") {
        folder = MakeTemp(stem);
        home = MakeTemp("zolvanta-home");
        runtime = MakeTemp("zolvanta-run");
        chmod(runtime.c_str(), 0700);
        mkdir((folder + "/Data").c_str(), 0777);
        copied = std::system(("cp '" ZOLVANTA_EXE "' '" + folder + "/zolvanta'").c_str()) == 0;
    }
    ~Installation() {
        for (pid_t p : children) {
            kill(p, SIGKILL);
            waitpid(p, nullptr, 0);
        }
        std::system(("rm -rf '" + folder + "' '" + home + "' '" + runtime + "'").c_str());
    }
    Installation(const Installation&) = delete;
    Installation& operator=(const Installation&) = delete;

    // Starts a program of this installation; the first one is `pid`.
    pid_t Start(std::vector<std::string> args = {}) {
        const pid_t p = fork();
        if (p == 0) {
            setenv("HOME", home.c_str(), 1);
            setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
            setenv("ZOLVANTA_EXCEPTION_NOTICE_SECONDS", "0", 1);
            const std::string exe = folder + "/zolvanta";
            std::vector<char*> argv{const_cast<char*>(exe.c_str())};
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(exe.c_str(), argv.data());
            _exit(127);
        }
        children.push_back(p);
        if (pid <= 0) pid = p;
        return p;
    }
    // Ends the first program; true when it exited by itself within the time.
    bool Stop(int sig = SIGTERM) {
        if (pid <= 0) return true;
        kill(pid, sig);
        int status = 0;
        const bool ended = WaitFor([&] { return Exited(pid, &status); }, 30000);
        if (!ended) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        std::erase(children, pid);
        pid = -1;
        return ended && WIFEXITED(status);
    }
    // Every line of the network logs of the folder.
    std::string NetLog() const {
        std::string all;
        if (DIR* d = opendir((folder + "/LOG").c_str())) {
            while (dirent* e = readdir(d))
                if (e->d_name[0] != '.') all += ReadAll(folder + "/LOG/" + e->d_name);
            closedir(d);
        }
        return all;
    }

    std::string folder, home, runtime;
    bool copied = false;
    pid_t pid = -1;
    std::vector<pid_t> children;
};

// A document host for set files written by a test: every question is
// answered OK and nothing is shown.
using SilentDocHost = testsupport::QuietDocHost;

}  // namespace program_test
