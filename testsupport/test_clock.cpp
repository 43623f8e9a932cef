/*
 * Registers the object through SetClock for its lifetime; destruction passes null instead.
 */
#include "testsupport/test_clock.h"

namespace testsupport {

TestClock::TestClock(const SYSTEMTIME& start) : ManualClock(start) { platform::SetClock(this); }

TestClock::~TestClock() { platform::SetClock(nullptr); }

}  // namespace testsupport
