// The link against real G-family unit objects.
#include "links/g_unit_link.h"

#include <gtest/gtest.h>

#include <atomic>

#include <map>
#include <memory>
#include <thread>

#include "mzrl_link_fakes.h"
#include "testsupport/sim_mzrl_unit.h"
#include "units/unit_lock.h"

using testsupport::Bytes;
using testsupport::SimRequest;

namespace {

// A document side whose units are CGControlUnit objects.
class UnitOwner : public FakeOwner {
public:
    // A new adapter is made on each call, around the unit the test owns. An address that is not in
    // the map gives null.
    LinkUnit<IMzrlUnit> GetUnitByAddress(WORD address) override {
        auto it = units.find(address);
        return it == units.end() ? nullptr : std::make_shared<CGUnitLinkAdapter>(*it->second);
    }
    // The pointers are not owned, so a unit must live until the round is over.
    std::map<WORD, CGControlUnit*> units;
};

// A link to unit 1 of the simulated bus, open for one round over it.
void RunOneRound(testsupport::CSimMzrlBus& bus, UnitOwner& owner) {
    // A failed ASSERT leaves just this function, so callers wrap it in ASSERT_NO_FATAL_FAILURE.
    // The second IDS_LINK_CONNECTED report is taken as the end of the round, and the link is
    // closed before returning because the tests then read the unit's fields without a lock.
    CMzrlLink link;
    GiveUnitList(link, {1});
    bus.Start();
    MzrlLinkSettings s;
    ASSERT_TRUE(SetLinkPortName(s.port, bus.PortPath()));
    s.baud = 115200;
    s.replyTimeout = 300;
    s.period = 60000;
    s.owner = &owner;
    ASSERT_NE(link.Open(&s), 0u);
    ASSERT_TRUE(owner.WaitFor([&] { return owner.StatusCount(IDS_LINK_CONNECTED) >= 2; }));
    link.Close();
}

}  // namespace

// Setting the state replaces UNITSTATE_LINKBIT1 but keeps the pending UNITCMD_SYNCTIME; clearing
// it leaves the command alone.
TEST(GUnitLink, NotAnsweringStateIsSetAndClearedUnderABoundedLock) {
    CGControlUnit unit;
    CGUnitLinkAdapter adapter(unit);
    unit.m_wCommandMask = UNITSTATE_LINKBIT1 | UNITCMD_SYNCTIME;
    EXPECT_TRUE(adapter.SetNotAnswering(TRUE));
    EXPECT_EQ(unit.m_wCommandMask, UNITSTATE_NOTANSWERING | UNITCMD_SYNCTIME);
    EXPECT_TRUE(adapter.SetNotAnswering(FALSE));
    EXPECT_EQ(unit.m_wCommandMask, UNITCMD_SYNCTIME);

    // Another thread holds the unit: the call gives up instead of hanging.
    std::timed_mutex held;
    // The main thread waits for this flag before it tries the unit. Without it the call could run
    // before the holder has the unit's lock, and succeed.
    std::atomic<bool> holding{false};
    held.lock();
    std::thread holder([&] {
        CUnitLock lock(unit.Mutex());
        holding = true;
        held.lock();  // until the main thread has tried
        held.unlock();
    });
    while (!holding) std::this_thread::yield();
    EXPECT_FALSE(adapter.SetNotAnswering(TRUE));
    held.unlock();
    holder.join();
    EXPECT_EQ(unit.m_wCommandMask, UNITCMD_SYNCTIME);
}

// The order of requests matters: the test, the clock record at 0x100, the two program blocks, and
// a message poll as the last one. Each program row takes 24 bytes, so row 1 starts at 0x500 + 24 =
// 0x518 and its last entry lies at 0x518 + 23.
TEST(GUnitLink, ClockRecordAndProgramsAreWrittenAndTheUnitsDataRead) {
    testsupport::CSimMzrlBus bus;
    testsupport::CSimMzrlUnit& sim = bus.AddUnit(1);
    for (WORD a : {WORD{0x100}, WORD{0x500}, WORD{0x518}}) sim.SetWriteKind(a, 2);
    // Each byte holds its own index, which makes the word order visible: word 1 is built from
    // bytes 2 and 3, low byte first, giving 0x0302.
    Bytes consumption(56);
    for (std::size_t i = 0; i < consumption.size(); ++i) consumption[i] = static_cast<BYTE>(i);
    sim.Poke(0x3C8, consumption);
    sim.Poke(0xB0A, {22, 0x07});

    CGControlUnit unit;
    unit.m_wAddress = 1;
    unit.m_aaPrograms[0][0] = 42;
    unit.m_aaPrograms[1][23] = 43;
    ASSERT_TRUE(unit.MarkBlock(unit.m_aaPrograms[0], BLOCK_WRITE, TRUE, TRUE));
    ASSERT_TRUE(unit.MarkBlock(unit.m_aaPrograms[1], BLOCK_WRITE, TRUE, TRUE));
    ASSERT_TRUE(unit.RequestCommand(UNITCMD_SYNCTIME));
    UnitOwner owner;
    owner.units[1] = &unit;

    ASSERT_NO_FATAL_FAILURE(RunOneRound(bus, owner));

    const auto requests = sim.Requests();
    ASSERT_GE(requests.size(), 5u);
    EXPECT_EQ(requests[0].code, MZRL_CMD_TEST);
    EXPECT_EQ(requests[1].code, MZRL_CMD_WRITE);
    EXPECT_EQ(requests[1].address, 0x100);
    EXPECT_EQ(requests[1].kind, 2);
    EXPECT_EQ(requests[1].count, 6);
    EXPECT_EQ(requests[2].address, 0x500);
    EXPECT_EQ(requests[3].address, 0x518);
    EXPECT_EQ(requests.back().code, MZRL_CMD_MESSAGE_POLL);
    EXPECT_EQ(sim.Peek(0x500, 1), (Bytes{42}));
    EXPECT_EQ(sim.Peek(0x518 + 23, 1), (Bytes{43}));

    EXPECT_FALSE(unit.HasPendingWrite());
    EXPECT_FALSE(unit.HasPendingRead());
    EXPECT_EQ(unit.m_wCommandMask & (UNITCMD_SYNCTIME | UNITSTATE_NOTANSWERING), 0);
    EXPECT_EQ(unit.m_awConsumption[1], 0x0302);
    EXPECT_EQ(unit.m_nFeatureBits, 0x07);
    bool consumptionArchived = false;
    for (const auto& a : owner.ArchivedRecords()) consumptionArchived |= a.address == 0x3C8 && a.kind == 2;
    EXPECT_TRUE(consumptionArchived);
    EXPECT_FALSE(owner.Notifications().empty());
}

// 1200 bytes from 2882 exceed one answer, so the link reads 1020 first and goes on at 2882 + 1020
// = 3902 with the remaining 180.
TEST(GUnitLink, AReadRangeLongerThanOneAnswerIsKeptWholeAndReadInChunks) {
    testsupport::CSimMzrlBus bus;
    testsupport::CSimMzrlUnit& sim = bus.AddUnit(1);
    sim.QueueSpecialRead(2882, 1200);
    CGControlUnit unit;
    unit.m_wAddress = 1;
    UnitOwner owner;
    owner.units[1] = &unit;

    ASSERT_NO_FATAL_FAILURE(RunOneRound(bus, owner));

    // The reads after the message that announced the range.
    std::vector<std::pair<WORD, WORD>> reads;
    bool announced = false;
    // Reads made before the first message poll are left out, since the range had not been
    // announced by then.
    for (const SimRequest& r : sim.Requests()) {
        announced |= r.code == MZRL_CMD_MESSAGE_POLL;
        if (announced && r.code == MZRL_CMD_READ) reads.emplace_back(r.address, r.count);
    }
    EXPECT_EQ(reads, (std::vector<std::pair<WORD, WORD>>{{2882, CMzrlLink::kMaxReadBytes}, {3902, 180}}));
    // Both start at 1, so the zeros below must come from GetReadRequest and show that the request
    // was used up.
    WORD address = 1, count = 1;
    unit.GetReadRequest(&address, &count);
    EXPECT_EQ(address, 0);
    EXPECT_EQ(count, 0);
}
