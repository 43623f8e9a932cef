// Shared pieces of the G-family unit tests: a host with a settable network
// role and recorded posts, a fixed local time, and archive helpers.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "foundation/archive.h"
#include "foundation/memory_file.h"
#include "platform/clock.h"
#include "units/g_control_unit.h"
#include "units/unit_host.h"

namespace gtest_units {

struct Post {
    unsigned message;
    WPARAM wParam;
    LPARAM lParam;
};

class TestHost : public units::UnitHost {
public:
    bool IsNetClientMode() override { return clientMode; }
    WORD GetNetClientCount() override { return clients; }
    void PostToMainFrame(unsigned message, WPARAM wParam, LPARAM lParam) override {
        posts.push_back({message, wParam, lParam});
    }
    WORD GetDefaultProgramTemp() override { return units::kDefaultProgramTempWithoutHost; }
    bool clientMode = false;
    WORD clients = 2;
    std::vector<Post> posts;
};

inline SYSTEMTIME Time(int y, int mo, int d, int h, int mi, int s = 0) {
    SYSTEMTIME t;
    t.wYear = static_cast<WORD>(y);
    t.wMonth = static_cast<WORD>(mo);
    t.wDay = static_cast<WORD>(d);
    t.wHour = static_cast<WORD>(h);
    t.wMinute = static_cast<WORD>(mi);
    t.wSecond = static_cast<WORD>(s);
    t.wDayOfWeek = static_cast<WORD>(platform::DayOfWeek(y, mo, d));
    return t;
}

// Installs the host and a manual clock at 2025-03-07 14:05:09 (a Friday).
class GUnitTest : public ::testing::Test {
protected:
    void SetUp() override {
        units::SetUnitHost(&host);
        platform::SetClock(&clock);
    }
    void TearDown() override {
        platform::SetClock(nullptr);
        units::SetUnitHost(nullptr);
    }
    TestHost host;
    platform::ManualClock clock{Time(2025, 3, 7, 14, 5, 9)};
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
