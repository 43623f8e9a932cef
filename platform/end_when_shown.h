// The start-up measurement (tools/startup_bench.sh) runs a program with
// ZOLVANTA_END_WHEN_SHOWN set: once its main window is shown it writes the
// moment ("shown <microseconds since the epoch>") to its standard output and
// ends at once, saving nothing. The moment is taken before the process is
// torn down, so the measurement ends where the window appears.
#pragma once

#include <sys/time.h>

#include <cstdio>
#include <cstdlib>

namespace platform {

inline bool EndWhenShownRequested() { return std::getenv("ZOLVANTA_END_WHEN_SHOWN") != nullptr; }

[[noreturn]] inline void EndNowShown() {
    timeval now{};
    gettimeofday(&now, nullptr);
    std::printf("shown %lld\n", static_cast<long long>(now.tv_sec) * 1000000LL + now.tv_usec);
    std::fflush(nullptr);
    std::_Exit(0);
}

}  // namespace platform
