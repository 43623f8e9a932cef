// Helpers shared by the network tests: a temporary program folder, reading
// the network log back, and raw loopback sockets as the second peer.
#pragma once

#include <arpa/inet.h>
#include <chrono>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/program_folder.h"

namespace nettest {

inline std::string MakeTempFolder() {
    char tmpl[] = "/tmp/zv-net-XXXXXX";
    const char* p = mkdtemp(tmpl);
    return p ? std::string(p) : std::string();
}

inline void RemoveTree(const std::string& path) {
    if (path.rfind("/tmp/zv-net-", 0) != 0) return;
    std::string cmd = "rm -rf '" + path + "'";
    [[maybe_unused]] int r = std::system(cmd.c_str());
}

// Everything written to the log folder (all monthly files, in name order).
inline std::string ReadLog() {
    const std::string folder = platform::ProgramPath("LOG");
    std::vector<std::string> names;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.') names.push_back(e->d_name);
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    std::string all;
    for (const auto& n : names) {
        std::ifstream f(folder + "/" + n, std::ios::binary);
        std::stringstream ss;
        ss << f.rdbuf();
        all += ss.str();
    }
    return all;
}

inline int CountOf(const std::string& text, const std::string& what) {
    int n = 0;
    for (auto p = text.find(what); p != std::string::npos; p = text.find(what, p + what.size())) ++n;
    return n;
}

// Polls the condition every 20 ms until it holds or the time is up.
inline bool WaitFor(const std::function<bool()>& cond, int timeoutMs = 15000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!cond()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

inline sockaddr_in Loopback(unsigned short port) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return sa;
}

// A blocking socket connected to 127.0.0.1:port with a receive time-out.
inline int RawConnect(unsigned short port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    timeval tv{15, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    const sockaddr_in sa = Loopback(port);
    if (connect(fd, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// A listening socket on 127.0.0.1 with a port of the system's choice.
inline int RawListen(unsigned short* port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in sa = Loopback(0);
    if (bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || listen(fd, 8) != 0) {
        close(fd);
        return -1;
    }
    socklen_t len = sizeof sa;
    getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
    *port = ntohs(sa.sin_port);
    return fd;
}

// A free port below the system's ephemeral range, for a test whose server
// must come back on the same port: no port-0 bind of another test can take
// it in between.
inline unsigned short StablePort() {
    static unsigned short next = static_cast<unsigned short>(20000 + (getpid() * 37) % 10000);
    for (int tries = 0; tries < 2000; ++tries) {
        const unsigned short port = next;
        next = static_cast<unsigned short>(next >= 31999 ? 20000 : next + 1);
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_in sa = Loopback(port);
        const bool free = bind(fd, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) == 0;
        close(fd);
        if (free) return port;
    }
    return 0;
}

// accept() with a time-out; -1 when nobody came.
inline int RawAccept(int listenFd, int timeoutMs = 15000) {
    pollfd p{listenFd, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0) return -1;
    const int fd = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd >= 0) {
        timeval tv{15, 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    }
    return fd;
}

inline bool WriteAll(int fd, const void* data, std::size_t n) {
    const char* p = static_cast<const char*>(data);
    while (n) {
        const ssize_t w = send(fd, p, n, MSG_NOSIGNAL);
        if (w <= 0) return false;
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

inline bool ReadExact(int fd, void* data, std::size_t n) {
    char* p = static_cast<char*>(data);
    while (n) {
        const ssize_t r = recv(fd, p, n, 0);
        if (r <= 0) return false;
        p += r;
        n -= static_cast<std::size_t>(r);
    }
    return true;
}

// True when the peer closed the socket (end of stream or reset) in time.
inline bool PeerClosed(int fd) {
    char c;
    for (;;) {
        const ssize_t r = recv(fd, &c, 1, 0);
        if (r == 0) return true;
        if (r < 0) return errno == ECONNRESET;
    }
}

// A fixture whose program folder is a fresh temporary folder, removed after
// the test.
class ProgramFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = MakeTempFolder();
        ASSERT_FALSE(folder_.empty());
        platform::SetProgramFolder(folder_);
    }
    void TearDown() override { RemoveTree(folder_); }

    std::string folder_;
};

}  // namespace nettest
