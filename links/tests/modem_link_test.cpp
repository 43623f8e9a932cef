// The G-family link through a dialled modem call to a simulated unit.
#include "links/modem_link.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <stdlib.h>

#include "mzrl_link_fakes.h"
#include "testsupport/sim_hayes_modem.h"
#include "testsupport/sim_mzrl_unit.h"

using testsupport::CSimHayesModem;

namespace {

constexpr int kLong = 20000;

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct ModemLink : ::testing::Test {
    testsupport::CSimMzrlBus bus;
    testsupport::CSimMzrlUnit& sim = bus.AddUnit(1);
    std::unique_ptr<CSimHayesModem> modem;
    FakeUnit unit;
    FakeOwner owner;
    std::unique_ptr<CModemCall> call;
    CMzrlLink link;
    std::string folder;
    std::string capture;
    MzrlLinkSettings s;

    void SetUp() override {
        char tmpl[] = "/tmp/modem_link_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        folder = tmpl;
        capture = folder + "/capture.txt";
        sim.Poke(0x0100, {1, 2, 3, 4});
        bus.Start();
        modem = std::make_unique<CSimHayesModem>(bus.PortPath());
        modem->SetGuardMs(60);
        const std::string path = modem->PortPath();
        SetModemLineSource([path] { return std::vector<ModemLineDevice>{{"sim", path}}; });

        ModemCallOptions o;
        o.guardMs = 150;
        o.dtrDropMs = 10;
        o.carrierCheckMs = 50;
        o.dialTimeoutMs = kLong;
        call = std::make_unique<CModemCall>(o);
        // The document shows the call's states as its operation status.
        call->SetStatusCallback([this](UINT id) { owner.SetOperationStatus(id, 0, 0, 0); });

        owner.AddUnit(1, &unit);
        unit.AddRead(0x0100, 4);
        GiveUnitList(link, {1});
        link.SetPortConnector(ModemPortConnector(*call));

        s.baud = 9600;
        s.replyTimeout = 1000;
        s.period = 60000;
        s.unitBusTime = 0;
        s.tapiLine = 0;
        s.dialString = "602123456@98765";
        s.captureOn = 1;
        s.captureFile = capture.c_str();
        s.owner = &owner;
    }
    void TearDown() override {
        link.Close();
        call.reset();
        SetModemLineSource(nullptr);
        std::system(("rm -rf '" + folder + "'").c_str());
    }

    // Waits until the dialled call is set up and connected.
    void Connect() {
        ASSERT_TRUE(call->WaitSetUp(kLong));
        ASSERT_EQ(call->Result(), ModemCallResult::Connected);
    }

    // What the document does: dial, and open the link once connected.
    DWORD DialAndOpen() {
        if (call->Dial(s.tapiLine, s.dialString) != ModemCallResult::Pending) return 0;
        if (!call->WaitSetUp(kLong) || call->Result() != ModemCallResult::Connected) return 0;
        return link.Open(&s);
    }

    // The far end hangs up: the link with that handle goes down by itself.
    void HangUpAtTheFarEnd(DWORD handle) {
        modem->DropCarrier();
        ASSERT_TRUE(owner.WaitFor([this] { return !owner.LinkDowns().empty(); }, kLong));
        EXPECT_EQ(owner.LinkDowns().front(), (std::pair<DWORD, DWORD>{0, handle}));
    }

    bool Polled() {
        for (const auto& stored : unit.StoredData())
            if (stored.address == 0x0100 && stored.data == std::vector<BYTE>{1, 2, 3, 4}) return true;
        return false;
    }

    std::vector<UINT> Texts() {
        std::vector<UINT> ids;
        for (const auto& st : owner.Statuses()) ids.push_back(st.id);
        return ids;
    }
};

TEST_F(ModemLink, DialledCallPollsTheUnitAndClosingHangsUp) {
    ASSERT_NE(DialAndOpen(), 0u);
    ASSERT_TRUE(owner.WaitFor([this] { return Polled(); }, kLong));
    link.Close();
    EXPECT_EQ(modem->HangUps(), 1);
    EXPECT_FALSE(modem->Online());
    const auto ids = Texts();
    const auto connected = std::find(ids.begin(), ids.end(), static_cast<UINT>(IDS_MODEM_CONNECTED));
    ASSERT_NE(connected, ids.end());
    EXPECT_LT(connected - ids.begin(), std::find(ids.begin(), ids.end(), 58075u) - ids.begin());
    EXPECT_NE(std::find(connected, ids.end(), static_cast<UINT>(IDS_MODEM_IDLE)), ids.end());

    // The dial string and its access code reached the modem, never the
    // capture file (neither as text nor as hexadecimal bytes).
    EXPECT_EQ(modem->DialledNumbers(), std::vector<std::string>{"602123456@98765"});
    const std::string text = ReadAll(capture);
    EXPECT_FALSE(text.empty());
    for (const char* secret : {"602123456", "98765", "363032313233", "3938373635"})
        EXPECT_EQ(text.find(secret), std::string::npos) << secret;
}

TEST_F(ModemLink, FarEndHangingUpDuringPollingTakesTheLinkDown) {
    unit.SetEndlessReads(true);  // the link polls without a pause
    const DWORD handle = DialAndOpen();
    ASSERT_NE(handle, 0u);
    ASSERT_TRUE(owner.WaitFor([this] { return Polled(); }, kLong));
    ASSERT_NO_FATAL_FAILURE(HangUpAtTheFarEnd(handle));
    EXPECT_FALSE(link.IsLineUp());
    ASSERT_TRUE(owner.WaitFor([this] { return owner.StatusCount(IDS_MODEM_IDLE) > 0; }, kLong));
    const auto ids = Texts();
    const auto disconnected = std::find(ids.begin(), ids.end(), static_cast<UINT>(IDS_MODEM_DISCONNECTED));
    ASSERT_NE(disconnected, ids.end());
    EXPECT_NE(std::find(disconnected, ids.end(), static_cast<UINT>(IDS_MODEM_IDLE)), ids.end());
    link.Close();  // the document answers the link-down by closing
    EXPECT_EQ(modem->HangUps(), 0);
}

TEST_F(ModemLink, FarEndHangingUpWhileTheLinkIdlesTakesItDownAtOnce) {
    const DWORD handle = DialAndOpen();
    ASSERT_NE(handle, 0u);
    ASSERT_TRUE(owner.WaitFor([this] { return Polled(); }, kLong));
    // Nothing more to do: the link waits for its next window, a minute away.
    ASSERT_NO_FATAL_FAILURE(HangUpAtTheFarEnd(handle));
    link.Close();
}

TEST_F(ModemLink, OpenNeedsACallConnectedOnTheConfiguredLine) {
    EXPECT_EQ(link.Open(&s), 0u);  // nothing dialled
    EXPECT_TRUE(modem->Commands().empty());

    ASSERT_EQ(call->Dial(0, s.dialString), ModemCallResult::Pending);
    ASSERT_NO_FATAL_FAILURE(Connect());
    GiveUnitList(link, {1});  // a failed Open forgets the unit table
    s.tapiLine = 1;
    EXPECT_EQ(link.Open(&s), 0u);  // the call is on another line
    GiveUnitList(link, {1});
    s.tapiLine = 0;
    EXPECT_NE(link.Open(&s), 0u);  // the call kept waiting for its link
    ASSERT_TRUE(owner.WaitFor([this] { return Polled(); }, kLong));
}

TEST_F(ModemLink, OpenDuringTheDialIsRefusedAndTheDialGoesOn) {
    modem->SetDialOutcome(CSimHayesModem::DialOutcome::Connect, 1500);
    ASSERT_EQ(call->Dial(0, s.dialString), ModemCallResult::Pending);
    ASSERT_TRUE(owner.WaitFor([this] { return owner.StatusCount(IDS_MODEM_DIALLING) > 0; }, kLong));
    EXPECT_EQ(link.Open(&s), 0u);  // no half-open call for the link
    EXPECT_EQ(call->Dial(0, s.dialString), ModemCallResult::Refused);
    ASSERT_NO_FATAL_FAILURE(Connect());
    GiveUnitList(link, {1});
    EXPECT_NE(link.Open(&s), 0u);
    ASSERT_TRUE(owner.WaitFor([this] { return Polled(); }, kLong));
    EXPECT_EQ(modem->DialledNumbers().size(), 1u);
}

}  // namespace
