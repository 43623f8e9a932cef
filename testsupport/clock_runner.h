// Moves a manual clock forward from a thread of its own, `rate` clock
// milliseconds per real millisecond, so that waits of seconds on the clock
// seam pass quickly while the test runs in real time.
#pragma once

#include <atomic>
#include <thread>

#include "platform/clock.h"

namespace testsupport {

class CClockRunner {
public:
    CClockRunner(platform::ManualClock& clock, int rate);
    ~CClockRunner();
    CClockRunner(const CClockRunner&) = delete;
    CClockRunner& operator=(const CClockRunner&) = delete;

private:
    platform::ManualClock& clock_;
    int rate_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace testsupport
