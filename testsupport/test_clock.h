// The clock of the tests: a manual clock that is the program's clock for as
// long as it exists, so that a failing test cannot leave a dead clock
// installed for the next one.
#pragma once

#include "platform/clock.h"
#include "platform/system_time.h"

namespace testsupport {

class TestClock : public platform::ManualClock {
public:
    explicit TestClock(const SYSTEMTIME& start);
    ~TestClock() override;
};

}  // namespace testsupport
