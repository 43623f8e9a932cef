// Writing 40 program blocks to a simulated unit at 115200 baud and reading
// them back, against what every exchange of the timed interval needs at the
// least: its request and its answer on the wire (the simulated unit paces
// both directions at the line rate) and the configured wait before sending
// behind each answer. Prints that ratio, which a correct link keeps above 1.
// Run it from the build folder: build/bench/mzrl_link_bench
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <thread>

#include "platform/thread.h"
#include "links/g_unit_link.h"
#include "testsupport/pty_peer.h"
#include "testsupport/sim_mzrl_unit.h"

namespace {

constexpr DWORD kBaud = 115200;
constexpr DWORD kWaitBeforeSending = 2;

class Owner : public IMzrlLinkOwner {
public:
    explicit Owner(CGControlUnit* unit) : unit_(unit) {}
    LinkUnit<IMzrlUnit> GetUnitByAddress(WORD address) override {
        return address == 1 ? std::make_shared<CGUnitLinkAdapter>(*unit_) : nullptr;
    }
    void SetOperationStatus(UINT, WORD, DWORD, DWORD) override {}
    void NotifyViews(DWORD, BOOL) override {}
    void ArchiveReceivedRecord(IMzrlUnit*, WORD, BYTE, const BYTE*, WORD) override {}
    void PostLinkDown(DWORD, DWORD) override {}
    void ShowLinkMessage(UINT, UINT, UINT) override {}

private:
    CGControlUnit* unit_;
};

// Waits until the link has sent nothing for a while: the round's message
// poll is over and the link idles until it is woken.
void WaitForQuietBus(const testsupport::CSimMzrlBus& bus) {
    testsupport::WaitUntilSteady([&] { return bus.AllRequests().size(); }, std::chrono::milliseconds(30));
}

void BM_WriteAndReadFortyPrograms(benchmark::State& state) {
    testsupport::CSimMzrlBus bus(kBaud);
    testsupport::CSimMzrlUnit& sim = bus.AddUnit(1);
    CGControlUnit unit;
    unit.m_wAddress = 1;
    for (int slot = 0; slot < CGControlUnit::kSlots; ++slot)
        if (const auto* b = unit.FindBlockByAddress(static_cast<WORD>(0x500 + 24 * slot))) sim.SetWriteKind(b->wAddress, b->nKind);
    // Start from a unit that wants nothing but the programs.
    unit.MarkAllBlocks(0);
    for (UINT i = 0; i < unit.m_nBlockCount; ++i)
        unit.m_aBlocks[i].wFlags &= static_cast<WORD>(~(BLOCK_READ | BLOCK_WRITE));
    Owner owner(&unit);

    CMzrlLink link;
    const WORD addresses[] = {1};
    MZRLUNITLIST list{1, addresses};
    link.SetUnitList(&list);
    bus.Start();
    MzrlLinkSettings s;
    SetLinkPortName(s.port, bus.PortPath());
    s.baud = kBaud;
    s.replyTimeout = 500;
    s.waitBeforeSending = kWaitBeforeSending;
    s.period = 3600000;
    s.owner = &owner;
    if (!link.Open(&s)) {
        state.SkipWithError("link does not open");
        return;
    }
    // The first round (test, message poll) before measuring.
    WaitForQuietBus(bus);

    // The thread that watches the unit for the end takes the unit's lock
    // every tenth of a millisecond: held by a thread that the machine's load
    // puts aside, it would hold up the link, which runs time-critical.
    platform::SetCurrentThreadPriority(platform::ThreadPriority::TimeCritical);
    double measured = 0;
    testsupport::CLineReference reference(kBaud, kWaitBeforeSending);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int slot = 0; slot < CGControlUnit::kSlots; ++slot)
            unit.MarkBlock(unit.m_aaPrograms[slot], BLOCK_WRITE | BLOCK_READ, TRUE, TRUE);
        link.Wake();
        while (unit.HasPendingWrite() || unit.HasPendingRead())
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        const auto end = std::chrono::steady_clock::now();
        measured += std::chrono::duration<double>(end - start).count();

        // Every exchange whose request arrived in the interval.
        reference.StartRun();
        for (const auto& r : sim.Requests())
            if (r.arrived >= start && r.arrived <= end)
                reference.AddExchange(MZRL_FRAME_OVERHEAD + r.payload.size(), testsupport::AnswerBytes(r));
        state.PauseTiming();
        WaitForQuietBus(bus);
        sim.ClearRequests();
        state.ResumeTiming();
    }
    link.Close();
    state.counters["ratio"] = reference.Seconds() > 0 ? measured / reference.Seconds() : 0;
}

BENCHMARK(BM_WriteAndReadFortyPrograms)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
