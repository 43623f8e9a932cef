// The clock seam: every piece of the program that asks for "now" asks here,
// so that tests can set the local time and the millisecond tick.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/win_types.h"

namespace platform {

class Clock {
public:
    virtual ~Clock() = default;
    virtual SYSTEMTIME LocalTime() = 0;
    // Milliseconds since an arbitrary start; wraps like a 32-bit tick counter.
    virtual DWORD TickCount() = 0;
};

// The clock in force (the system clock unless a test installed another).
Clock& CurrentClock();
// Installs a clock; nullptr restores the system clock. Not thread-safe
// against concurrent readers: install before starting threads.
void SetClock(Clock* clock);

inline SYSTEMTIME GetLocalTime() { return CurrentClock().LocalTime(); }
inline DWORD GetTickCount() { return CurrentClock().TickCount(); }

// Milliseconds of the system's monotonic clock. Waits are bounded on it in
// real time, whatever clock the seam above holds; the system clock's tick
// counts on it too.
std::int64_t MonotonicMs();
// What is left until a deadline on that clock, 0 once it has passed.
int MsUntil(std::int64_t deadline);
// What has passed since a reading of that clock.
inline std::int64_t MsSince(std::int64_t start) { return MonotonicMs() - start; }

// Local time arithmetic in FILETIME units (100 ns), calendar-exact, without
// time-zone conversion: the stored times are local times.
constexpr std::uint64_t kFileTimePerMillisecond = 10'000;
constexpr std::uint64_t kFileTimePerSecond = 10'000'000;
constexpr std::uint64_t kFileTimePerMinute = 60 * kFileTimePerSecond;
constexpr std::uint64_t kFileTimePerHour = 60 * kFileTimePerMinute;
constexpr std::uint64_t kFileTimePerDay = 24 * kFileTimePerHour;

// FALSE for fields out of range (as the Windows call does).
bool SystemTimeToFileTime(const SYSTEMTIME& st, FILETIME* ft);
bool FileTimeToSystemTime(const FILETIME& ft, SYSTEMTIME* st);
std::uint64_t ToU64(const FILETIME& ft);
FILETIME FromU64(std::uint64_t v);
// Day of week (Sunday 0) of a calendar date.
int DayOfWeek(int year, int month, int day);

// A settable clock for tests: the time stands still unless advanced. Safe to
// read from other threads while a test moves it.
class ManualClock : public Clock {
public:
    explicit ManualClock(const SYSTEMTIME& start);
    SYSTEMTIME LocalTime() override;
    DWORD TickCount() override;
    void Set(const SYSTEMTIME& t);
    void AdvanceMs(std::uint64_t ms);

private:
    std::atomic<std::uint64_t> now_{0};  // FILETIME units
    std::atomic<std::uint64_t> tick_{0};
};

}  // namespace platform
