// Documents that open their links to simulated units on pseudo-terminals,
// poll them and store what they answer into their units.
#include <gtest/gtest.h>

#include <functional>
#include <algorithm>
#include <set>
#include <thread>

#include "config/g_kavrel_set_doc.h"
#include "config/kavrel_set_doc.h"
#include "doc_test_support.h"
#include "links/modem_lines.h"
#include "testsupport/clock_runner.h"
#include "testsupport/one_unit_set.h"
#include "testsupport/sim_ascii_unit.h"
#include "testsupport/sim_hayes_modem.h"
#include "testsupport/sim_mzrl_unit.h"

using namespace doctest;
using namespace std::chrono_literals;

namespace {

// Runs set documents against simulated buses and a simulated modem, and checks the cases in which
// no link may open. The usual path is to fill the simulated unit's memory, save a set whose port
// is the simulator's, open it in a fresh document and wait until the polled answers stand in the
// unit's fields. The link works beside the test, so fields are read under the unit's lock and
// results are awaited instead of checked at once. The fixture's fake host keeps boxes, hints and
// link-downs for the checks, and its sink keeps the archive records.
BYTE Bcd(unsigned v) { return static_cast<BYTE>(((v / 10) % 10) << 4 | (v % 10)); }

class SetLinkTest : public DocTest {
protected:
    // Saves a set of the family with one unit, bus address 1, whose link
    // goes to the port at that rate with a reply time-out of 300 ms and no
    // time sync on connecting; `settings` sets what else the test needs.
    template <typename Doc, typename Unit>
    void SaveSetOnPort(const std::string& file, const std::string& port, DWORD baud,
                       const std::function<void(Doc&)>& settings) {
        // A failed assertion here leaves only this helper, so callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE to stop as well.
        ASSERT_TRUE((testsupport::SaveOneUnitSet<Doc, Unit>(&host, Path(file), port, baud, [&](Doc& doc) {
            doc.m_nResponseTimeout = 300;
            doc.m_bSyncAfterConnect = FALSE;
            // Runs after the defaults above, so a test can override them.
            settings(doc);
        })));
    }
};

}  // namespace

TEST_F(SetLinkTest, AGSetOpensItsLinkPollsTheUnitAndStoresAndArchivesTheAnswers) {
    platform::SetClock(nullptr);  // the bus window follows the real time here
    testsupport::CSimMzrlBus bus;
    testsupport::CSimMzrlUnit& sim = bus.AddUnit(1);
    std::vector<BYTE> consumption(56);
    // Each byte holds its own index, which makes the byte order visible: word 1 is made of bytes 2
    // and 3 and must be read low byte first, as 0x0302.
    for (std::size_t i = 0; i < consumption.size(); ++i) consumption[i] = static_cast<BYTE>(i);
    sim.Poke(kConsumptionAddress, consumption);
    // The second byte is what m_nFeatureBits has to show once this address has been polled.
    sim.Poke(0xB0A, {22, 0x07});
    bus.Start();
    // The inner parentheses keep the commas of the template arguments and the lambda from
    // splitting the macro's argument.
    ASSERT_NO_FATAL_FAILURE((SaveSetOnPort<CGKavrelSetDoc, CGControlUnit>(
        "Dum.gsf", bus.PortPath(), 115200, [](CGKavrelSetDoc& saved) {
            saved.m_nAccessPeriod = 60000;
            saved.m_nForbiddenBand = 0;
            saved.m_bArchConsumption = TRUE;
        })));
    CGKavrelSetDoc doc(&host);
    ASSERT_TRUE(doc.OnOpenDocument(Path("Dum.gsf")));
    ASSERT_TRUE(doc.IsConnectChecked());
    // Kept to tell this link from an older one and from the one opened after reconnecting.
    const DWORD handle = doc.m_hLink;
    EXPECT_NE(handle, 0u);
    CGControlUnit* unit = doc.GetUnitByIndex(0);
    // The two values come from different addresses, so both must have been answered before the
    // wait ends.
    ASSERT_TRUE(WaitFor([&] {
        std::lock_guard lock(unit->Mutex());
        return unit->m_awConsumption[1] == 0x0302 && unit->m_nFeatureBits == 0x07;
    }));
    // Archiving gets its own wait, because a record need not be there as soon as the unit's fields
    // are; the lines below index the first record.
    ASSERT_TRUE(WaitFor([&] { return !sink.RecordsOfKind(ARCHKIND_CONSUMPTION).empty(); }));
    EXPECT_EQ(sink.RecordsOfKind(ARCHKIND_CONSUMPTION)[0].unit, 1);
    EXPECT_EQ(sink.RecordsOfKind(ARCHKIND_CONSUMPTION)[0].name, "Dum");
    EXPECT_GT(host.DocChangedCount(), 0);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_TRUE(doc.GetClientMask(0) & (1u << DOCSECT_LINK));

    // A link-down of an older link changes nothing; the current one closes.
    doc.OnLinkDown(0, handle + 1000);
    EXPECT_TRUE(doc.IsConnectChecked());
    doc.OnLinkDown(0, handle);
    EXPECT_FALSE(doc.IsConnectChecked());
    EXPECT_EQ(doc.GetOperationStatus().textId, static_cast<UINT>(IDS_LINK_DISCONNECTED));

    // The connect command opens it again with a new handle.
    doc.OnServiceConnect();
    EXPECT_TRUE(doc.IsConnectChecked());
    // A different handle means that a late link-down of the first link cannot be taken for one of
    // the new link.
    EXPECT_NE(doc.m_hLink, handle);

    // The communication settings: choosing the modem closes the link and
    // leaves it closed; back to the serial port it opens again.
    CommDialogValues v = doc.GetCommDialogValues();
    EXPECT_EQ(v.baud, "115200");
    EXPECT_EQ(v.accessSeconds, 60u);
    EXPECT_EQ(v.bandSeconds, 0u);
    EXPECT_FALSE(v.modem);
    v.modem = TRUE;
    v.modemLine = 0;
    v.modemDial = "123";
    doc.OnCommDialogOk(v);
    EXPECT_FALSE(doc.IsConnectChecked());
    EXPECT_EQ(doc.m_nModemLine, 0);
    // Choosing a modem line does not dial; that takes the connect command.
    EXPECT_FALSE(doc.IsDialling());
    v.modem = FALSE;
    // The rate may carry a unit after the number; 115200 must come out of it.
    v.baud = "115200 Bd";
    // Zero hours stands for no periodic sync and must clear m_bPeriodicSync.
    v.syncHours = 0;
    doc.OnCommDialogOk(v);
    EXPECT_TRUE(doc.IsConnectChecked());
    EXPECT_EQ(doc.m_nModemLine, -1);
    EXPECT_EQ(doc.m_nBaudRate, 115200u);
    EXPECT_FALSE(doc.m_bPeriodicSync);
    EXPECT_EQ(doc.m_nAccessPeriod, 60000u);
    // The connect command is a toggle: with the link open it closes it.
    doc.OnServiceConnect();
    EXPECT_FALSE(doc.IsConnectChecked());
    doc.OnCloseDocument();
    EXPECT_TRUE(host.Boxes().empty());
}

TEST_F(SetLinkTest, AnOlderSetOpensItsLinkAndReadsTheActualTemperatures) {
    clock.Set(MakeSystemTime(2026, 3, 10, 10, 0, 5));
    testsupport::CClockRunner fast(clock, 10);
    testsupport::CSimAsciiBus bus;
    bus.AddUnit(1);
    std::vector<BYTE> actual;
    for (unsigned i = 0; i < 28; ++i) {
        // Each value goes out as two BCD bytes, high byte first. For i = 27 the value is 227:
        // Bcd(2) gives 0x02, and Bcd(227) drops the hundreds and gives 0x27.
        actual.push_back(Bcd((200 + i) / 100));
        actual.push_back(Bcd(200 + i));
    }
    bus.Poke(1, CControlUnit::kActualAddress, actual);
    ASSERT_NO_FATAL_FAILURE((SaveSetOnPort<CKavrelSetDoc, CControlUnit>(
        "Chata.ksf", bus.PortPath(), 9600, [](CKavrelSetDoc& saved) {
            saved.m_nDelayBeforeSend = 2;
            saved.m_nDelayAfterSend = 0;
            saved.m_nAccessPeriod = 3600000;
            saved.m_nForbiddenBand = 1000;
            saved.m_bArchActual = TRUE;
        })));
    CKavrelSetDoc doc(&host);
    ASSERT_TRUE(doc.OnOpenDocument(Path("Chata.ksf")));
    // Only zero or non-zero matters here: zero means that the link is closed.
    ASSERT_NE(doc.m_bConnected, 0u);
    CControlUnit* unit = doc.GetUnitByIndex(0);
    // The request is set before the link is woken, so that the link finds it when it looks for
    // work.
    unit->RequestStatusRead();
    doc.GetLink()->Wake();
    // Waits for the last of the 28 values, 200 + 27, with a longer limit than the default; the
    // first value is checked afterwards.
    ASSERT_TRUE(WaitFor([&] {
        std::lock_guard lock(unit->GetLock());
        return unit->m_awActual[27] == 227;
    }, 60s));
    {
        std::lock_guard lock(unit->GetLock());
        EXPECT_EQ(unit->m_awActual[0], 200);
    }
    ASSERT_TRUE(WaitFor([&] { return !sink.RecordsOfKind(ARCHKIND_ACTUAL).empty(); }));
    // The archive gets decoded numbers, not BCD: index 5 holds 200 + 5.
    EXPECT_EQ(sink.RecordsOfKind(ARCHKIND_ACTUAL)[0].values[5], 205);
    EXPECT_GT(host.DocChangedCount(), 0);
    doc.CloseLink();
    EXPECT_EQ(doc.m_bConnected, 0u);
    doc.OnCloseDocument();
}

TEST_F(SetLinkTest, APortThatCannotBeOpenedIsReportedForFifteenSeconds) {
    for (const char* port : {"/dev/zolvanta-no-such-port", "ttyNoSuchDevice"}) {
        // A new host for each port, so that exactly one box is expected in each pass. It is
        // declared before the document that points to it and so outlives it.
        FakeHost local;
        CKavrelSetDoc doc(&local);
        // The unit and m_bConfigured are both needed to get as far as the port; without either
        // OpenLink fails with no message, as the second half shows.
        doc.AddUnit(0, new CControlUnit);
        doc.m_strPort = port;
        doc.m_bConfigured = TRUE;
        EXPECT_FALSE(doc.OpenLink());
        ASSERT_EQ(local.BoxTexts(), std::vector<UINT>{IDS_DOC_LINK_FAILED});
        EXPECT_EQ(local.Boxes()[0].timeout, 15000u);
        EXPECT_EQ(local.Boxes()[0].caption, IDS_DOC_ERROR);
    }
    // Nothing to open: no units, not configured, or a network client.
    FakeHost local;
    CGKavrelSetDoc g(&local);
    g.m_bConfigured = TRUE;
    // Each of the three refusals lacks one condition while the others are met: first the unit,
    // then the configuration, then not being a client.
    EXPECT_FALSE(g.OpenLink());
    g.AddUnit(0, new CGControlUnit);
    g.m_bConfigured = FALSE;
    EXPECT_FALSE(g.OpenLink());
    g.m_bConfigured = TRUE;
    unitHost.client = true;
    EXPECT_FALSE(g.OpenLink());
    // A client's connect command only turns the check mark.
    g.OnServiceConnect();
    EXPECT_TRUE(g.IsConnectChecked());
    EXPECT_TRUE(local.Boxes().empty());
}

TEST_F(SetLinkTest, AModemConfigurationWaitsForTheConnectCommand) {
    {
        CGKavrelSetDoc doc(&host);
        doc.AddUnit(0, new CGControlUnit);
        doc.m_nModemLine = 0;
        ASSERT_TRUE(doc.OnSaveDocument(Path("m.gsf")));
    }
    CGKavrelSetDoc doc(&host);
    ASSERT_TRUE(doc.OnOpenDocument(Path("m.gsf")));
    EXPECT_FALSE(doc.IsConnectChecked());
    EXPECT_EQ(doc.GetLink(), nullptr);
    doc.ApplyCommunicationSettings();  // still a modem: stays closed
    EXPECT_FALSE(doc.IsConnectChecked());
    EXPECT_TRUE(host.Boxes().empty());
    doc.OnCloseDocument();
}

TEST_F(SetLinkTest, TheFirstOlderCommunicationSettingsAskForTheNewerModel) {
    CKavrelSetDoc doc(&host);
    // Answers are queued before the call that shows the box.
    host.QueueAnswer(IDYES);
    doc.PrepareCommunicationSettings();
    ASSERT_EQ(host.BoxTexts(), std::vector<UINT>{IDS_DOC_NEWER_MODEL});
    EXPECT_EQ(host.Boxes()[0].timeout, 30000u);
    EXPECT_EQ(doc.m_nBaudRate, 2400u);
    EXPECT_EQ(doc.m_nResponseTimeout, 50u);
    EXPECT_EQ(doc.m_nDelayAfterSend, 0u);
    doc.m_nSyncPeriodHours = 0;
    doc.ApplyCommunicationSettings();  // no units: nothing opens, no message
    // Applying marks the set as configured even though no link could open.
    EXPECT_TRUE(doc.m_bConfigured);
    EXPECT_FALSE(doc.m_bPeriodicSync);
    EXPECT_TRUE(doc.IsModified());
    // Once the settings have been applied the question is not asked again, so no second answer is
    // queued and the count stays at 1.
    doc.PrepareCommunicationSettings();
    EXPECT_EQ(host.Boxes().size(), 1u);
}

TEST_F(SetLinkTest, AModemSetDialsOnConnectPollsAndClosesWhenTheCallEnds) {
    platform::SetClock(nullptr);
    testsupport::CSimMzrlBus bus;
    testsupport::CSimMzrlUnit& sim = bus.AddUnit(1);
    sim.Poke(0xB0A, {22, 0x07});
    bus.Start();
    // The modem sits between the document and the bus: it gets the bus port, and the document
    // dials through the modem's own port.
    testsupport::CSimHayesModem modem(bus.PortPath());
    modem.SetGuardMs(60);
    const std::string modemPath = modem.PortPath();
    // The path is captured by value. This list has one entry, which is the one that m_nModemLine =
    // 0 picks. The source is shared by all documents, hence the reset at the end.
    SetModemLineSource([modemPath] { return std::vector<ModemLineDevice>{{"sim", modemPath}}; });
    {
        CGKavrelSetDoc doc(&host);
        auto* unit = new CGControlUnit;
        unit->m_wAddress = 1;
        doc.AddUnit(0, unit);
        doc.m_nModemLine = 0;
        doc.m_strModemDial = "602123456";
        doc.m_nResponseTimeout = 1000;
        doc.m_nForbiddenBand = 0;
        doc.m_bSyncAfterConnect = FALSE;
        ASSERT_TRUE(doc.OnSaveDocument(Path("m.gsf")));
    }
    CGKavrelSetDoc doc(&host);
    ModemCallOptions options;
    // Longer than the 60 ms guard time set in the simulated modem, so the pauses around the escape
    // sequence are long enough for it to be recognised.
    options.guardMs = 150;
    options.dtrDropMs = 10;
    options.carrierCheckMs = 50;
    doc.SetModemCallOptions(options);
    ASSERT_TRUE(doc.OnOpenDocument(Path("m.gsf")));
    EXPECT_FALSE(doc.IsConnectChecked());

    doc.OnServiceConnect();
    EXPECT_TRUE(doc.IsDialling());
    EXPECT_TRUE(doc.IsConnectChecked());
    // The outcome of the dial arrives as work posted to the host. RunPosted has to run inside the
    // wait, or m_hLink would stay 0.
    ASSERT_TRUE(WaitFor([&] {
        host.RunPosted();
        return doc.m_hLink != 0;
    }));
    EXPECT_FALSE(doc.IsDialling());
    EXPECT_EQ(modem.DialledNumbers(), std::vector<std::string>{"602123456"});
    CGControlUnit* unit = doc.GetUnitByIndex(0);
    ASSERT_TRUE(WaitFor([&] {
        std::lock_guard lock(unit->Mutex());
        return unit->m_nFeatureBits == 0x07;
    }));

    // The far end hangs up: the link goes down and the document closes it.
    modem.DropCarrier();
    ASSERT_TRUE(WaitFor([&] { return !host.LinkDowns().empty(); }));
    // The fake host only records link-downs, so the test passes them on to the document itself.
    for (auto [wParam, handle] : host.LinkDowns()) doc.OnLinkDown(wParam, handle);
    EXPECT_FALSE(doc.IsConnectChecked());

    // A dial that fails is reported and leaves the set unconnected.
    modem.SetDialOutcome(testsupport::CSimHayesModem::DialOutcome::Busy);
    doc.OnServiceConnect();
    // After a failed dial no handle appears, so the wait is for the end of dialling.
    ASSERT_TRUE(WaitFor([&] {
        host.RunPosted();
        return !doc.IsDialling();
    }));
    EXPECT_FALSE(doc.IsConnectChecked());
    // Just one box in the whole test: the hang-up before it was handled without a message.
    EXPECT_EQ(host.BoxTexts(), std::vector<UINT>{IDS_DOC_LINK_FAILED});
    doc.OnCloseDocument();
    SetModemLineSource(nullptr);
}

TEST_F(SetLinkTest, WriteAllAndTimeSyncReachTheSimulatedUnit) {
    platform::SetClock(nullptr);
    testsupport::CSimMzrlBus bus;
    testsupport::CSimMzrlUnit& sim = bus.AddUnit(1);
    bus.Start();
    ASSERT_NO_FATAL_FAILURE((SaveSetOnPort<CGKavrelSetDoc, CGControlUnit>(
        "Servis.gsf", bus.PortPath(), 115200, [](CGKavrelSetDoc& saved) {
            saved.m_nAccessPeriod = 60000;
            saved.m_nForbiddenBand = 0;
        })));
    CGKavrelSetDoc doc(&host);
    ASSERT_TRUE(doc.OnOpenDocument(Path("Servis.gsf")));
    ASSERT_TRUE(doc.IsConnectChecked());
    CGControlUnit* unit = doc.GetUnitByIndex(0);
    // Writes still due after opening have to finish first, so that the log cleared next shows only
    // what the command causes.
    ASSERT_TRUE(WaitFor([&] { return !unit->HasPendingWrite(); }));
    sim.ClearRequests();

    // Every block that the unit takes writes to.
    std::set<WORD> marked;
    {
        std::lock_guard lock(unit->Mutex());
        for (UINT i = 0; i < unit->m_nBlockCount; ++i)
            if (!(unit->m_aBlocks[i].wFlags & (BLOCK_NOWRITE | BLOCK_EXPLICIT)))
                marked.insert(unit->m_aBlocks[i].wAddress);
    }
    // std::includes is true for an empty set, so without this check the wait below would pass with
    // nothing written.
    ASSERT_FALSE(marked.empty());
    host.QueueAnswer(IDYES);
    doc.OnServiceWriteAll();
    // Reads the log afresh on each call and keeps the addresses of requests with code 22 only.
    const auto written = [&] {
        std::set<WORD> addresses;
        for (const auto& rq : sim.Requests())
            if (rq.code == 22) addresses.insert(rq.address);
        return addresses;
    };
    ASSERT_TRUE(WaitFor([&] {
        const std::set<WORD> w = written();
        // Needs sorted ranges, which std::set gives. Writes to further addresses are allowed.
        return std::includes(w.begin(), w.end(), marked.begin(), marked.end());
    }, 60s));

    // Cleared again, so that a clock write made by the first command cannot satisfy the next wait.
    sim.ClearRequests();
    host.QueueAnswer(IDYES);
    doc.OnServiceSyncTime();
    ASSERT_TRUE(WaitFor([&] { return written().count(kClockRecordAddress) == 1; }));
    doc.OnCloseDocument();
}
