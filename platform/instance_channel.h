// The channel through which a second start of the program asks the running
// instance to bring its window to the front, and to open the file named to
// it: a Unix socket in a folder of the user's own, answering only processes
// of the same user.
#pragma once

#include <functional>
#include <string>
#include <thread>

#include "platform/event.h"

namespace platform {

// The socket path of this user's instance ($XDG_RUNTIME_DIR, else a folder
// of the user's own under /tmp).
std::string DefaultInstanceSocketPath();

class InstanceChannel {
public:
    InstanceChannel() = default;
    ~InstanceChannel();
    InstanceChannel(const InstanceChannel&) = delete;
    InstanceChannel& operator=(const InstanceChannel&) = delete;

    // Listens on path; onRaise runs on the channel's own thread for every
    // request of another instance of the same user, with the absolute path
    // of the file to open (empty when none was named).
    bool Listen(const std::string& path, std::function<void(const std::string& file)> onRaise);
    void Stop();

    // Asks the instance listening on path to come to the front and to open
    // file (an absolute path; empty: none); false when nobody answered.
    static bool SendRaise(const std::string& path, const std::string& file = {});
    // Longest file path a request carries.
    static constexpr std::size_t kMaxFilePath = 4096;

private:
    void Serve();

    int fd_ = -1;
    std::string path_;
    std::function<void(const std::string& file)> onRaise_;
    Event stop_;
    std::thread thread_;
};

}  // namespace platform
