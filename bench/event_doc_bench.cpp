// The event window's data side on a month of 1 million events (10 MB):
// - loading it (read, sort, identical records dropped, sources named)
//   against a plain read of the file and a sort of its records by the 32-bit
//   key (goal: at most 3 times);
// - fetching the texts of one page of the list (40 rows, four columns) at
//   places all over a list of 1 million rows against a list of 10 thousand
//   (goal: the same cost, a ratio near 1).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "archive/event_doc.h"
#include "bench/bench_folder.h"
#include "bench/event_bench_file.h"
#include "bench/ratio_reporter.h"
#include "platform/program_folder.h"

namespace {

constexpr int kPageRows = 40;


const std::string& MillionEvents() {
    static const std::string path = EventFile(1000000);
    return path;
}

void BM_LoadEvents(benchmark::State& state) {
    for (auto _ : state) {
        CUdalDoc doc;
        if (!doc.Open(MillionEvents())) state.SkipWithError("open failed");
        benchmark::DoNotOptimize(doc.Events().data());
    }
}

void BM_PlainReadSortEvents(benchmark::State& state) {
    for (auto _ : state) {
        const auto events =
            PlainReadAndSort<EVENTREC>(MillionEvents(), [](const EVENTREC& e) { return EventSortKey(e); });
        if (events.empty()) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(events.data());
    }
}

struct List {
    CUdalDoc doc;
    std::vector<DWORD> rows;
    explicit List(const std::string& path) {
        doc.Open(path);
        rows = doc.Rows(kEventSortByTime);
    }
};

List& ListOf(int count) {
    static List small(EventFile(10000)), large(MillionEvents());
    return count == 10000 ? small : large;
}

// Pages all over the list in turn, as a scroll through it fetches them.
void BM_FetchPage(benchmark::State& state) {
    List& list = ListOf(static_cast<int>(state.range(0)));
    const std::size_t pages = list.rows.size() / kPageRows;
    std::size_t page = 0;
    for (auto _ : state) {
        page = (page + 7919) % pages;
        std::size_t chars = 0;
        for (int r = 0; r < kPageRows; ++r)
            for (int c = 0; c < kEventColumnCount; ++c)
                chars += list.doc.CellText(list.rows[page * kPageRows + r], c).size();
        benchmark::DoNotOptimize(chars);
    }
}

BENCHMARK(BM_LoadEvents)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainReadSortEvents)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FetchPage)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    RatioReporter reporter;
    if (!RunBenchmarks(&argc, argv, reporter)) return 1;
    reporter.PrintRatio("load of 1M events / plain read and sort", "BM_LoadEvents", "BM_PlainReadSortEvents",
                        "goal: at most 3");
    reporter.PrintRatio("page of the list, 1M rows / 10k rows", "BM_FetchPage/1000000", "BM_FetchPage/10000",
                        "goal: near 1, independent of the length");
    benchmark::Shutdown();
    return 0;
}
