// The MZRL link against a unit on a line paced at its rate in both
// directions: the wait before sending is kept whole behind every answer.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "links/mzrl_link.h"
#include "mzrl_link_fakes.h"
#include "testsupport/pty_peer.h"
#include "testsupport/sim_mzrl_unit.h"

namespace {

constexpr DWORD kBaud = 115200;
constexpr DWORD kWaitBeforeSending = 2;

}  // namespace

TEST(MzrlLinkPacing, EveryRequestWaitsTheWholeWaitBeforeSendingBehindTheAnswer) {
    testsupport::CSimMzrlBus bus(kBaud);
    testsupport::CSimMzrlUnit& sim = bus.AddUnit(1);
    FakeUnit unit;
    // Enough exchanges that a wait cut short at a clock tick would show.
    constexpr std::size_t kWrites = 200;
    for (WORD i = 0; i < kWrites; ++i) unit.AddWrite(static_cast<WORD>(0x100 + 24 * i), 0, std::vector<BYTE>(24, 7));
    FakeOwner owner;
    owner.AddUnit(1, &unit);
    CMzrlLink link;
    ASSERT_TRUE(GiveUnitList(link, {1}));
    bus.Start();
    MzrlLinkSettings s;
    ASSERT_TRUE(SetLinkPortName(s.port, bus.PortPath()));
    s.baud = kBaud;
    s.dataBits = 8;
    s.replyTimeout = 300;
    s.waitBeforeSending = kWaitBeforeSending;
    s.period = 3600000;
    s.owner = &owner;
    ASSERT_NE(link.Open(&s), 0u);
    ASSERT_TRUE(owner.WaitFor([&] { return !unit.HasPendingWrite(); }));
    link.Close();

    // The unit's answer was on the line no earlier than its request's bytes
    // plus its own; the next request left no earlier than the link sent it.
    const std::vector<testsupport::SimRequest> requests = sim.Requests();
    ASSERT_GE(requests.size(), kWrites + 1);
    for (std::size_t i = 1; i <= kWrites; ++i) {
        const auto answerEnd = requests[i - 1].arrived + testsupport::LineTime(testsupport::AnswerBytes(requests[i - 1]), kBaud);
        const auto nextStart =
            requests[i].arrived - testsupport::LineTime(MZRL_FRAME_OVERHEAD + requests[i].payload.size(), kBaud);
        EXPECT_GE(nextStart - answerEnd, std::chrono::milliseconds(kWaitBeforeSending)) << "request " << i;
    }
}
