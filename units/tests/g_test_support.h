// Shared pieces of the G-family unit tests: the fake unit host and the test
// clock at a fixed local time, and archive helpers.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "foundation/archive.h"
#include "foundation/memory_file.h"
#include "testsupport/fake_unit_host.h"
#include "testsupport/test_clock.h"
#include "units/g_control_unit.h"

namespace gtest_units {

// The fake unit host with two client slots, and the test clock at
// 2025-03-07 14:05:09 (a Friday).
class GUnitTest : public ::testing::Test {
protected:
    GUnitTest() { host.clients = 2; }
    testsupport::FakeUnitHost host;
    testsupport::TestClock clock{platform::MakeSystemTime(2025, 3, 7, 14, 5, 9)};
};

inline std::vector<BYTE> Stored(const std::function<void(CArchive&)>& body) {
    CByteStream stream;
    CMemoryFile file(&stream);
    CArchive ar(&file, CArchive::store);
    body(ar);
    return {stream.GetBuffer(), stream.GetBuffer() + stream.GetLength()};
}

inline void Loaded(std::vector<BYTE> bytes, const std::function<void(CArchive&)>& body) {
    CByteStream stream(bytes.data(), static_cast<UINT>(bytes.size()), FALSE);
    CMemoryFile file(&stream);
    CArchive ar(&file, CArchive::load);
    body(ar);
}

inline WORD FlagsAt(CGControlUnit& u, WORD address) {
    const CGControlUnit::UNITBLOCK* b = u.FindBlockByAddress(address);
    return b ? b->wFlags : 0xDEAD;
}

}  // namespace gtest_units
