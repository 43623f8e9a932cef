/*
 * The constructor starts a thread that advances the clock after each sleep of one millisecond; the
 * destructor stops and joins it, so the clock must outlive the runner.
 */
#include "testsupport/clock_runner.h"

#include <chrono>

namespace testsupport {

CClockRunner::CClockRunner(platform::ManualClock& clock, int rate) : clock_(clock), rate_(rate) {
    thread_ = std::thread([this] {
        while (!stop_) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            clock_.AdvanceMs(rate_);
        }
    });
}

CClockRunner::~CClockRunner() {
    stop_ = true;
    thread_.join();
}

}  // namespace testsupport
