/*
 * Runs the MZRL link from Open to Close against fake document objects and compares the requests it
 * sends, the data and calls that reach the unit and owner, and the statuses it reports. The far
 * end of the line is a simulated bus, a bare pseudo-terminal that the test reads and writes by
 * hand, or a FakePort that only records calls. The link works while the test thread waits, so
 * tests wait for a request count or a status before they compare records. Tests of exact time
 * limits install a clock they move themselves before opening the link. Declaration order matters:
 * the link comes after the unit, owner and line it uses, so it is destroyed first.
 */
#include "links/mzrl_link.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <thread>

#include "mzrl_link_fakes.h"
#include "platform/clock.h"
#include "platform/program_folder.h"
#include "platform/thread.h"
#include "testsupport/pty_peer.h"
#include "testsupport/sim_mzrl_unit.h"
#include "testsupport/test_clock.h"

using testsupport::Bytes;
using testsupport::CSimMzrlBus;
using testsupport::CSimMzrlUnit;
using testsupport::MzrlUnitFrame;
using testsupport::SimRequest;

namespace {

// Tests change single fields of this base. The long period leaves room for one round per test, and
// the dial string is there so that the capture test can look for its digits. A bad port name is
// reported with EXPECT because ASSERT cannot be used in a function that returns a value.
MzrlLinkSettings Settings(const std::string& port, IMzrlLinkOwner* owner) {
    MzrlLinkSettings s;
    EXPECT_TRUE(SetLinkPortName(s.port, port));
    s.baud = 115200;
    s.dataBits = 8;
    s.replyTimeout = 300;
    s.waitBeforeSending = 0;
    s.period = 60000;
    s.unitBusTime = 0;  // the PC may always talk
    s.owner = owner;
    s.dialString = "123456@99";
    return s;
}

// Reduces the requests to their command bytes in order of arrival, so that one comparison also
// catches a surplus, missing or swapped request.
std::vector<BYTE> Codes(const std::vector<SimRequest>& requests) {
    std::vector<BYTE> codes;
    for (const SimRequest& r : requests) codes.push_back(r.code);
    return codes;
}

// Polls every 2 ms and gives up after timeoutMs. The deadline uses the standard steady clock, so
// it still runs out when a test has stopped the platform clock. A counted request has arrived but
// need not be answered yet, which is why callers often wait for a status as well.
bool WaitRequests(CSimMzrlUnit& unit, std::size_t n, int timeoutMs = 10000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (unit.Requests().size() < n) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Binary mode keeps the CR LF pairs that the capture checks look for. A file that does not exist
// yet gives an empty string, so this can be polled while the link is still starting.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct TempFolder {
    std::string path;
    TempFolder() {
        // mkdtemp writes the final name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char tmpl[] = "/tmp/mzrl_link_XXXXXX";
        path = mkdtemp(tmpl);
    }
    ~TempFolder() { std::system(("rm -rf '" + path + "'").c_str()); }
};

// The link to one unit (bus address 1) and its document-side fakes.
struct LinkToOneUnit {
    // Members are destroyed in reverse order, so the link goes before the unit and owner it has
    // pointers to. Keep it last.
    FakeUnit unit;
    FakeOwner owner;
    CMzrlLink link;
    LinkToOneUnit() {
        owner.AddUnit(1, &unit);
        GiveUnitList(link, {1});
    }
};

// Unit 1 simulated on a bus; the bus outlives the link.
struct SimulatedUnitOne {
    // Must stay ahead of sim, whose initializer already calls AddUnit on it.
    CSimMzrlBus bus;
    CSimMzrlUnit& sim = bus.AddUnit(1);
};

struct OneUnit : SimulatedUnitOne, LinkToOneUnit {
    // The bus is started first so that the simulated unit is there for the link's first frame. The
    // settings are a copy that ends with this call; a test that needs them later keeps its own.
    DWORD Open(MzrlLinkSettings s) {
        bus.Start();
        return link.Open(&s);
    }
    DWORD Open() { return Open(Settings(bus.PortPath(), &owner)); }
};

// Filled from guarded threads, hence the mutex. Nothing clears it, so look for a name in it rather
// than compare its size.
std::vector<unsigned> g_guardedNames;
std::mutex g_guardMutex;
void RecordingGuard(unsigned nameId, const std::function<void()>& body) {
    {
        // The lock is released before body runs. Held across it, it would block other guarded
        // threads, and the test's own look at the names, for as long as the body lasts.
        std::lock_guard<std::mutex> l(g_guardMutex);
        g_guardedNames.push_back(nameId);
    }
    body();
}

}  // namespace

TEST(MzrlLink, FirstFrameToUnitOneAndItsCaptureLine) {
    TempFolder folder;
    // Installed before Open so that the thread the link starts already runs through the guard. The
    // guard is global, so the end of the test takes it out again once Close has returned.
    platform::SetThreadGuard(&RecordingGuard);
    testsupport::CPtyPeer pty;  // nothing answers
    LinkToOneUnit t;
    ASSERT_TRUE(GiveUnitList(t.link, {1}));
    MzrlLinkSettings s = Settings(pty.SlavePath(), &t.owner);
    s.captureOn = 1;
    // captureFile takes a plain character pointer, so this string has to stay alive and unchanged
    // while the settings are in use.
    const std::string capture = folder.path + "/capture.txt";
    s.captureFile = capture.c_str();
    const DWORD handle = t.link.Open(&s);
    ASSERT_NE(handle, 0u);

    BYTE got[64];
    std::size_t n = 0;
    // A read may return only part of the frame, so bytes are collected until all nine are there.
    while (n < 9) {
        const int r = pty.Read(got + n, sizeof got - n, 5000);
        ASSERT_GT(r, 0);
        n += static_cast<std::size_t>(r);
    }
    EXPECT_EQ(Bytes(got, got + 9), (Bytes{0xAA, 0x01, 0xFF, 0x03, 0x00, 0x00, 0x6F, 0x8C, 0xBB}));
    // The answer arrives split in two reads.
    const Bytes answer = MzrlUnitFrame(1, 'C', {0});
    // The 20 ms gap is far below half the reply time-out, 150 ms of 300, so the link still joins
    // both parts into one frame.
    pty.Write(answer.data(), 4);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    pty.Write(answer.data() + 4, answer.size() - 4);
    // The first CONNECTED comes with the open and the second when the link falls idle after its
    // round. Waiting for two therefore means that the round is over; many tests below rely on
    // this.
    ASSERT_TRUE(t.owner.WaitFor([&] { return t.owner.StatusCount(IDS_LINK_CONNECTED) >= 2; }));
    t.link.Close();
    platform::SetThreadGuard(nullptr);

    const std::string text = ReadAll(capture);
    // The sent frame fills the first line and the answer starts the second. The expected text
    // stops after 13 hex digits of the answer, of which 43 is its code 'C'.
    EXPECT_EQ(text.rfind("AA01FF0300006F8CBB\r\nAAFF014301000", 0), 0u) << text;
    // Sent frames are whole lines, received bytes follow as hex pairs and
    // get their line end at the frame's end byte; the dial string is never
    // written.
    EXPECT_TRUE(std::regex_match(text, std::regex("(([0-9A-F]{2})+\r\n)+"))) << text;
    EXPECT_EQ(text.find("123456"), std::string::npos);
    {
        std::lock_guard<std::mutex> l(g_guardMutex);
        EXPECT_NE(std::find(g_guardedNames.begin(), g_guardedNames.end(), IDS_THREAD_MZRL_LINK),
                  g_guardedNames.end());
    }
    const auto downs = t.owner.LinkDowns();
    ASSERT_EQ(downs.size(), 1u);
    // An ordinary Close reports the down with 0 and the handle that Open returned, and it does so
    // once.
    EXPECT_EQ(downs[0], std::make_pair(DWORD{0}, handle));
    EXPECT_EQ(t.owner.Statuses().front().id, IDS_LINK_CONNECTED);
    EXPECT_EQ(t.owner.Statuses().back().id, IDS_LINK_DISCONNECTED);
    EXPECT_EQ(t.link.Handle(), 0u);
}

TEST(MzrlLink, WritesThenReadThenMessagePollInOrder) {
    OneUnit t;
    t.unit.AddWrite(0x500, 0, {1, 2, 3, 4});
    t.unit.AddWrite(0x600, 1, {9, 8});
    t.unit.AddRead(0x700, 6);
    // The simulated unit has to know the kind of this block as well, to match the 1 given to
    // AddWrite.
    t.sim.SetWriteKind(0x600, 1);
    t.sim.Poke(0x700, {10, 11, 12, 13, 14, 15});
    ASSERT_NE(t.Open(), 0u);
    // Five requests make the full turn: one test, two writes, one read and one message poll. The
    // status wait that follows makes sure the last one is dealt with too.
    ASSERT_TRUE(WaitRequests(t.sim, 5));
    ASSERT_TRUE(t.owner.WaitFor([&] { return t.owner.StatusCount(IDS_LINK_CONNECTED) >= 2; }));
    t.link.Close();

    const auto requests = t.sim.Requests();
    EXPECT_EQ(Codes(requests), (std::vector<BYTE>{MZRL_CMD_TEST, MZRL_CMD_WRITE, MZRL_CMD_WRITE, MZRL_CMD_READ,
                                                  MZRL_CMD_MESSAGE_POLL}));
    EXPECT_EQ(requests[1].address, 0x500);
    EXPECT_EQ(requests[2].address, 0x600);
    EXPECT_EQ(requests[2].kind, 1);
    EXPECT_EQ(requests[3].address, 0x700);
    EXPECT_EQ(requests[3].count, 6);
    EXPECT_EQ(t.sim.Peek(0x500, 4), (Bytes{1, 2, 3, 4}));
    EXPECT_EQ(t.sim.Peek(0x600, 2), (Bytes{9, 8}));
    for (const auto& w : t.unit.Writes()) EXPECT_FALSE(w.pending) << w.address;
    const auto stored = t.unit.StoredData();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].address, 0x700);
    EXPECT_EQ(stored[0].data, (Bytes{10, 11, 12, 13, 14, 15}));
    EXPECT_EQ(t.owner.Notifications().size(), 1u);
    // The first answer clears the state the unit brought from its file.
    EXPECT_EQ(t.unit.NotAnsweringCalls(), 1);
    EXPECT_FALSE(t.unit.NotAnswering());

    // The reports of the turn, in order.
    std::vector<UINT> ids;
    for (const auto& s : t.owner.Statuses())
        if (s.id == IDS_LINK_TEST || s.id == IDS_LINK_WRITING || s.id == IDS_LINK_READING) ids.push_back(s.id);
    // READING is expected twice although only one read request goes out, so this list is not one
    // report per frame.
    EXPECT_EQ(ids, (std::vector<UINT>{IDS_LINK_TEST, IDS_LINK_WRITING, IDS_LINK_WRITING, IDS_LINK_READING,
                                      IDS_LINK_READING}));
}

// The link clears the block whose address the V answer carries, not the block it has just sent.
// The write of 0x500 is answered with 0x600, so 0x600 stops being pending unsent, while 0x500
// stays pending and is the next write.
TEST(MzrlLink, AWrittenAnswerClearsTheAddressItNames) {
    OneUnit t;
    t.unit.AddWrite(0x500, 0, {1});
    t.unit.AddWrite(0x600, 0, {2});
    bool first = true;
    t.sim.SetAnswerHook([&](const SimRequest& r) -> std::optional<Bytes> {
        if (r.code == MZRL_CMD_WRITE && first) {
            first = false;
            // The address travels low byte first: 0x00, 0x06 is 0x0600.
            return MzrlUnitFrame(1, 'V', {0x00, 0x06});
        }
        // No value leaves the answer to the simulator, so the repeated write is confirmed in the
        // normal way.
        return std::nullopt;
    });
    ASSERT_NE(t.Open(), 0u);
    ASSERT_TRUE(t.owner.WaitFor([&] { return t.owner.StatusCount(IDS_LINK_CONNECTED) >= 2; }));
    t.link.Close();
    // 0x600 was confirmed without being sent; 0x500 goes again.
    const auto requests = t.sim.Requests();
    ASSERT_EQ(Codes(requests),
              (std::vector<BYTE>{MZRL_CMD_TEST, MZRL_CMD_WRITE, MZRL_CMD_WRITE, MZRL_CMD_MESSAGE_POLL}));
    EXPECT_EQ(requests[1].address, 0x500);
    EXPECT_EQ(requests[2].address, 0x500);
    for (const auto& w : t.unit.Writes()) EXPECT_FALSE(w.pending);
}

TEST(MzrlLink, DamagedOrForeignAnswersMakeTheSameFrameGoAgain) {
    struct Case {
        const char* name;
        std::function<Bytes()> badAnswer;
    } cases[] = {
        {"crc wrong", [] { return MzrlUnitFrame(1, 'V', {0x00, 0x05}, 0, true); }},
        {"from unit 5", [] { return MzrlUnitFrame(5, 'V', {0x00, 0x05}); }},
        {"too short for V", [] { return MzrlUnitFrame(1, 'V', {0x00}); }},
        {"junk behind the end byte",
         [] {
             Bytes b = MzrlUnitFrame(1, 'V', {0x00, 0x05});
             // The frame before this byte is complete and correct. The one extra byte behind it is
             // enough for the link to refuse the whole answer.
             b.push_back(0x00);
             return b;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new bus, unit and link for each case, so that no pending block or request count
        // carries over.
        OneUnit t;
        t.unit.AddWrite(0x500, 0, {1, 2});
        int writes = 0;
        t.sim.SetAnswerHook([&](const SimRequest& r) -> std::optional<Bytes> {
            // The counter moves only for write requests, because && stops at the first false part.
            // Only the first write gets the bad answer; the second gets the simulator's own.
            if (r.code == MZRL_CMD_WRITE && writes++ == 0) return c.badAnswer();
            return std::nullopt;
        });
        ASSERT_NE(t.Open(), 0u);
        ASSERT_TRUE(WaitRequests(t.sim, 4));
        ASSERT_TRUE(t.owner.WaitFor([&] { return t.owner.StatusCount(IDS_LINK_CONNECTED) >= 2; }));
        t.link.Close();
        const auto requests = t.sim.Requests();
        EXPECT_EQ(Codes(requests),
                  (std::vector<BYTE>{MZRL_CMD_TEST, MZRL_CMD_WRITE, MZRL_CMD_WRITE, MZRL_CMD_MESSAGE_POLL}));
        // Equal payloads show that the refused frame was repeated as it was and not replaced by
        // another block.
        EXPECT_EQ(requests[1].payload, requests[2].payload);
        EXPECT_FALSE(t.unit.Writes()[0].pending);
    }
}

// These frames are well formed but carry too little data for their code. The last one names
// address 2882 (0x42, 0x0B, low byte first) and ends before its read range is complete.
TEST(MzrlLink, AnswersTooShortForTheirCodeCountAsDamaged) {
    struct Case {
        BYTE request;
        Bytes shortAnswer;
    } cases[] = {
        {MZRL_CMD_TEST, MzrlUnitFrame(1, 'C', {})},
        {MZRL_CMD_READ, MzrlUnitFrame(1, 'U', {0x00, 0x07})},
        {MZRL_CMD_WRITE, MzrlUnitFrame(1, 'V', {0x00})},
        {MZRL_CMD_MESSAGE_POLL, MzrlUnitFrame(1, 'M', {})},
        {MZRL_CMD_MESSAGE_POLL, MzrlUnitFrame(1, 'M', {21, 0x42, 0x0B, 20})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "request " << int(c.request) << " answer size " << c.shortAnswer.size());
        OneUnit t;
        t.unit.AddWrite(0x500, 0, {1});
        t.unit.AddRead(0x700, 4);
        bool damaged = false;
        t.sim.SetAnswerHook([&](const SimRequest& r) -> std::optional<Bytes> {
            // Only the first request with this code gets the short answer, so its repeat succeeds
            // and the turn goes on.
            if (r.code == c.request && !damaged) {
                damaged = true;
                return c.shortAnswer;
            }
            return std::nullopt;
        });
        ASSERT_NE(t.Open(), 0u);
        ASSERT_TRUE(WaitRequests(t.sim, 5));
        ASSERT_TRUE(t.owner.WaitFor([&] { return t.owner.StatusCount(IDS_LINK_CONNECTED) >= 2; }));
        t.link.Close();
        std::vector<BYTE> expected{MZRL_CMD_TEST, MZRL_CMD_WRITE, MZRL_CMD_READ, MZRL_CMD_MESSAGE_POLL};
        // Doubles the request under test within the normal order. For a read, TEST, WRITE, READ,
        // POLL becomes TEST, WRITE, READ, READ, POLL, which gives the five requests waited for
        // above.
        expected.insert(std::find(expected.begin(), expected.end(), c.request), c.request);
        EXPECT_EQ(Codes(t.sim.Requests()), expected);
        // A message cut short must not leave a read range set in the unit.
        EXPECT_TRUE(t.unit.SpecialReadsSet().empty());
        // One stored record of four bytes: the short read answer stored nothing, and its repeat
        // stored the data once.
        ASSERT_EQ(t.unit.StoredData().size(), 1u);
        EXPECT_EQ(t.unit.StoredData()[0].data.size(), 4u);
    }
}

TEST(MzrlLink, MessageWithReadRangeIsFollowedAtOnceByThatRead) {
    OneUnit t;
    // The simulator offers this range in its answer to a message poll. The link then reads it
    // within the same turn and polls again, which explains the second poll in the expected order.
    t.sim.QueueSpecialRead(2882, 20);
    t.sim.Poke(2882, {10, 5, 18, 12});
    ASSERT_NE(t.Open(), 0u);
    ASSERT_TRUE(WaitRequests(t.sim, 4));
    ASSERT_TRUE(t.owner.WaitFor([&] { return t.owner.StatusCount(IDS_LINK_CONNECTED) >= 2; }));
    t.link.Close();
    const auto requests = t.sim.Requests();
    ASSERT_EQ(Codes(requests), (std::vector<BYTE>{MZRL_CMD_TEST, MZRL_CMD_MESSAGE_POLL, MZRL_CMD_READ,
                                                  MZRL_CMD_MESSAGE_POLL}));
    EXPECT_EQ(requests[2].address, 2882);
    EXPECT_EQ(requests[2].count, 20);
    // The announced range is also handed to the unit, and the data read for it goes to the owner's
    // archive with the same address and count.
    EXPECT_EQ(t.unit.SpecialReadsSet(), (std::vector<std::pair<WORD, WORD>>{{2882, 20}}));
    const auto archived = t.owner.ArchivedRecords();
    ASSERT_EQ(archived.size(), 1u);
    EXPECT_EQ(archived[0].address, 2882);
    EXPECT_EQ(archived[0].kind, 0);
    EXPECT_EQ(archived[0].count, 20);
}

TEST(MzrlLink, AUnitThatKeepsAnnouncingDataDoesNotHoldTheBus) {
    CSimMzrlBus bus;
    CSimMzrlUnit& chatty = bus.AddUnit(1);
    CSimMzrlUnit& quiet = bus.AddUnit(2);
    // Every poll of unit 1 brings another read, so its turn ends only because the link limits the
    // number of polls.
    chatty.SetEndlessSpecialRead(true, 2882, 20);
    FakeUnit u1, u2;
    FakeOwner owner;
    owner.AddUnit(1, &u1);
    owner.AddUnit(2, &u2);
    CMzrlLink link;
    GiveUnitList(link, {1, 2});
    bus.Start();
    MzrlLinkSettings s = Settings(bus.PortPath(), &owner);
    ASSERT_NE(link.Open(&s), 0u);
    // Unit 2 can get its test and its poll only after the link has left unit 1.
    ASSERT_TRUE(WaitRequests(quiet, 2));
    link.Close();
    int polls = 0;
    for (const SimRequest& r : chatty.Requests()) polls += r.code == MZRL_CMD_MESSAGE_POLL;
    // Exactly the limit, not merely at most: unit 1 used up one turn, and the long period keeps a
    // second one out.
    EXPECT_EQ(polls, CMzrlLink::kMaxMessagePolls);
}

TEST(MzrlLink, SilentUnitGetsThreeTestsAndIsDeclaredOnlyAfterFiveSeconds) {
    SYSTEMTIME start{};
    start.wYear = 2026;
    start.wMonth = 3;
    start.wDay = 2;
    start.wHour = 10;
    start.wSecond = 0;
    // The clock stands 500 ms into the period, behind the 100 ms unit band, so the link may talk
    // at once. The steps below move it to 5500 and 5501 ms, far from the end of the 100000 ms
    // period, so no round falls due by itself.
    start.wMilliseconds = 500;
    platform::ManualClock clock(start);
    platform::SetClock(&clock);

    OneUnit t;
    t.sim.SetSilent(true);
    MzrlLinkSettings s = Settings(t.bus.PortPath(), &t.owner);
    s.replyTimeout = 60;
    s.period = 100000;  // rounds come only when woken
    s.unitBusTime = 100;
    ASSERT_NE(t.Open(s), 0u);

    // Counts finished rounds. The 1 stands for the CONNECTED report of the open itself; each round
    // adds another when the link falls idle.
    auto roundDone = [&](int idleReports) {
        return t.owner.WaitFor([&] { return t.owner.StatusCount(IDS_LINK_CONNECTED) >= 1 + idleReports; });
    };
    ASSERT_TRUE(roundDone(1));
    // Three tests in the round, but one error report for all of them, and nothing is declared yet.
    EXPECT_EQ(t.sim.Requests().size(), 3u);
    EXPECT_EQ(t.owner.StatusCount(IDS_LINK_ERROR), 1);
    EXPECT_EQ(t.unit.NotAnsweringCalls(), 0);

    // Another silent round within 5000 ms of the first miss: not yet.
    clock.AdvanceMs(5000);
    t.link.Wake();
    ASSERT_TRUE(roundDone(2));
    EXPECT_EQ(t.sim.Requests().size(), 6u);
    EXPECT_FALSE(t.unit.NotAnswering());

    clock.AdvanceMs(1);
    t.link.Wake();
    ASSERT_TRUE(roundDone(3));
    EXPECT_EQ(t.sim.Requests().size(), 9u);
    EXPECT_TRUE(t.unit.NotAnswering());
    // Two silent rounds brought no notification; the declaration brings exactly one.
    EXPECT_EQ(t.owner.Notifications(), (std::vector<std::pair<DWORD, BOOL>>{{0, FALSE}}));
    EXPECT_EQ(t.owner.StatusCount(IDS_LINK_ERROR), 3);

    // Declared: one test per round, no further error report.
    t.link.Wake();
    ASSERT_TRUE(roundDone(4));
    // One more than the nine before: a declared unit costs the bus a single test per round until
    // it answers.
    EXPECT_EQ(t.sim.Requests().size(), 10u);
    EXPECT_EQ(t.owner.StatusCount(IDS_LINK_ERROR), 3);

    // It answers again: the declaration goes.
    t.sim.SetSilent(false);
    t.link.Wake();
    ASSERT_TRUE(roundDone(5));
    EXPECT_FALSE(t.unit.NotAnswering());
    t.link.Close();
    platform::SetClock(nullptr);
}

TEST(MzrlLink, NoFrameStartsInsideTheUnitBand) {
    // Record the bus position of every write the link makes. The record
    // belongs to the test: the link destroys its port when it closes.
    struct Positions {
        std::mutex m;
        std::vector<DWORD> list;
    };
    // The link's thread writes to this list while the test owns it, hence the shared ownership and
    // the mutex.
    auto positions = std::make_shared<Positions>();
    // Wraps the real port and passes every call on unchanged; only Write is recorded as well.
    struct RecordingPort : platform::ISerialPort {
        std::unique_ptr<platform::ISerialPort> inner;
        DWORD period;
        std::shared_ptr<Positions> positions;
        int ReadFd() const override { return inner->ReadFd(); }
        int Read(BYTE* b, std::size_t n) override { return inner->Read(b, n); }
        bool Write(const BYTE* d, std::size_t n, int t) override {
            const SYSTEMTIME now = platform::GetLocalTime();
            {
                std::lock_guard<std::mutex> l(positions->m);
                // The position is counted from the full hour. At 10:07:31.250 it is 451250 ms, and
                // modulo 300 that leaves 50, which lies inside the 120 ms band and would fail.
                // Hours can be left out because an hour is a whole number of these periods.
                positions->list.push_back(((now.wMinute * 60u + now.wSecond) * 1000u + now.wMilliseconds) % period);
            }
            // Sent on only after the time was taken, so the record holds the start of the frame
            // and not its end.
            return inner->Write(d, n, t);
        }
        bool Drain(int t) override { return inner->Drain(t); }
        int InputQueue() override { return inner->InputQueue(); }
        void Purge(bool i, bool o) override { inner->Purge(i, o); }
        bool TakeLineError() override { return inner->TakeLineError(); }
        void SetDtr(bool on) override { inner->SetDtr(on); }
        void SetRts(bool on) override { inner->SetRts(on); }
        bool Cts() override { return inner->Cts(); }
        bool Dsr() override { return inner->Dsr(); }
    };
    OneUnit t;
    t.unit.AddRead(0x700, 16);
    // There is always another read to send, so the link has frames ready whenever a band begins,
    // and only its own check of the bus time can hold them back.
    t.unit.SetEndlessReads(true);
    bool opened = false;
    t.link.SetPortConnector([&](const MzrlLinkSettings& s) -> LinkPort {
        auto port = std::make_unique<RecordingPort>();
        port->inner = CMzrlLink::OpenSerial(s).port;
        port->period = s.period;
        port->positions = positions;
        opened = true;
        // Without a real port the wrapper would call through a null pointer, so an empty LinkPort
        // is returned in its place.
        if (!port->inner) return {};
        return LinkPort{std::move(port)};
    });
    MzrlLinkSettings s = Settings(t.bus.PortPath(), &t.owner);
    s.period = 300;
    s.unitBusTime = 120;
    s.waitBeforeSending = 2;
    ASSERT_NE(t.Open(s), 0u);
    ASSERT_TRUE(t.owner.WaitFor([&] { return t.owner.StatusCount(IDS_LINK_WAITING) >= 3; }));
    t.link.Close();
    ASSERT_TRUE(opened);
    std::lock_guard<std::mutex> l(positions->m);
    // With no recorded write the loop below would pass without checking anything.
    ASSERT_FALSE(positions->list.empty());
    for (DWORD p : positions->list) EXPECT_GE(p, s.unitBusTime);
}

TEST(MzrlLink, DirectionLinesSwitchAroundEachFrameAndReturnAfterTheTurnaround) {
    LinkToOneUnit t;
    auto log = std::make_shared<FakePort::Log>();
    t.link.SetPortConnector([&](const MzrlLinkSettings&) { return LinkPort{std::make_unique<FakePort>(log)}; });
    MzrlLinkSettings s = Settings("unused", &t.owner);
    // With these modes DTR is on at rest and off while sending, and RTS is the reverse, so that
    // both directions of switching are seen in one run.
    s.dtrMode = 2;
    s.rtsMode = 3;
    s.replyTimeout = 50;
    ASSERT_NE(t.link.Open(&s), 0u);
    // Nothing ever answers, so the error comes after three tests. That gives the calls checked
    // below: 2 at rest and 3 times 5 for the frames, 17 in all.
    ASSERT_TRUE(t.owner.WaitFor([&] { return t.owner.StatusCount(IDS_LINK_ERROR) >= 1; }));
    t.link.Close();

    using C = FakePort::Call;
    std::vector<C> calls;
    {
        std::lock_guard<std::mutex> l(log->mutex);
        calls = log->calls;
    }
    // At rest: DTR on, RTS off. Around every frame: DTR off and RTS on, the
    // write, then both back, each change its own call.
    ASSERT_GE(calls.size(), 2u + 5u * 3u);
    EXPECT_TRUE(calls[0].kind == C::Dtr && calls[0].on);
    EXPECT_TRUE(calls[1].kind == C::Rts && !calls[1].on);
    // Looks at the groups that start at 2, 7 and 12 and leaves out whatever calls follow them,
    // such as those made while closing.
    for (std::size_t i = 2; i + 4 < calls.size() && i < 2 + 5 * 3; i += 5) {
        EXPECT_TRUE(calls[i].kind == C::Dtr && !calls[i].on);
        EXPECT_TRUE(calls[i + 1].kind == C::Rts && calls[i + 1].on);
        EXPECT_EQ(calls[i + 2].kind, C::Write);
        EXPECT_TRUE(calls[i + 3].kind == C::Dtr && calls[i + 3].on);
        EXPECT_TRUE(calls[i + 4].kind == C::Rts && !calls[i + 4].on);
        // Measured from the record of the write to the first line change behind it: switching back
        // sooner than the turnaround time fails here.
        EXPECT_GE(calls[i + 3].at - calls[i + 2].at, std::chrono::microseconds(CMzrlLink::kTurnaroundMicros));
    }
}

TEST(MzrlLink, OpenRefusesWhatCannotWork) {
    struct Case {
        const char* name;
        std::function<void(MzrlLinkSettings&)> change;
        bool unitList;
    } cases[] = {
        {"no unit list", [](MzrlLinkSettings&) {}, false},
        {"no owner", [](MzrlLinkSettings& s) { s.owner = nullptr; }, true},
        {"period 0", [](MzrlLinkSettings& s) { s.period = 0; }, true},
        {"period not longer than the unit band",
         [](MzrlLinkSettings& s) {
             // Equal values already have to be refused, since the unit band would fill the whole
             // period and leave the link no time to send.
             s.period = 10000;
             s.unitBusTime = 10000;
         },
         true},
        {"no such port", [](MzrlLinkSettings& s) { SetLinkPortName(s.port, "/nonexistent/tty"); }, true},
        {"4 data bits", [](MzrlLinkSettings& s) { s.dataBits = 4; }, true},
        {"1.5 stop bits", [](MzrlLinkSettings& s) { s.stopBits = 1; }, true},
        {"modem line without a modem call", [](MzrlLinkSettings& s) { s.tapiLine = 0; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A working port stands behind each case, so that the refusal can only come from the one
        // thing the case changes.
        testsupport::CPtyPeer pty;
        FakeUnit unit;
        FakeOwner owner;
        owner.AddUnit(1, &unit);
        CMzrlLink link;
        if (c.unitList) GiveUnitList(link, {1});
        MzrlLinkSettings s = Settings(pty.SlavePath(), &owner);
        c.change(s);
        EXPECT_EQ(link.Open(&s), 0u);
        EXPECT_FALSE(link.IsLineUp());
        // A link that never came up must not report that it went down.
        EXPECT_TRUE(owner.LinkDowns().empty());
    }
}

TEST(MzrlLink, ACaptureFileThatCannotBeOpenedIsReportedAndTheLinkRunsOn) {
    OneUnit t;
    MzrlLinkSettings s = Settings(t.bus.PortPath(), &t.owner);
    s.captureOn = 1;
    s.captureFile = "/nonexistent/folder/capture.txt";
    ASSERT_NE(t.Open(s), 0u);
    // The test and the message poll still go out, so the failed capture cost the link nothing but
    // the one message.
    ASSERT_TRUE(WaitRequests(t.sim, 2));
    t.link.Close();
    EXPECT_EQ(t.owner.Messages(), (std::vector<UINT>{IDS_LINK_CAPTURE_FAILED}));
}

TEST(MzrlLink, CloseDuringAReplyWaitEndsTheThreadByItself) {
    OneUnit t;
    t.sim.SetSilent(true);
    MzrlLinkSettings s = Settings(t.bus.PortPath(), &t.owner);
    // Twice the limit checked below. If Close waited for the reply to time out, it would take
    // about 60 s and fail the 30 s check.
    s.replyTimeout = 60000;
    const DWORD handle = t.Open(s);
    ASSERT_NE(handle, 0u);
    ASSERT_TRUE(WaitRequests(t.sim, 1));
    const auto before = std::chrono::steady_clock::now();
    t.link.Close();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(30));
    EXPECT_EQ(t.owner.LinkDowns(), (std::vector<std::pair<DWORD, DWORD>>{{0, handle}}));

    // The link object can be opened again after a new unit list.
    GiveUnitList(t.link, {1});
    s.replyTimeout = 100;
    // Opened on the link directly, because the helper would start the bus a second time.
    EXPECT_NE(t.link.Open(&s), 0u);
    t.link.Close();
}

TEST(MzrlLink, APortThatGoesAwayTakesTheLinkDown) {
    // Held by pointer so that the test can destroy the far end of the line while the link is
    // running.
    auto pty = std::make_unique<testsupport::CPtyPeer>();
    LinkToOneUnit t;
    MzrlLinkSettings s = Settings(pty->SlavePath(), &t.owner);
    s.replyTimeout = 100;
    const DWORD handle = t.link.Open(&s);
    ASSERT_NE(handle, 0u);
    pty.reset();
    // The link has to notice the loss and report it by itself; Close is called only afterwards.
    ASSERT_TRUE(t.owner.WaitFor([&] { return !t.owner.LinkDowns().empty(); }));
    EXPECT_EQ(t.owner.LinkDowns()[0], std::make_pair(DWORD{0}, handle));
    t.link.Close();
}

TEST(MzrlLink, TheSimulatorsOwnFaultModesAreAnsweredByRepeating) {
    struct Case {
        const char* name;
        std::function<void(CSimMzrlUnit&)> fault;
    } cases[] = {
        {"damaged", [](CSimMzrlUnit& u) { u.DamageNextAnswers(1); }},
        {"from another address", [](CSimMzrlUnit& u) { u.AnswerNextFromAddress(1, 7); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OneUnit t;
        // Set before the open, so the fault hits the answer to the very first test. That test is
        // repeated once, and the message poll follows as usual.
        c.fault(t.sim);
        ASSERT_NE(t.Open(), 0u);
        ASSERT_TRUE(t.owner.WaitFor([&] { return t.owner.StatusCount(IDS_LINK_CONNECTED) >= 2; }));
        t.link.Close();
        EXPECT_EQ(Codes(t.sim.Requests()),
                  (std::vector<BYTE>{MZRL_CMD_TEST, MZRL_CMD_TEST, MZRL_CMD_MESSAGE_POLL}));
    }
}

TEST(MzrlLink, APartialFrameOlderThanHalfTheReplyTimeoutIsDropped) {
    testsupport::CPtyPeer pty;
    LinkToOneUnit t;
    MzrlLinkSettings s = Settings(pty.SlavePath(), &t.owner);
    s.replyTimeout = 2000;
    ASSERT_NE(t.link.Open(&s), 0u);
    BYTE got[64];
    ASSERT_GT(pty.Read(got, sizeof got, 5000), 0);
    const Bytes answer = MzrlUnitFrame(1, 'C', {0});
    pty.Write(answer.data(), 4);
    // Chosen between two limits: 1300 ms is more than half the reply time-out (1000), so the first
    // four bytes are dropped, but less than all of it (2000), so the link is still waiting on its
    // first test.
    std::this_thread::sleep_for(std::chrono::milliseconds(1300));
    pty.Write(answer.data() + 4, answer.size() - 4);
    // The test goes again: the late rest did not make a frame.
    ASSERT_GT(pty.Read(got, sizeof got, 10000), 0);
    EXPECT_EQ(got[3], MZRL_CMD_TEST);
    t.link.Close();
    // The unit's state was never touched: no answer was accepted, and the unit was not declared
    // silent either.
    EXPECT_EQ(t.unit.NotAnsweringCalls(), 0);
}

TEST(MzrlLink, FramesWaitForCtsAtMostHalfTheReplyTimeout) {
    LinkToOneUnit t;
    auto log = std::make_shared<FakePort::Log>();
    log->cts = false;
    t.link.SetPortConnector([&](const MzrlLinkSettings&) { return LinkPort{std::make_unique<FakePort>(log)}; });
    MzrlLinkSettings s = Settings("unused", &t.owner);
    s.waitCts = 1;
    s.replyTimeout = 400;
    // Taken before Open, so the measured time includes the whole wait for CTS.
    const auto opened = std::chrono::steady_clock::now();
    ASSERT_NE(t.link.Open(&s), 0u);
    auto firstWrite = [&]() -> std::optional<std::chrono::steady_clock::time_point> {
        std::lock_guard<std::mutex> l(log->mutex);
        for (const auto& c : log->calls)
            if (c.kind == FakePort::Call::Write) return c.at;
        return std::nullopt;
    };
    // CTS never comes on, so a write at all shows that the link stops waiting and sends anyway.
    ASSERT_TRUE(t.owner.WaitFor([&] { return firstWrite().has_value(); }));
    t.link.Close();
    // (The link counts in whole milliseconds of its tick.)
    EXPECT_GE(*firstWrite() - opened, std::chrono::milliseconds(190));
}

TEST(MzrlLink, TheWaitForTheUnitsLineEndsAtHalfTheReplyTimeoutOnTheClock) {
    // The link's tick stands still unless the test moves it, so that the
    // wait's end is seen from both sides whatever the machine's load.
    const struct {
        const char* line;
        bool cts, dsr;
    } cases[] = {{"CTS", true, false}, {"DSR", false, true}, {"both", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        testsupport::TestClock clock(platform::MakeSystemTime(2026, 3, 2, 10, 0, 30));
        LinkToOneUnit t;
        auto log = std::make_shared<FakePort::Log>();
        // The line that a case waits for is held off and the other one is on. For "CTS" that means
        // cts false and dsr true, so only CTS can cause the wait.
        log->cts = !c.cts;
        log->dsr = !c.dsr;
        t.link.SetPortConnector([&](const MzrlLinkSettings&) { return LinkPort{std::make_unique<FakePort>(log)}; });
        MzrlLinkSettings s = Settings("unused", &t.owner);
        s.waitCts = c.cts;
        s.waitDsr = c.dsr;
        s.replyTimeout = 400;
        auto writes = [&] {
            std::lock_guard<std::mutex> l(log->mutex);
            int n = 0;
            for (const auto& call : log->calls) n += call.kind == FakePort::Call::Write;
            return n;
        };
        // The link has compared the moved clock with the wait's end, and
        // waited on, once it looked at the line three times more.
        auto settle = [&] {
            // Counts from the present number of looks, so that looks made before the clock was
            // moved do not satisfy the wait.
            const int seen = log->lineQueries.load();
            return t.owner.WaitFor([&] { return log->lineQueries.load() >= seen + 3; });
        };
        ASSERT_NE(t.link.Open(&s), 0u);
        // The link must already be waiting when the clock moves. Moved earlier, the clock would
        // shift the end of the wait along with its start.
        ASSERT_TRUE(t.owner.WaitFor([&] { return log->lineQueries.load() > 0; }));
        // The limit is 400 / 2 = 200 ms. At 199 nothing may have been sent; one more millisecond
        // must release exactly one frame.
        clock.AdvanceMs(199);
        ASSERT_TRUE(settle());
        EXPECT_EQ(writes(), 0);
        clock.AdvanceMs(1);
        EXPECT_TRUE(t.owner.WaitFor([&] { return writes() == 1; }));
        t.link.Close();
    }
}

TEST(MzrlLink, ASplitAnswerIsJoinedUpToHalfTheReplyTimeoutOnTheClock) {
    // The second part comes exactly half the reply time-out after the first
    // was read, or one millisecond later; the link's tick moves only so.
    const struct {
        DWORD gap;
        bool joined;
    } cases[] = {{10000, true}, {10001, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "gap " << c.gap);
        TempFolder folder;
        // Half a minute into the 60000 ms period. Even the longer gap only reaches 40001 ms, so no
        // new round mixes its frames into the capture.
        testsupport::TestClock clock(platform::MakeSystemTime(2026, 3, 2, 10, 0, 30));
        testsupport::CPtyPeer pty;
        LinkToOneUnit t;
        MzrlLinkSettings s = Settings(pty.SlavePath(), &t.owner);
        s.replyTimeout = 20000;  // the real time the link waits for the rest
        s.captureOn = 1;
        const std::string capture = folder.path + "/capture.txt";
        s.captureFile = capture.c_str();
        ASSERT_NE(t.link.Open(&s), 0u);
        BYTE got[64];
        ASSERT_GT(pty.Read(got, sizeof got, 5000), 0);
        const Bytes answer = MzrlUnitFrame(1, 'C', {0});
        // Writes bytes the way the capture does, as two capital hex digits each; the buffer holds
        // the two digits and the closing zero.
        auto hex = [](const BYTE* p, std::size_t n) {
            std::string h;
            char b[3];
            for (std::size_t i = 0; i < n; ++i) {
                std::snprintf(b, sizeof b, "%02X", p[i]);
                h += b;
            }
            return h;
        };
        // The capture shows what the link has read.
        auto captured = [&](const std::string& text) {
            return t.owner.WaitFor([&] { return ReadAll(capture).find(text) != std::string::npos; });
        };
        pty.Write(answer.data(), 4);
        // The clock may move only after the first part has been read. Otherwise both parts could
        // get the same tick and the gap would vanish. The line end in front belongs to the sent
        // test frame.
        ASSERT_TRUE(captured("\r\n" + hex(answer.data(), 4)));
        clock.AdvanceMs(c.gap);
        pty.Write(answer.data() + 4, answer.size() - 4);
        if (c.joined) {
            // An accepted first answer clears the unit's state with one call, so this count tells
            // whether the two parts became a frame.
            EXPECT_TRUE(t.owner.WaitFor([&] { return t.unit.NotAnsweringCalls() == 1; }));
        } else {
            // Shows that the late part was really read, so the count of 0 below means it was
            // refused and not that it is still on its way.
            ASSERT_TRUE(captured(hex(answer.data() + 4, answer.size() - 4)));
            std::this_thread::sleep_for(std::chrono::milliseconds(50));  // a frame, were it one, is handled
            EXPECT_EQ(t.unit.NotAnsweringCalls(), 0);
        }
        t.link.Close();
    }
}
