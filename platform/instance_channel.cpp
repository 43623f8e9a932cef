/*
 * Carries one-line requests over a Unix stream socket from a second process to the first.
 * SendRaise connects, writes its line and closes without waiting for a reply. On the other side
 * Listen binds the socket and starts a thread, where Serve takes one client at a time, checks its
 * user, reads the line and runs the callback. Stop ends that thread before the socket goes away,
 * and both Listen and the destructor pass through it.
 */
#include "platform/instance_channel.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/thread.h"

namespace platform {
namespace {

// A request: "raise\n", or "open " and the file's absolute path and "\n".
constexpr char kRaise[] = "raise\n";
constexpr char kOpen[] = "open ";

// A path that the request can carry and the receiver takes: absolute, of
// printable characters, not too long.
bool IsRequestPath(const std::string& file) {
    if (file.empty() || file[0] != '/' || file.size() > InstanceChannel::kMaxFilePath) return false;
    // The unsigned type matters: as signed char, UTF-8 bytes from 0x80 up would be negative and
    // fail the test for control characters.
    for (unsigned char c : file)
        if (c < 0x20 || c == 0x7F) return false;
    return true;
}

// Reads one request line (at most limit bytes) within the time.
std::string ReadRequest(int fd, std::size_t limit, int timeoutMs) {
    std::string line;
    char buf[512];
    while (line.size() <= limit) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, timeoutMs) <= 0) break;
        const ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        line.append(buf, static_cast<std::size_t>(n));
        if (line.find('\n') != std::string::npos) break;
    }
    const auto end = line.find('\n');
    // Text after the first newline is dropped. A line that never got its newline comes back empty,
    // which matches neither request.
    return end == std::string::npos ? std::string() : line.substr(0, end + 1);
}

bool FillAddress(const std::string& path, sockaddr_un* addr) {
    std::memset(addr, 0, sizeof *addr);
    addr->sun_family = AF_UNIX;
    // Leaves room for the terminating zero: with the 108 bytes of sun_path on Linux, the longest
    // path is 107 bytes.
    if (path.size() >= sizeof addr->sun_path) return false;
    std::memcpy(addr->sun_path, path.c_str(), path.size() + 1);
    return true;
}

}  // namespace

std::string DefaultInstanceSocketPath() {
    std::string folder;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        folder = runtime;
    } else {
        folder = "/tmp/zolvanta-" + std::to_string(getuid());
        // Fails when the folder is already there, which is ignored; Listen checks the owner and
        // the mode before it binds.
        mkdir(folder.c_str(), 0700);
    }
    return folder + "/zolvanta.instance";
}

InstanceChannel::~InstanceChannel() { Stop(); }

bool InstanceChannel::Listen(const std::string& path, std::function<void(const std::string& file)> onRaise) {
    Stop();
    sockaddr_un addr;
    if (!FillAddress(path, &addr)) return false;
    // The folder must be the user's own and closed to others.
    const auto slash = path.rfind('/');
    struct stat st{};
    if (slash != std::string::npos && slash > 0 &&
        (stat(path.substr(0, slash).c_str(), &st) != 0 || st.st_uid != getuid() || (st.st_mode & 077) != 0))
        return false;
    // Non-blocking, so that accept4 in Serve returns when a client has vanished between the wait
    // and the accept. A blocking accept would hold the thread where stop_ cannot reach it.
    fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd_ < 0) return false;
    // The caller holds the single-instance lock, so a socket file left here
    // belongs to an instance that is gone.
    unlink(path.c_str());
    if (bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd_, 4) != 0) {
        close(fd_);
        fd_ = -1;
        return false;
    }
    chmod(path.c_str(), 0600);
    path_ = path;
    onRaise_ = std::move(onRaise);
    // An earlier Stop may have left the event set, which would end the new thread at once.
    stop_.Reset();
    thread_ = std::thread([this] {
        SetCurrentThreadName("instance");
        Serve();
    });
    return true;
}

// The join comes before the close because Serve still uses fd_. It also means that the callback
// must not call Stop: the channel's thread would be joining itself.
void InstanceChannel::Stop() {
    if (thread_.joinable()) {
        stop_.Set();
        thread_.join();
    }
    if (fd_ >= 0) {
        close(fd_);
        unlink(path_.c_str());
    }
    fd_ = -1;
}

void InstanceChannel::Serve() {
    for (;;) {
        WaitFd fd{fd_, POLLIN};
        const int r = WaitAnyFd({&stop_}, &fd, 1, -1);
        if (r == 0 || r == kWaitFailed) return;
        const int client = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        ucred cred{};
        socklen_t len = sizeof cred;
        const bool sameUser =
            getsockopt(client, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == getuid();
        if (sameUser && onRaise_) {
            // The longest valid request has 5 + 4096 + 1 = 4102 bytes. The limit comes to 4096 + 6
            // + 1 = 4103, as sizeof kOpen counts the terminating zero.
            const std::string request = ReadRequest(client, kMaxFilePath + sizeof kOpen + 1, 1000);
            if (request == kRaise) {
                onRaise_(std::string());
            } else if (request.rfind(kOpen, 0) == 0) {
                // For "open /a\n", 8 bytes long, this is substr(5, 2), which gives "/a" without
                // the newline.
                const std::string file = request.substr(sizeof kOpen - 1, request.size() - sizeof kOpen);
                onRaise_(IsRequestPath(file) ? file : std::string());
            }
        }
        close(client);
    }
}

bool InstanceChannel::SendRaise(const std::string& path, const std::string& file) {
    sockaddr_un addr;
    if (!FillAddress(path, &addr)) return false;
    // A path that fails the check, the empty default included, becomes a plain raise and not an
    // error.
    const std::string request = IsRequestPath(file) ? kOpen + file + "\n" : std::string(kRaise);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
                    send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size());
    close(fd);
    return ok;
}

}  // namespace platform
