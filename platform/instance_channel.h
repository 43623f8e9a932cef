// The channel through which a second start of the program asks the running
// instance to bring its window to the front: a Unix socket in a folder of the
// user's own, answering only processes of the same user.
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
    // request of another instance of the same user.
    bool Listen(const std::string& path, std::function<void()> onRaise);
    void Stop();

    // Asks the instance listening on path to come to the front; false when
    // nobody answered.
    static bool SendRaise(const std::string& path);

private:
    void Serve();

    int fd_ = -1;
    std::string path_;
    std::function<void()> onRaise_;
    Event stop_;
    std::thread thread_;
};

}  // namespace platform
