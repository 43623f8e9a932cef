// An event object over eventfd, so that a thread can wait on its stop and
// wake events and on a port or a socket in one poll().
#pragma once

#include <atomic>
#include <chrono>
#include <initializer_list>

namespace platform {

class Event {
public:
    enum class ResetMode { Manual, Auto };
    explicit Event(ResetMode mode = ResetMode::Auto, bool initiallySet = false);
    ~Event();
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void Set();
    void Reset();
    bool IsSet() const;
    // True when the event was set within the time; an auto-reset event is
    // reset by a successful wait. A negative time waits without limit.
    bool Wait(int timeoutMs);

    // For poll(): readable while the event is set.
    int fd() const { return fd_; }
    // Called after poll() reported the descriptor readable: consumes the
    // signal of an auto-reset event, leaves a manual one set.
    bool Consume();

private:
    int fd_;
    bool manual_;
    // Written before the counter is raised and read after it is seen, so
    // that what the setter did before Set() is ordered before what the
    // waiter does after it also for tools that do not see through poll().
    mutable std::atomic<unsigned> handoff_{0};
};

constexpr int kWaitTimeout = -1;
constexpr int kWaitFailed = -2;

// Waits until one of the events is set and returns its index (an auto-reset
// event is consumed), kWaitTimeout when the time ran out. Extra descriptors
// (a port, a socket) can be watched with the events through WaitAnyFd.
int WaitAny(std::initializer_list<Event*> events, int timeoutMs);

struct WaitFd {
    int fd;
    short events;  // POLLIN, POLLOUT, ...
    short revents = 0;
};
// Waits for the events and the descriptors together. Returns the index of the
// first event that is set (consumed), else events.size() when only a
// descriptor became ready (see revents), kWaitTimeout or kWaitFailed.
int WaitAnyFd(std::initializer_list<Event*> events, WaitFd* fds, int fdCount, int timeoutMs);

}  // namespace platform
