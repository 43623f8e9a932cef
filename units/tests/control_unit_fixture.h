// Shared set-up of the older-family unit tests: a host with a settable
// network role and client count, and a manual clock.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/archive.h"
#include "foundation/memory_file.h"
#include "platform/clock.h"
#include "units/control_unit.h"
#include "units/unit_host.h"

namespace older_test {

class TestHost : public units::UnitHost {
public:
    bool IsNetClientMode() override { return client; }
    WORD GetNetClientCount() override { return clients; }
    void PostToMainFrame(unsigned, WPARAM, LPARAM) override {}
    WORD GetDefaultProgramTemp() override { return units::kDefaultProgramTempWithoutHost; }
    bool client = false;
    WORD clients = 0;
};

inline SYSTEMTIME Time(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second = 0) {
    SYSTEMTIME t{};
    t.wYear = year;
    t.wMonth = month;
    t.wDay = day;
    t.wHour = hour;
    t.wMinute = minute;
    t.wSecond = second;
    return t;
}

class UnitTest : public ::testing::Test {
protected:
    // Wednesday 16 December 2026, 10:30:00.
    UnitTest() : clock(Time(2026, 12, 16, 10, 30)) {}
    void SetUp() override {
        units::SetUnitHost(&host);
        platform::SetClock(&clock);
    }
    void TearDown() override {
        platform::SetClock(nullptr);
        units::SetUnitHost(nullptr);
    }

    static std::vector<BYTE> Bytes(const CByteStream& s) { return {s.GetBuffer(), s.GetBuffer() + s.GetLength()}; }

    static std::vector<BYTE> StoreRecord(CControlUnit& unit, WORD version) {
        CByteStream stream;
        CMemoryFile file(&stream);
        CArchive ar(&file, CArchive::store);
        unit.Serialize(ar, version);
        return Bytes(stream);
    }
    static void LoadRecord(CControlUnit& unit, const std::vector<BYTE>& bytes, WORD version) {
        CByteStream stream(const_cast<BYTE*>(bytes.data()), static_cast<UINT>(bytes.size()), FALSE);
        CMemoryFile file(&stream);
        CArchive ar(&file, CArchive::load);
        unit.Serialize(ar, version);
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

    TestHost host;
    platform::ManualClock clock;
};

}  // namespace older_test
