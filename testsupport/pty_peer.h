// The far end of a pseudo-terminal for simulated peers: the program under
// test opens SlavePath() as its serial port; the peer reads and writes the
// master side.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

#include "platform/win_types.h"

namespace testsupport {

class CPtyPeer {
public:
    CPtyPeer();  // throws std::runtime_error when no pty can be had
    ~CPtyPeer();
    CPtyPeer(const CPtyPeer&) = delete;
    CPtyPeer& operator=(const CPtyPeer&) = delete;

    const std::string& SlavePath() const { return slavePath_; }
    int MasterFd() const { return master_; }

    // What has arrived, waiting at most timeoutMs for the first byte; 0 on
    // time-out, -1 when the port side is gone.
    int Read(BYTE* buffer, std::size_t size, int timeoutMs);
    // Writes all bytes. With a baud rate, the bytes are paced at the line
    // rate (10 bit times per byte), as a real line delivers them: a byte is
    // handed over once its stop bit is through, and the call returns then.
    bool Write(const BYTE* data, std::size_t size, DWORD paceBaud = 0);

private:
    int master_ = -1;
    int slave_ = -1;  // kept open so that the master never sees a hang-up
    std::string slavePath_;
};

// The far end's view of bytes that the program wrote into the pty: the
// pty hands them over at once, but on a line each byte is there only 10 bit
// times after the one before it. A simulated peer asks when the bytes it has
// just read would have arrived and takes them as arriving only then.
class CLineArrival {
public:
    using Clock = std::chrono::steady_clock;
    explicit CLineArrival(DWORD baud) : baud_(baud) {}
    DWORD Baud() const { return baud_; }
    // Bytes read now: when the last of them is through (now without a rate).
    Clock::time_point Arrive(std::size_t bytes);
    // Waits until that time.
    static void WaitUntil(Clock::time_point when);

private:
    DWORD baud_;
    Clock::time_point lineFree_{};
};

// A simulated line keeps its time as the link's own thread does: at the
// link thread's priority, with sleeps that end on time (a byte is a tenth of
// a millisecond; the default timer slack is half of that). Its lags would
// otherwise count against the link.
void KeepLineTime();

// Waits until count() stays the same for `quiet`: a simulated bus on which
// the link has stopped sending.
void WaitUntilSteady(const std::function<std::size_t()>& count, std::chrono::milliseconds quiet);

// What a run of exchanges needs on a line at the least: every request and
// its answer on the wire, and the wait before sending behind each answer (the
// first request of the run follows an idle link and waits for nothing).
class CLineReference {
public:
    CLineReference(DWORD baud, DWORD waitBeforeSendingMs) : baud_(baud), waitMs_(waitBeforeSendingMs) {}
    void StartRun() { first_ = true; }
    void AddExchange(std::size_t requestBytes, std::size_t answerBytes) {
        seconds_ += (requestBytes + answerBytes) * 10.0 / baud_ + (first_ ? 0 : waitMs_ / 1000.0);
        first_ = false;
    }
    double Seconds() const { return seconds_; }

private:
    DWORD baud_;
    DWORD waitMs_;
    bool first_ = true;
    double seconds_ = 0;
};

// The time `bytes` take on a line at `baud` (10 bit times each).
std::chrono::nanoseconds LineTime(std::size_t bytes, DWORD baud);

}  // namespace testsupport
