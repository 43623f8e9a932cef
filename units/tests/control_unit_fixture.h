// Shared set-up of the older-family unit tests: the fake unit host and the
// test clock, and archive and request helpers.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "testsupport/fake_unit_host.h"
#include "testsupport/test_clock.h"
#include "units/control_unit.h"
#include "units/tests/record_io.h"

namespace older_test {

class UnitTest : public ::testing::Test {
protected:
    static std::vector<BYTE> StoreRecord(CControlUnit& unit, WORD version) { return record_io::Store(unit, version); }
    static void LoadRecord(CControlUnit& unit, const std::vector<BYTE>& bytes, WORD version) {
        record_io::Load(unit, bytes, version);
    }

    static int IndexOf(const CControlUnit& unit, WORD address) { return unit.FindBlockIndex(address); }
    static WORD FlagsAt(const CControlUnit& unit, WORD address) {
        return unit.GetBlock(unit.FindBlockIndex(address)).wFlags;
    }
    // Clears every read and write request of a unit.
    static void ClearRequests(CControlUnit& unit) {
        for (int i = 0; i < unit.GetBlockCount(); ++i) {
            unit.ClearWriteRequest(unit.GetBlock(i).wAddress);
        }
        WORD addr = 0, len = 0;
        std::string text(2048, '0');
        for (;;) {
            len = 1024;
            if (!unit.GetNextReadRequest(&addr, &len)) break;
            // An all-zero answer clears the range's read requests.
            unit.StoreReceivedData(addr, text.data(), static_cast<WORD>(2 * len), nullptr);
        }
    }

    testsupport::FakeUnitHost host;
    // Wednesday 16 December 2026, 10:30:00.
    testsupport::TestClock clock{platform::MakeSystemTime(2026, 12, 16, 10, 30)};
};

}  // namespace older_test
