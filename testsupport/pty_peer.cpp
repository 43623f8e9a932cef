/*
 * Plays the far end of a serial line on a pseudo-terminal, which by itself passes bytes on at
 * once. Write can hold bytes back to the pace of a given baud rate, and CLineArrival works out
 * when bytes read in one go would have come through. Both rest on LineTime and on the same
 * WaitUntil, with times from the steady clock, so changes of the system time do not disturb them.
 */
#include "testsupport/pty_peer.h"

#include "platform/thread.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace testsupport {

CPtyPeer::CPtyPeer() {
    char name[256];
    termios raw{};
    // Raw mode keeps the terminal layer from echoing bytes or translating line ends, which would
    // corrupt binary data.
    cfmakeraw(&raw);
    if (openpty(&master_, &slave_, name, &raw, nullptr) != 0) throw std::runtime_error("openpty failed");
    slavePath_ = name;
    // Without blocking, a full buffer shows up in Write as EAGAIN, which it answers by polling and
    // trying again.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    fcntl(slave_, F_SETFD, FD_CLOEXEC);
}

CPtyPeer::~CPtyPeer() {
    close(master_);
    close(slave_);
}

int CPtyPeer::Read(BYTE* buffer, std::size_t size, int timeoutMs) {
    pollfd p{master_, POLLIN, 0};
    int r = poll(&p, 1, timeoutMs);
    // An interrupted wait is reported like a time-out, so the caller simply reads again.
    if (r < 0) return errno == EINTR ? 0 : -1;
    if (r == 0) return 0;
    ssize_t n = read(master_, buffer, size);
    if (n < 0) return errno == EAGAIN || errno == EINTR ? 0 : -1;
    return static_cast<int>(n);
}

std::chrono::nanoseconds LineTime(std::size_t bytes, DWORD baud) {
    if (!baud) return std::chrono::nanoseconds(0);
    // Ten bits per byte, in nanoseconds: one byte at 9600 baud gives 10e9 / 9600, cut to 1041666.
    return std::chrono::nanoseconds(static_cast<long long>(bytes * 10.0e9 / baud));
}

// Returns once two counts taken `quiet` apart agree, so `quiet` must be longer than any pause
// within the traffic.
void WaitUntilSteady(const std::function<std::size_t()>& count, std::chrono::milliseconds quiet) {
    std::size_t seen = count();
    for (;;) {
        std::this_thread::sleep_for(quiet);
        const std::size_t now = count();
        if (now == seen) return;
        seen = now;
    }
}

void KeepLineTime() { platform::SetCurrentThreadPriority(platform::ThreadPriority::TimeCritical); }

CLineArrival::Clock::time_point CLineArrival::Arrive(std::size_t bytes) {
    const auto now = Clock::now();
    if (!baud_) return now;
    // Bytes queue behind those still on the line. At 9600 baud, 10 bytes take 10.4 ms; 5 more read
    // 2 ms later are through at 15.6 ms, not at 7.2.
    lineFree_ = std::max(now, lineFree_) + LineTime(bytes, baud_);
    return lineFree_;
}

void CLineArrival::WaitUntil(Clock::time_point when) {
    // A sleep ends some tens of microseconds late; the last stretch is spun,
    // so that the line's timing, not the simulation's, is what a measurement
    // against the line rate sees.
    constexpr auto kSpin = std::chrono::microseconds(100);
    if (Clock::now() + kSpin < when) std::this_thread::sleep_until(when - kSpin);
    while (Clock::now() < when) {
    }
}

bool CPtyPeer::Write(const BYTE* data, std::size_t size, DWORD paceBaud) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    std::size_t sent = 0;
    while (sent < size) {
        std::size_t chunk = size - sent;
        if (paceBaud) {
            // Release the bytes whose stop bits have passed; wait for the
            // next one otherwise.
            const auto next = start + LineTime(sent + 1, paceBaud);
            CLineArrival::WaitUntil(next);
            const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
            const std::size_t due = static_cast<std::size_t>(elapsed * paceBaud / 10.0);
            // After 3.2 ms at 9600 baud 3 bytes are due; with 1 sent, 2 go out. Rounding can leave
            // due at no more than sent, and the minimum of sent + 1 then still releases one byte
            // and keeps the unsigned subtraction from wrapping.
            chunk = std::min(chunk, std::max(due, sent + 1) - sent);
        }
        ssize_t n = write(master_, data + sent, chunk);
        if (n < 0) {
            if (errno != EAGAIN && errno != EINTR) return false;
            // The buffer is full: wait up to 100 ms for room, then try again with the bytes that
            // are left.
            pollfd p{master_, POLLOUT, 0};
            poll(&p, 1, 100);
            continue;
        }
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace testsupport
