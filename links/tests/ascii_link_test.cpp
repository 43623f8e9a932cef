// The '@' link against simulated units on a pseudo-terminal. The clock seam
// runs ten times faster than real time, so that the 5-second session lead
// and the waits for seconds 45 and 58 pass quickly.
#include "links/ascii_link.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <unistd.h>
#include <vector>

#include "link_owner_recorder.h"
#include "links/ascii_protocol.h"
#include "links/ascii_unit_link.h"
#include <poll.h>
#include <stdexcept>
#include "platform/clock.h"
#include "platform/system_time.h"
#include "platform/thread.h"
#include "testsupport/clock_runner.h"
#include "testsupport/sim_ascii_unit.h"
#include "testsupport/test_clock.h"
#include "units/control_unit.h"

namespace {

using testsupport::CSimAsciiBus;
using namespace std::chrono_literals;

// A time of day, on 18 December 2026 unless another date is given.
SYSTEMTIME At(WORD h, WORD m, WORD s, WORD year = 2026, WORD month = 12, WORD day = 18) {
    return platform::MakeSystemTime(year, month, day, h, m, s);
}

// The clock seam for one test: a manual clock from `start` on, moved
// forward `rate` clock milliseconds per real millisecond.
class FastClock {
public:
    FastClock(const SYSTEMTIME& start, int rate) : clock_(start) {
        platform::SetClock(&clock_);
        runner_ = std::make_unique<testsupport::CClockRunner>(clock_, rate);
    }
    ~FastClock() {
        runner_.reset();
        platform::SetClock(nullptr);
    }

private:
    platform::ManualClock clock_;
    std::unique_ptr<testsupport::CClockRunner> runner_;
};

class FakeOwner : public RecordingLinkOwner<IAsciiLinkOwner> {
public:
    std::vector<std::unique_ptr<CControlUnit>> units;

    LinkUnit<IAsciiUnit> GetUnitByIndex(WORD index) override {
        return index < units.size() ? std::make_shared<CAsciiUnitLinkAdapter>(*units[index]) : nullptr;
    }
    void ArchiveUnitRecord(IAsciiUnit*, WORD blockAddress) override {
        std::lock_guard lock(mutex_);
        archived_.push_back(blockAddress);
    }
    // The addresses of the blocks handed to the archive.
    std::vector<WORD> Archived() { return Copy(archived_); }

private:
    std::vector<WORD> archived_;
};

[[maybe_unused]] void Dump(const CSimAsciiBus& bus) {
    for (const auto& f : bus.Frames()) {
        std::string t;
        for (char c : f.text) t += c == '\r' ? std::string("\\r") : std::string(1, c);
        std::printf("%02d:%02d:%02d.%03d %s\n", f.arrived.wHour, f.arrived.wMinute, f.arrived.wSecond,
                    f.arrived.wMilliseconds, t.c_str());
    }
}

bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = 30s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (done()) return true;
        std::this_thread::sleep_for(5ms);
    }
    return done();
}

template <class F>
auto Locked(CControlUnit& unit, F f) {
    std::lock_guard lock(unit.GetLock());
    return f();
}

WORD Flags(CControlUnit& unit, WORD address) {
    return Locked(unit, [&] { return unit.GetBlock(unit.FindBlockIndex(address)).wFlags; });
}

BYTE Bcd(unsigned v) { return static_cast<BYTE>(((v / 10) % 10) << 4 | (v % 10)); }

class AsciiLinkTest : public ::testing::Test {
protected:
    AsciiLinkTest() {
        bus.AddUnit(1);
        settings.size = kAsciiLinkSettingsSize;
        SetLinkPortName(settings.port, bus.PortPath());
        settings.baud = 9600;
        settings.replyTimeout = 300;
        settings.waitBeforeSending = 2;
        settings.waitAfterSending = 0;
        settings.accessPeriod = 3600000;
        settings.unitBand = 1000;
        settings.owner = &owner;
    }
    ~AsciiLinkTest() override { link.Close(); }

    CControlUnit& AddUnit(WORD address) {
        owner.units.push_back(std::make_unique<CControlUnit>());
        owner.units.back()->m_wAddress = address;
        return *owner.units.back();
    }

    CSimAsciiBus bus;
    FakeOwner owner;
    AsciiLinkSettings settings;
    CAsciiLink link;
};

TEST_F(AsciiLinkTest, OpenRefusesBadRecordsBeforeTheLine) {
    FastClock clock(At(10, 0, 5), 1);
    AddUnit(1);
    struct Case {
        const char* why;
        std::function<void(AsciiLinkSettings&)> spoil;
    } cases[] = {
        {"32-bit record size", [](AsciiLinkSettings& s) { s.size = 72; }},
        {"period not above band", [](AsciiLinkSettings& s) { s.accessPeriod = s.unitBand; }},
        {"no owner", [](AsciiLinkSettings& s) { s.owner = nullptr; }},
        {"unknown transmission type", [](AsciiLinkSettings& s) { s.transmissionType = 3; }},
        {"no such port", [](AsciiLinkSettings& s) { SetLinkPortName(s.port, "/dev/nonexistent-port"); }},
    };
    for (const auto& c : cases) {
        AsciiLinkSettings s = settings;
        c.spoil(s);
        EXPECT_EQ(link.Open(&s), 0u) << c.why;
    }
    std::this_thread::sleep_for(50ms);
    EXPECT_TRUE(bus.Frames().empty());
    EXPECT_TRUE(owner.Statuses().empty());
}

// A status read of unit 1 with each transmission type against a line that
// echoes (types 0 and 1) or not (type 2).
class AsciiLinkTypes : public AsciiLinkTest, public ::testing::WithParamInterface<DWORD> {};

TEST_P(AsciiLinkTypes, StatusReadStoresTheUnitsValues) {
    FastClock clock(At(10, 0, 5), 10);
    settings.transmissionType = GetParam();
    settings.waitAfterSending = GetParam() == 0 ? 0 : 3;
    bus.SetEcho(GetParam() != 2);

    std::vector<BYTE> actual, consumption;
    for (unsigned i = 0; i < 28; ++i) {
        actual.push_back(Bcd((200 + i) / 100));
        actual.push_back(Bcd(200 + i));
    }
    for (unsigned i = 0; i < 28; ++i) {  // 8 decimal digits: 1000000 + i
        const unsigned v = 1000000 + i;
        consumption.insert(consumption.end(), {Bcd(v / 1000000), Bcd(v / 10000), Bcd(v / 100), Bcd(v)});
    }
    bus.Poke(1, 0x730, actual);
    bus.Poke(1, 0x768, consumption);

    CControlUnit& unit = AddUnit(1);
    unit.RequestStatusRead();
    const DWORD handle = link.Open(&settings);
    ASSERT_NE(handle, 0u);
    ASSERT_TRUE(WaitFor([&] { return !(Flags(unit, 0x730) & BLOCK_READ) && !(Flags(unit, 0x768) & BLOCK_READ); }));
    EXPECT_TRUE(WaitFor([&] { return bus.CountFrames(std::string(ascii::ASCII_BC_END)) > 0; }));
    link.Close();

    Locked(unit, [&] {
        for (int i = 0; i < 28; ++i) {
            EXPECT_EQ(unit.m_awActual[i], 200 + i) << i;
            EXPECT_EQ(unit.m_adwConsumption[i], 1000000u + i) << i;
        }
        return 0;
    });
    // 56 + 112 contiguous bytes: one read of 11 blocks after its read start.
    EXPECT_GE(bus.CountFrames("@0123\r"), 1);
    EXPECT_GE(bus.CountFrames(ascii::BuildReadBlocks(1, 0x730, 11)), 1);
    EXPECT_EQ(Locked(unit, [&] { return unit.m_wMissedAnswers; }), 0);
    const std::vector<WORD> archived = owner.Archived();
    EXPECT_NE(std::find(archived.begin(), archived.end(), 0x730), archived.end());
    EXPECT_NE(std::find(archived.begin(), archived.end(), 0x768), archived.end());
    EXPECT_FALSE(owner.Notifications().empty());
    ASSERT_FALSE(owner.LinkDowns().empty());
    EXPECT_EQ(owner.LinkDowns().back(), std::make_pair(DWORD{0}, handle));
    EXPECT_EQ(owner.Statuses().back().id, IDS_ASCII_DISCONNECTED);
}

INSTANTIATE_TEST_SUITE_P(Types, AsciiLinkTypes, ::testing::Values(0u, 1u, 2u));

TEST_F(AsciiLinkTest, WriteClearsTheMarkOnlyAfterTheWholeBlock) {
    FastClock clock(At(10, 0, 5), 10);
    bus.SetBehaviour(1, CSimAsciiBus::Behaviour::RefuseWriteWords);
    CControlUnit& unit = AddUnit(1);
    Locked(unit, [&] {
        for (int h = 0; h < 24; ++h) unit.m_abPrograms[0][h] = static_cast<BYTE>(10 + h);
        return unit.MarkBlockByAddress(0x300, BLOCK_WRITE, TRUE);
    });
    ASSERT_NE(link.Open(&settings), 0u);

    // Every word refused: three attempts, then write end; the mark stays.
    const std::string firstWord = ascii::BuildWriteWord(1, 0x300, '1', '0');
    ASSERT_TRUE(WaitFor([&] { return bus.CountFrames("@01FFF00E\r") >= 1; }));
    EXPECT_EQ(bus.CountFrames(firstWord), 3);
    EXPECT_TRUE(Flags(unit, 0x300) & BLOCK_WRITE);

    bus.SetBehaviour(1, CSimAsciiBus::Behaviour::Answer);
    ASSERT_TRUE(WaitFor([&] { return !(Flags(unit, 0x300) & BLOCK_WRITE); }));
    EXPECT_EQ(bus.WriteWordCount(1), 24);
    if (HasFailure()) Dump(bus);
    std::vector<BYTE> expected;
    for (int h = 0; h < 24; ++h) expected.push_back(Bcd(10 + h));
    EXPECT_EQ(bus.Peek(1, 0x300, 24), expected);
    link.Close();
    // The last word went out before the mark was cleared, and write end
    // after; the simulated bus may still be reading it when Close returns.
    const std::string lastWord = ascii::BuildWriteWord(1, 0x317, '3', '3');
    auto writeEndAfterLastWord = [&] {
        const auto frames = bus.Frames();
        auto last = std::find_if(frames.begin(), frames.end(), [&](const auto& f) { return f.text == lastWord; });
        return last != frames.end() &&
               std::any_of(last, frames.end(), [](const auto& f) { return f.text == "@01FFF00E\r"; });
    };
    EXPECT_TRUE(WaitFor(writeEndAfterLastWord));
}

TEST_F(AsciiLinkTest, ChangeDuringTheWriteKeepsTheBlockMarked) {
    FastClock clock(At(10, 0, 5), 10);
    bus.SetBehaviour(1, CSimAsciiBus::Behaviour::RefuseWriteWords);
    CControlUnit& unit = AddUnit(1);
    Locked(unit, [&] { return unit.MarkBlockByAddress(0x300, BLOCK_WRITE, TRUE); });
    ASSERT_NE(link.Open(&settings), 0u);
    ASSERT_TRUE(WaitFor([&] { return bus.CountFrames(ascii::BuildWriteWord(1, 0x300, '2', '0')) >= 1; }));
    // The text is taken; a change now must travel in a later write.
    bus.SetBehaviour(1, CSimAsciiBus::Behaviour::Answer);
    Locked(unit, [&] {
        unit.m_abPrograms[0][23] = 25;
        return unit.MarkBlockByAddress(0x300, BLOCK_WRITE, TRUE);
    });
    ASSERT_TRUE(WaitFor([&] { return !(Flags(unit, 0x300) & BLOCK_WRITE); }));
    EXPECT_EQ(bus.Peek(1, 0x317, 1), std::vector<BYTE>{0x25});
}

TEST_F(AsciiLinkTest, SilentUnitIsNotAnsweringAfterFiveMisses) {
    FastClock clock(At(10, 0, 5), 10);
    settings.replyTimeout = 150;
    bus.SetBehaviour(1, CSimAsciiBus::Behaviour::Silent);
    CControlUnit& unit = AddUnit(1);
    unit.RequestStatusRead();
    ASSERT_NE(link.Open(&settings), 0u);
    // Nothing left for an answering unit: the session ends.
    ASSERT_TRUE(WaitFor([&] { return bus.CountFrames(std::string(ascii::ASCII_BC_END)) >= 1; }));
    EXPECT_TRUE(Locked(unit, [&] { return unit.m_wCommandMask & UNITSTATE_NOTANSWERING; }));
    link.Close();
    // The mark came with the fifth miss; each miss is a request left
    // unanswered (the one under way then is still counted).
    const int asked = bus.CountFrames("@0123\r");
    EXPECT_EQ(asked, 6);
    EXPECT_EQ(Locked(unit, [&] { return unit.m_wMissedAnswers; }), asked);
    EXPECT_TRUE(Flags(unit, 0x730) & BLOCK_READ);

    // Any acknowledgement clears the state and the count.
    bus.SetBehaviour(1, CSimAsciiBus::Behaviour::Answer);
    unit.RequestCommand(UNITCMD_RESETCONSUMPTION);
    Locked(unit, [&] { return unit.m_wCommandMask &= ~UNITSTATE_NOTANSWERING; });
    ASSERT_NE(link.Open(&settings), 0u);
    ASSERT_TRUE(WaitFor([&] { return Locked(unit, [&] { return unit.m_wMissedAnswers == 0; }); }));
    EXPECT_TRUE(WaitFor([&] { return bus.ConsumptionResets(1) == 1; }));
}

TEST_F(AsciiLinkTest, TimeBroadcastsAtSeconds45And58CarryTheNextMinute) {
    FastClock clock(At(23, 57, 30, 2026, 12, 31), 5);
    bus.AddUnit(2);
    CControlUnit& u1 = AddUnit(1);
    CControlUnit& u2 = AddUnit(2);
    u1.RequestCommand(UNITCMD_SYNCTIME);
    u2.RequestCommand(UNITCMD_RESETCONSUMPTION);
    ASSERT_NE(link.Open(&settings), 0u);
    ASSERT_TRUE(WaitFor([&] { return bus.ConsumptionResets(1) == 1 && bus.CountFrames("@0202\r") >= 1; }, 60s));
    ASSERT_TRUE(WaitFor([&] {
        return !Locked(u1, [&] { return u1.m_wCommandMask & UNITCMD_SYNCTIME; }) &&
               !Locked(u2, [&] { return u2.m_wCommandMask & UNITCMD_RESETCONSUMPTION; });
    }));
    link.Close();

    const auto frames = bus.Frames();
    std::vector<std::string> texts;
    for (const auto& f : frames) texts.push_back(f.text);
    auto find = [&](const std::string& t) { return std::find(texts.begin(), texts.end(), t) - texts.begin(); };
    const auto prepare = find("@FF000031\r");
    const auto time = find("@23583112\r");
    ASSERT_LT(prepare, static_cast<long>(texts.size()));
    ASSERT_EQ(time, prepare + 1) << (Dump(bus), "");
    EXPECT_EQ(texts[time + 1], "@2026\r");
    EXPECT_EQ(frames[prepare].arrived.wSecond, 45);
    EXPECT_EQ(frames[time].arrived.wSecond, 58);
    EXPECT_EQ(frames[time].arrived.wMinute, 57);
    // Then every unit is checked, the reset goes out and every unit is
    // checked again.
    EXPECT_EQ(texts[time + 2], "@0101\r");
    EXPECT_EQ(texts[time + 3], "@0202\r");
    EXPECT_EQ(texts[time + 4], "@FF000042\r");
    EXPECT_EQ(texts[time + 5], "@0101\r");
    EXPECT_EQ(texts[time + 6], "@0202\r");
    const auto c = bus.Clock(1);
    EXPECT_TRUE(c.set);
    EXPECT_EQ(c.year, 2026);
    EXPECT_EQ(c.month, 12);
    EXPECT_EQ(c.day, 31);
    EXPECT_EQ(c.hour, 23);
    EXPECT_EQ(c.minute, 58);
}

TEST_F(AsciiLinkTest, StopDuringTheWaitForSecond45StillEndsTheSession) {
    // The clock moves only past the session lead: the link then waits for
    // second 45 however long the machine takes to stop it.
    testsupport::TestClock clock(At(10, 0, 5));
    CControlUnit& unit = AddUnit(1);
    unit.RequestCommand(UNITCMD_SYNCTIME);
    ASSERT_NE(link.Open(&settings), 0u);
    ASSERT_TRUE(WaitFor([&] { return owner.StatusCount(IDS_ASCII_WAITING) > 0; }));
    clock.AdvanceMs(CAsciiLink::kSessionLeadMs);
    ASSERT_TRUE(WaitFor([&] { return owner.StatusCount(IDS_ASCII_SYNC) > 0; }));
    link.Close();
    // The end broadcast left before Close returned; the simulated bus reads
    // it on its own thread.
    ASSERT_TRUE(WaitFor([&] { return !bus.Frames().empty(); }));
    const auto frames = bus.Frames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].text, ascii::ASCII_BC_END);
    EXPECT_LT(frames[0].arrived.wSecond, 45);
}

TEST(AsciiTimeSync, BeginsOnlyWhenTheUnitsBandIsMoreThan64SecondsAhead) {
    struct Case {
        DWORD toNextWindow;
        DWORD unitBand;
        bool fits;
    };
    const Case cases[] = {
        {75000, 10000, true},   {74001, 10000, true}, {74000, 10000, false},
        {60000, 10000, false},  {64001, 0, true},     {64000, 0, false},
        {3599000, 1000, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CAsciiLink::TimeSyncFits(c.toNextWindow, c.unitBand), c.fits) << c.toNextWindow << " " << c.unitBand;
}

TEST_F(AsciiLinkTest, NoTimeSyncIsAttemptedWhenThePeriodIsShort) {
    // Periods of 90 s with a units' band of 10 s: the session begins about
    // 10:00:29, 61 s before the next band. Second 58 would come in time, but
    // the checks after it would not: no clock broadcast goes out and the
    // request stays.
    FastClock clock(At(10, 0, 24), 10);
    settings.accessPeriod = 90000;
    settings.unitBand = 10000;
    CControlUnit& unit = AddUnit(1);
    unit.RequestCommand(UNITCMD_SYNCTIME);
    ASSERT_NE(link.Open(&settings), 0u);
    ASSERT_TRUE(WaitFor([&] { return bus.CountFrames(std::string(ascii::ASCII_BC_END)) >= 1; }));
    link.Close();
    EXPECT_EQ(bus.CountFrames("@FF000031\r"), 0);
    EXPECT_EQ(owner.StatusCount(IDS_ASCII_SYNC), 0);
    EXPECT_TRUE(Locked(unit, [&] { return unit.m_wCommandMask & UNITCMD_SYNCTIME; }));
}

TEST_F(AsciiLinkTest, NoSessionInTheUnitsBand) {
    FastClock clock(At(10, 5, 10), 1);  // 10 s into a band of 76 s
    settings.accessPeriod = 300000;
    settings.unitBand = 76000;
    CControlUnit& unit = AddUnit(1);
    unit.RequestStatusRead();
    ASSERT_NE(link.Open(&settings), 0u);
    std::this_thread::sleep_for(500ms);  // 5 s of the band
    link.Close();
    EXPECT_TRUE(bus.Frames().empty());
    ASSERT_FALSE(owner.LinkDowns().empty());
}

TEST_F(AsciiLinkTest, DamagedReadsAreRefusedAndStoreNothing) {
    FastClock clock(At(10, 0, 5), 10);
    bus.SetBehaviour(1, CSimAsciiBus::Behaviour::DamageReads);
    bus.AddUnit(2);
    bus.Poke(2, 0x730, std::vector<BYTE>(56, 0x02));
    bus.Poke(1, 0x730, std::vector<BYTE>(56, 0x03));
    CControlUnit& u1 = AddUnit(1);
    CControlUnit& u2 = AddUnit(2);
    u1.RequestStatusRead();
    u2.RequestStatusRead();
    ASSERT_NE(link.Open(&settings), 0u);
    // The damaged unit does not keep the second one from its turn.
    ASSERT_TRUE(WaitFor([&] { return !(Flags(u2, 0x730) & BLOCK_READ); }));
    link.Close();
    EXPECT_TRUE(Flags(u1, 0x730) & BLOCK_READ);
    EXPECT_EQ(Locked(u1, [&] { return u1.m_awActual[0]; }), 50);
    EXPECT_EQ(Locked(u2, [&] { return u2.m_awActual[0]; }), 202);
    EXPECT_EQ(Locked(u1, [&] { return u1.m_wMissedAnswers; }), 0);
}

TEST_F(AsciiLinkTest, WindowClosingDuringWritesEndsTheSession) {
    // Access period 100 s with a units' band of 10 s: the window closes at
    // 10:01:40, two seconds after the first frame.
    FastClock clock(At(10, 1, 33), 10);
    settings.accessPeriod = 100000;
    settings.unitBand = 10000;
    settings.waitAfterSending = 5;
    bus.AddUnit(2);
    bus.SetBehaviour(2, CSimAsciiBus::Behaviour::Silent);
    CControlUnit& u1 = AddUnit(1);
    CControlUnit& u2 = AddUnit(2);
    u1.MarkAllBlocks(BLOCK_WRITE);
    ASSERT_NE(link.Open(&settings), 0u);
    ASSERT_TRUE(WaitFor([&] { return bus.CountFrames(std::string(ascii::ASCII_BC_END)) >= 1; }));
    EXPECT_TRUE(u1.HasPendingWrite());  // what is left waits for the next session
    // The next session goes on with the writes.
    ASSERT_TRUE(WaitFor([&] { return bus.CountFrames("@0112\r") >= 2; }));
    link.Close();

    const auto frames = bus.Frames();
    auto end = std::find_if(frames.begin(), frames.end(),
                            [](const auto& f) { return f.text == ascii::ASCII_BC_END; });
    ASSERT_NE(end, frames.begin());
    EXPECT_EQ((end - 1)->text, "@01FFF00E\r");
    EXPECT_EQ(end->arrived.wMinute, 1);
    EXPECT_GE(end->arrived.wSecond, 40);
    // Inside the units' band only what ends the session that was under way
    // when the window closed: the word in flight, write end, end broadcast.
    for (auto f = frames.begin(); f != frames.end(); ++f) {
        const int s = f->arrived.wMinute * 60 + f->arrived.wSecond;
        if (s >= 100 && s < 110) {
            EXPECT_LE(f - end, 0) << f->text;
        }
    }
    EXPECT_LE(end->arrived.wSecond, 41);
    // Unit 2 was next in turn when the window closed, but nothing was asked
    // of it: it has exactly as many misses as requests it left unanswered.
    int asked = 0;
    for (const auto& f : frames) asked += f.text.compare(0, 3, "@02") == 0;
    EXPECT_EQ(Locked(u2, [&] { return u2.m_wMissedAnswers; }), asked);
}

TEST_F(AsciiLinkTest, CaptureHoldsFramesAndReplies) {
    FastClock clock(At(10, 0, 5), 10);
    char folder[] = "/tmp/ascii-capture-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string path = std::string(folder) + "/capture.txt";
    settings.captureOn = 1;
    settings.captureFile = path.c_str();
    settings.transmissionType = 2;
    bus.SetEcho(false);
    CControlUnit& unit = AddUnit(1);
    ASSERT_NE(link.Open(&settings), 0u);
    ASSERT_TRUE(WaitFor([&] { return !(Flags(unit, 0x730) & BLOCK_READ); }));
    ASSERT_TRUE(WaitFor([&] { return bus.CountFrames(std::string(ascii::ASCII_BC_END)) >= 1; }));
    link.Close();
    std::string text;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
        std::fclose(f);
    }
    std::remove(path.c_str());
    rmdir(folder);
    EXPECT_EQ(text.compare(0, 14, "@0123\r\r\n#01\r\r\n"), 0) << text.substr(0, 40);
    EXPECT_NE(text.find(ascii::BuildReadBlocks(1, 0x730, 11) + "\r\n###"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 12), "@FF00000E\r\r\n");
}

TEST_F(AsciiLinkTest, CaptureFileThatCannotBeOpenedIsReportedAndSkipped) {
    FastClock clock(At(10, 0, 5), 10);
    settings.captureOn = 1;
    settings.captureFile = "/nonexistent-folder/capture.txt";
    AddUnit(1);
    ASSERT_NE(link.Open(&settings), 0u);
    link.Close();
    EXPECT_EQ(owner.Messages(), std::vector<UINT>{IDS_ASCII_CAPTURE_FAILED});
}

// A port without a line behind it: records what the link does to it, with
// the tick of the clock seam, and answers every addressed frame with '#'.
class FakePort : public platform::ISerialPort {
public:
    struct Event {
        char what;  // 'D' DTR, 'R' RTS, 'W' write
        bool on;
        DWORD tick;
        std::string data;
    };
    FakePort() {
        if (pipe(fds_) != 0) throw std::runtime_error("pipe");
    }
    ~FakePort() override {
        close(fds_[0]);
        close(fds_[1]);
    }
    int ReadFd() const override { return fds_[0]; }
    int Read(BYTE* buffer, std::size_t size) override {
        pollfd p{fds_[0], POLLIN, 0};
        if (poll(&p, 1, 0) <= 0) return 0;
        return static_cast<int>(read(fds_[0], buffer, size));
    }
    bool Write(const BYTE* data, std::size_t size, int) override {
        std::lock_guard lock(mutex_);
        *journal += 'W';
        events_.push_back({'W', true, platform::GetTickCount(), std::string(reinterpret_cast<const char*>(data), size)});
        pending_.append(reinterpret_cast<const char*>(data), size);
        if (!pending_.empty() && pending_.back() == '\r') {
            std::string reply;
            if (pending_.compare(0, 3, "@FF") == 0) {
            } else if (pending_.size() == 6) {
                reply = "#01\r";
            } else if (pending_.size() == 10) {  // a block read: zeros
                const int blocks = std::stoi(pending_.substr(6, 2), nullptr, 16);
                reply = "###" + std::string(32 * blocks, '0') + "00000000\r";
            }
            if (!reply.empty()) (void)!write(fds_[1], reply.data(), reply.size());
            pending_.clear();
        }
        return true;
    }
    bool Drain(int) override {
        std::lock_guard lock(mutex_);
        *journal += 'D';
        return true;
    }
    int InputQueue() override { return 0; }
    void Purge(bool, bool output) override {
        std::lock_guard lock(mutex_);
        if (output) *journal += 'O';
    }

    // Writes (W), drains (D) and purges of the output (O) in order; it
    // outlives the port, which Close destroys.
    std::shared_ptr<std::string> journal = std::make_shared<std::string>();
    bool TakeLineError() override { return false; }
    void SetDtr(bool on) override { Record('D', on); }
    void SetRts(bool on) override { Record('R', on); }
    bool Cts() override {
        ++lineQueries;
        return cts.load();
    }
    bool Dsr() override {
        ++lineQueries;
        return dsr.load();
    }

    std::atomic<bool> cts{true};
    std::atomic<bool> dsr{true};
    // How often the link looked at CTS or DSR.
    std::atomic<int> lineQueries{0};

    std::vector<Event> Events() {
        std::lock_guard lock(mutex_);
        return events_;
    }

private:
    void Record(char what, bool on) {
        std::lock_guard lock(mutex_);
        events_.push_back({what, on, platform::GetTickCount(), {}});
    }
    int fds_[2];
    std::mutex mutex_;
    std::string pending_;
    std::vector<Event> events_;
};

class AsciiLinkLines : public AsciiLinkTest, public ::testing::WithParamInterface<WORD> {};

TEST_P(AsciiLinkLines, DtrMarksTheSessionAndRtsEveryFrame) {
    const WORD mode = GetParam();
    const bool active = mode == 2;  // the level of DTR in a session, of RTS at rest
    FastClock clock(At(10, 0, 5), 10);
    settings.dtrMode = mode;
    settings.rtsMode = mode;
    settings.transmissionType = 2;  // character by character, no echo
    CControlUnit& unit = AddUnit(1);
    unit.RequestCommand(UNITCMD_RESETCONSUMPTION);
    // The session: the reset broadcast, one check, the read of the
    // measured values, the end broadcast.
    auto owned = std::make_unique<FakePort>();
    FakePort* port = owned.get();
    link.SetPortConnector([&](const AsciiLinkSettings&) { return LinkPort{std::move(owned)}; });
    ASSERT_NE(link.Open(&settings), 0u);
    ASSERT_TRUE(WaitFor([&] {
        const auto e = port->Events();
        return !e.empty() && e.back().what == 'D' && e.back().on != active;
    }));
    const auto events = port->Events();
    link.Close();

    // DTR: at rest after Open, switched for the session, back at rest after
    // the end broadcast.
    std::vector<const FakePort::Event*> dtr;
    for (const auto& e : events)
        if (e.what == 'D') dtr.push_back(&e);
    ASSERT_GE(dtr.size(), 3u);
    EXPECT_EQ(dtr[0]->on, !active);
    EXPECT_EQ(dtr[1]->on, active);
    EXPECT_EQ(dtr.back()->on, !active);
    auto firstWrite = std::find_if(events.begin(), events.end(), [](const auto& e) { return e.what == 'W'; });
    ASSERT_NE(firstWrite, events.end());
    EXPECT_GE(firstWrite->tick - dtr[1]->tick, CAsciiLink::kSessionLeadMs);

    // RTS: off rest level while the characters of a frame go out.
    std::string frames;
    bool rts = !active;  // unknown before Open: take the first setting
    bool first = true;
    for (const auto& e : events) {
        if (e.what == 'R') {
            rts = e.on;
            first = false;
        } else if (e.what == 'W') {
            EXPECT_FALSE(first);
            EXPECT_EQ(rts, !active) << e.data;
            frames += e.data;
        }
    }
    EXPECT_EQ(rts, active);
    EXPECT_EQ(frames, "@FF000042\r@0101\r@0123\r" + ascii::BuildReadBlocks(1, 0x730, 11) + "@FF00000E\r");
}

INSTANTIATE_TEST_SUITE_P(Modes, AsciiLinkLines, ::testing::Values(WORD{2}, WORD{3}));

TEST_F(AsciiLinkTest, TheFirstFrameOfASessionGoesExactlyTheLeadAfterDtr) {
    // The clock moves only when the test moves it: the frame's tick shows
    // the end of the lead, however fast the link thread ran.
    testsupport::TestClock clock(At(10, 0, 5));
    settings.dtrMode = 2;
    settings.transmissionType = 2;
    AddUnit(1).RequestStatusRead();
    auto owned = std::make_unique<FakePort>();
    FakePort* port = owned.get();
    link.SetPortConnector([&](const AsciiLinkSettings&) { return LinkPort{std::move(owned)}; });
    ASSERT_NE(link.Open(&settings), 0u);
    auto first = [&](char what) -> std::optional<DWORD> {
        for (const auto& e : port->Events())
            if (e.what == what && e.on) return e.tick;
        return std::nullopt;
    };
    auto sessionDtr = [&] { return first('D'); };
    auto firstWrite = [&] { return first('W'); };
    ASSERT_TRUE(WaitFor([&] { return sessionDtr().has_value(); }));
    const DWORD dtrTick = *sessionDtr();
    clock.AdvanceMs(CAsciiLink::kSessionLeadMs - 1);
    // Time for the link to send too early, were it to (a frame that goes
    // later still shows by its tick).
    std::this_thread::sleep_for(50ms);
    clock.AdvanceMs(1);
    ASSERT_TRUE(WaitFor([&] { return firstWrite().has_value(); }));
    // Read before Close, which destroys the port.
    const DWORD writeTick = *firstWrite();
    const std::shared_ptr<std::string> journal = port->journal;
    link.Close();
    EXPECT_EQ(writeTick - dtrTick, 5000u);
    // The session's end broadcast is the last write; what is on its way out
    // is drained, never purged, when the port is let go.
    const std::string after = journal->substr(journal->rfind('W') + 1);
    EXPECT_NE(after.find('D'), std::string::npos) << *journal;
    EXPECT_EQ(after.find('O'), std::string::npos) << *journal;
}

TEST_F(AsciiLinkTest, TheWaitForTheUnitsLineEndsAtTheReplyTimeoutOnTheClock) {
    // The clock stands still unless the test moves it, and the reply time-out
    // is far longer than the test runs: the clock alone ends the wait.
    const struct {
        const char* line;
        bool cts, dsr;
    } cases[] = {{"CTS", true, false}, {"DSR", false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        testsupport::TestClock clock(At(10, 0, 5));
        FakeOwner lineOwner;
        lineOwner.units.push_back(std::make_unique<CControlUnit>());
        lineOwner.units.back()->m_wAddress = 1;
        lineOwner.units.back()->RequestStatusRead();
        AsciiLinkSettings s = settings;
        s.owner = &lineOwner;
        s.waitCts = c.cts;
        s.waitDsr = c.dsr;
        s.replyTimeout = 60000;
        auto owned = std::make_unique<FakePort>();
        FakePort* port = owned.get();
        port->cts = !c.cts;
        port->dsr = !c.dsr;
        CAsciiLink lineLink;
        lineLink.SetPortConnector([&](const AsciiLinkSettings&) { return LinkPort{std::move(owned)}; });
        ASSERT_NE(lineLink.Open(&s), 0u);
        ASSERT_TRUE(WaitFor([&] { return lineOwner.StatusCount(IDS_ASCII_WAITING) > 0; }));
        clock.AdvanceMs(CAsciiLink::kSessionLeadMs);
        // The read start is held back by the line; every time the wait gives
        // up, the next attempt is reported.
        ASSERT_TRUE(WaitFor([&] { return port->lineQueries.load() > 0; }));
        const int attempts = lineOwner.StatusCount(IDS_ASCII_READING);
        EXPECT_EQ(attempts, 1);
        clock.AdvanceMs(s.replyTimeout - 1);
        // Three more looks at the line: the moved clock was compared with the
        // wait's end and the wait went on.
        const int seen = port->lineQueries.load();
        ASSERT_TRUE(WaitFor([&] { return port->lineQueries.load() >= seen + 3; }));
        EXPECT_EQ(lineOwner.StatusCount(IDS_ASCII_READING), attempts);
        clock.AdvanceMs(1);
        EXPECT_TRUE(WaitFor([&] { return lineOwner.StatusCount(IDS_ASCII_READING) == attempts + 1; }));
        for (const auto& e : port->Events()) EXPECT_NE(e.what, 'W') << e.data;
        // The line comes back for the end broadcast on the way out.
        port->cts = port->dsr = true;
        lineLink.Close();
    }
}

std::atomic<unsigned> g_guardedName{0};
std::atomic<int> g_guardCaught{0};

void RecordingGuard(unsigned nameId, const std::function<void()>& body) {
    g_guardedName = nameId;
    try {
        body();
    } catch (...) {
        ++g_guardCaught;
    }
}

class ThrowingOwner : public FakeOwner {
public:
    LinkUnit<IAsciiUnit> GetUnitByIndex(WORD) override { throw std::runtime_error("unit list gone"); }
};

TEST_F(AsciiLinkTest, ThreadRunsUnderTheGuardWithItsNameAndReportsAFailure) {
    // What an earlier run in this process recorded must not count here.
    g_guardedName = 0;
    g_guardCaught = 0;
    FastClock clock(At(10, 0, 5), 10);
    platform::SetThreadGuard(&RecordingGuard);
    ThrowingOwner failing;
    settings.owner = &failing;
    const DWORD handle = link.Open(&settings);
    ASSERT_NE(handle, 0u);
    ASSERT_TRUE(WaitFor([&] { return g_guardCaught.load() == 1; }));
    link.Close();
    platform::SetThreadGuard(nullptr);
    EXPECT_EQ(g_guardedName.load(), 12128u);
    const std::vector<std::pair<DWORD, DWORD>> expected{{1, handle}, {0, handle}};
    EXPECT_EQ(failing.LinkDowns(), expected);
}

}  // namespace
