// Shared pieces of the G-family unit tests: the fake unit host and the test
// clock at a fixed local time, and archive helpers.
#pragma once

#include <gtest/gtest.h>

#include "testsupport/fake_unit_host.h"
#include "testsupport/test_clock.h"
#include "units/g_control_unit.h"
#include "units/tests/record_io.h"

namespace gtest_units {

// The fake unit host with two client slots, and the test clock at
// 2025-03-07 14:05:09 (a Friday).
class GUnitTest : public ::testing::Test {
protected:
    GUnitTest() { host.clients = 2; }
    testsupport::FakeUnitHost host;
    testsupport::TestClock clock{platform::MakeSystemTime(2025, 3, 7, 14, 5, 9)};
};

using record_io::Loaded;
using record_io::Stored;

inline WORD FlagsAt(CGControlUnit& u, WORD address) {
    const CGControlUnit::UNITBLOCK* b = u.FindBlockByAddress(address);
    return b ? b->wFlags : 0xDEAD;
}

}  // namespace gtest_units
