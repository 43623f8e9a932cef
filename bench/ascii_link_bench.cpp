// Writing four programs to a simulated older-family unit at 115200 baud and
// reading them back, against what every exchange of the timed interval needs
// at the least: its request and its reply on the wire (the simulated unit
// paces both directions at the line rate; the line's echo runs beside the
// request) and the configured wait before sending behind each reply. The
// interval starts when the session's first frame goes on the line, after the
// session's lead time. Prints that ratio, which a correct link keeps above 1.
// Run it from the build folder: build/bench/ascii_link_bench
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "platform/thread.h"
#include "links/ascii_link.h"
#include "links/ascii_unit_link.h"
#include "testsupport/pty_peer.h"
#include "testsupport/sim_ascii_unit.h"
#include "units/control_unit.h"

namespace {

constexpr DWORD kBaud = 115200;
constexpr DWORD kWaitBeforeSending = 2;
constexpr int kPrograms = 4;

class Owner : public IAsciiLinkOwner {
public:
    explicit Owner(CControlUnit* unit) : unit_(unit) {}
    LinkUnit<IAsciiUnit> GetUnitByIndex(WORD index) override {
        return index == 0 ? std::make_shared<CAsciiUnitLinkAdapter>(*unit_) : nullptr;
    }
    void ArchiveUnitRecord(IAsciiUnit*, WORD) override {}
    void SetOperationStatus(UINT, WORD, DWORD, DWORD) override {}
    void NotifyViews(DWORD, BOOL) override {}
    void PostLinkDown(DWORD, DWORD) override {}
    void ShowLinkMessage(UINT, UINT, UINT) override {}

private:
    CControlUnit* unit_;
};

bool IsBroadcast(const std::string& frame) { return frame.size() >= 3 && frame.compare(1, 2, "FF") == 0; }

// Characters of the reply the unit gives to frames[i]: none to broadcasts,
// the data with its sum to a block read (the frame after a read start),
// an acknowledgement otherwise.
std::size_t ReplyChars(const std::vector<testsupport::SimAsciiFrame>& frames, std::size_t i) {
    const std::string& f = frames[i].text;
    if (IsBroadcast(f)) return 0;
    const bool afterReadStart = i > 0 && frames[i - 1].text.size() == 6 && frames[i - 1].text[3] == '2';
    if (afterReadStart && f.size() == 10) return 32 * std::stoul(f.substr(6, 2), nullptr, 16) + 12;
    return 4;
}

// Waits until the link has sent nothing for a while.
void WaitQuiet(const testsupport::CSimAsciiBus& bus) {
    testsupport::WaitUntilSteady([&] { return bus.Frames().size(); }, std::chrono::milliseconds(50));
}

void BM_WriteAndReadFourPrograms(benchmark::State& state) {
    testsupport::CSimAsciiBus bus(kBaud);
    bus.AddUnit(1);
    CControlUnit unit;
    unit.m_wAddress = 1;
    Owner owner(&unit);

    AsciiLinkSettings s;
    s.size = kAsciiLinkSettingsSize;
    SetLinkPortName(s.port, bus.PortPath());
    s.baud = kBaud;
    s.replyTimeout = 300;
    s.waitBeforeSending = kWaitBeforeSending;
    s.waitAfterSending = 0;
    s.accessPeriod = 3600000;
    s.unitBand = 1000;
    s.transmissionType = 0;
    s.owner = &owner;
    CAsciiLink link;
    if (!link.Open(&s)) {
        state.SkipWithError("link does not open");
        return;
    }
    // Whatever the new unit wants first is done before measuring.
    while (unit.HasPendingWrite() || unit.HasPendingRead()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    WaitQuiet(bus);

    // The thread that watches the unit for the end takes the unit's lock
    // every tenth of a millisecond: held by a thread that the machine's load
    // puts aside, it would hold up the link, which runs time-critical.
    platform::SetCurrentThreadPriority(platform::ThreadPriority::TimeCritical);
    double measured = 0;
    testsupport::CLineReference reference(kBaud, kWaitBeforeSending);
    for (auto _ : state) {
        const std::size_t before = bus.Frames().size();
        state.PauseTiming();
        for (int slot = 0; slot < kPrograms; ++slot)
            unit.MarkBlocks(unit.m_abPrograms[slot], BLOCK_WRITE | BLOCK_READ, CControlUnit::kHours, TRUE);
        link.Wake();
        // The session's lead time passes before its first frame.
        while (bus.Frames().size() == before) std::this_thread::sleep_for(std::chrono::microseconds(100));
        state.ResumeTiming();
        while (unit.HasPendingWrite() || unit.HasPendingRead())
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        const auto end = std::chrono::steady_clock::now();

        const std::vector<testsupport::SimAsciiFrame> frames = bus.Frames();
        const auto& first = frames[before];
        const auto start = first.at - testsupport::LineTime(first.text.size(), kBaud);
        measured += std::chrono::duration<double>(end - start).count();
        reference.StartRun();
        for (std::size_t i = before; i < frames.size() && frames[i].at <= end; ++i)
            reference.AddExchange(frames[i].text.size(), ReplyChars(frames, i));
        state.PauseTiming();
        WaitQuiet(bus);
        state.ResumeTiming();
    }
    link.Close();
    state.counters["ratio"] = reference.Seconds() > 0 ? measured / reference.Seconds() : 0;
}

BENCHMARK(BM_WriteAndReadFourPrograms)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
