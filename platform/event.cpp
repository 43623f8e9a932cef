/*
 * Implements events on an eventfd counter, where a value above zero means set and a read brings it
 * back to zero. The waits poll first and then call Consume, because poll shows only that a
 * descriptor was readable at that moment. When several threads wait on one auto-reset event, the
 * thread whose read succeeds takes the signal and the others go on with the time they have left.
 */
#include "platform/event.h"

#include <cerrno>
#include <cstdint>
#include <poll.h>
#include <stdexcept>
#include <sys/eventfd.h>
#include <unistd.h>
#include <vector>

#include "platform/clock.h"

namespace platform {
namespace {

// poll() that survives EINTR and keeps the overall deadline.
int PollFor(pollfd* fds, nfds_t n, int timeoutMs) {
    const std::int64_t deadline = timeoutMs < 0 ? 0 : MonotonicMs() + timeoutMs;
    for (;;) {
        int wait = timeoutMs < 0 ? -1 : MsUntil(deadline);
        int r = poll(fds, n, wait);
        if (r >= 0 || errno != EINTR) return r;
    }
}

}  // namespace

// Non-blocking, so that Reset on an unset event, or a Consume that comes too late, returns at once
// instead of hanging.
Event::Event(ResetMode mode, bool initiallySet)
    : fd_(eventfd(initiallySet ? 1 : 0, EFD_CLOEXEC | EFD_NONBLOCK)), manual_(mode == ResetMode::Manual) {
    if (fd_ < 0) throw std::runtime_error("eventfd failed");
}

Event::~Event() { close(fd_); }

void Event::Set() {
    // A counter that is already set stays at 1: read back and write once.
    if (IsSet()) return;
    handoff_.fetch_add(1, std::memory_order_release);
    std::uint64_t one = 1;
    [[maybe_unused]] auto n = write(fd_, &one, sizeof one);
}

void Event::Reset() {
    std::uint64_t value;
    // One read clears the whole counter; on an unset event it fails and changes nothing.
    [[maybe_unused]] auto n = read(fd_, &value, sizeof value);
}

bool Event::IsSet() const {
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0 || !(p.revents & POLLIN)) return false;
    (void)handoff_.load(std::memory_order_acquire);
    return true;
}

bool Event::Consume() {
    // A manual event is not read, so it stays set for the other waiters until Reset.
    if (manual_) return IsSet();
    std::uint64_t value;
    if (read(fd_, &value, sizeof value) != sizeof value) return false;
    (void)handoff_.load(std::memory_order_acquire);
    return true;
}

bool Event::Wait(int timeoutMs) {
    const std::int64_t deadline = MonotonicMs() + (timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
        pollfd p{fd_, POLLIN, 0};
        int left = timeoutMs < 0 ? -1 : MsUntil(deadline);
        if (PollFor(&p, 1, left) <= 0) return false;
        // Another waiter may have consumed an auto-reset event first.
        if (Consume()) return true;
        // Checked after the poll, so a time of 0 still looks at the event once.
        if (timeoutMs >= 0 && MonotonicMs() >= deadline) return false;
    }
}

int WaitAnyFd(std::initializer_list<Event*> events, WaitFd* fds, int fdCount, int timeoutMs) {
    const std::int64_t deadline = MonotonicMs() + (timeoutMs < 0 ? 0 : timeoutMs);
    std::vector<pollfd> p(events.size() + static_cast<std::size_t>(fdCount));
    for (;;) {
        std::size_t k = 0;
        for (Event* e : events) p[k++] = pollfd{e->fd(), POLLIN, 0};
        for (int i = 0; i < fdCount; ++i) p[k++] = pollfd{fds[i].fd, fds[i].events, 0};
        // Worked out anew in each round, so a signal lost to another thread does not restart the
        // full time.
        int left = timeoutMs < 0 ? -1 : MsUntil(deadline);
        int r = PollFor(p.data(), p.size(), left);
        if (r < 0) return kWaitFailed;
        if (r == 0) return kWaitTimeout;
        k = 0;
        for (Event* e : events) {
            // The first set event in list order wins. Later events keep their signal for the next
            // call, and the revents in fds are not updated on this path.
            if ((p[k].revents & POLLIN) && e->Consume()) return static_cast<int>(k);
            ++k;
        }
        bool anyFd = false;
        for (int i = 0; i < fdCount; ++i) {
            fds[i].revents = p[k++].revents;
            // Any bit counts, since poll also reports errors and hang-ups that were not asked for.
            anyFd |= fds[i].revents != 0;
        }
        // With two events, a result of 2 means that only descriptors are ready.
        if (anyFd) return static_cast<int>(events.size());
        if (timeoutMs >= 0 && MonotonicMs() >= deadline) return kWaitTimeout;
    }
}

int WaitAny(std::initializer_list<Event*> events, int timeoutMs) {
    return WaitAnyFd(events, nullptr, 0, timeoutMs);
}

}  // namespace platform
