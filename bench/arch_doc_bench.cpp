// The archive window's data side on a month of 100 units (about 2.3 million
// records, 143 MB):
// - opening the month against a plain read of the file and a sort of its
//   records by the same key (goal: at most 3 times);
// - a reload after an append, per appended record, for tails of 1000 and
//   10000 records (proportional to the tail: a ratio near 1), and against a
//   whole open;
// - the memory of the loaded month against its file size (goal: at most
//   1.5);
// - a repaint of a month window, the reduced series of 20 units fetched and
//   walked column by column, for 1 million records in view against 10
//   thousand (goal: at most 1.5; both fill every column of the 400-pixel
//   plot, so both draw as much), and what reducing them costs the first time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fcntl.h>
#include <malloc.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "archive/arch_doc.h"
#include "archive/arch_series.h"
#include "bench/bench_folder.h"
#include "bench/ratio_reporter.h"
#include "platform/program_folder.h"

namespace {

constexpr int kUnits = 100;
constexpr int kPoints = 20;
constexpr int kDays = 31;


BenchFolder& TheFolder() {
    static BenchFolder folder;
    return folder;
}

ARCHIVEREC Record(BYTE kind, int t, WORD unit, int points) {
    ARCHIVEREC r;
    r.kind = kind;
    r.day = static_cast<BYTE>(t / 1440 + 1);
    r.hour = static_cast<BYTE>(t % 1440 / 60);
    r.minute = static_cast<BYTE>(t % 60);
    r.unit = unit;
    for (int c = 0; c < ARCHIVE_VALUE_COUNT; ++c)
        r.values[c] = static_cast<SHORT>(c < points ? 180 + (t / 7 + c * 13 + unit) % 80 : ARCHIVE_VALUE_END);
    return r;
}

// The records as the archiver appends them: every 8 minutes the actual and
// required temperatures, consumption and regulation of each unit, every hour
// its averages.
std::vector<ARCHIVEREC> Month(int fromMinute, int toMinute) {
    std::vector<ARCHIVEREC> records;
    for (int t = fromMinute; t < toMinute; t += 8) {
        for (WORD u = 1; u <= kUnits; ++u)
            for (BYTE kind : {0, 1, 2, 4}) records.push_back(Record(kind, t, u, kPoints));
        if (t % 60 < 8)
            for (WORD u = 1; u <= kUnits; ++u) records.push_back(Record(3, t - t % 60, u, kPoints));
    }
    return records;
}

void Write(const std::string& path, const std::vector<ARCHIVEREC>& records, bool append = false) {
    std::vector<BYTE> bytes(records.size() * ARCHIVEREC_SIZE);
    for (std::size_t i = 0; i < records.size(); ++i) EncodeArchiveRec(records[i], bytes.data() + i * ARCHIVEREC_SIZE);
    WriteBenchFile(path, bytes, append);
}

const std::string& MonthFile() {
    static const std::string path = [] {
        const std::string p = TheFolder().Data("Mesic.0403.kaf");
        Write(p, Month(0, kDays * 1440 - 60));
        return p;
    }();
    return path;
}

void BM_OpenMonth(benchmark::State& state) {
    for (auto _ : state) {
        CArchDoc doc;
        if (!doc.Open(MonthFile())) state.SkipWithError("open failed");
        benchmark::DoNotOptimize(doc.Run(0).data());
    }
}

void BM_PlainReadSort(benchmark::State& state) {
    for (auto _ : state) {
        const auto records =
            PlainReadAndSort<ARCHIVEREC>(MonthFile(), [](const ARCHIVEREC& r) { return ArchiveSortKey(r); });
        if (records.empty()) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(records.data());
    }
}

// The month without its last hour, then one append of `tail` records at its
// end per iteration.
void BM_RefreshAppend(benchmark::State& state) {
    const auto tail = static_cast<std::size_t>(state.range(0));
    const std::string path = TheFolder().Data("Rest.0403.kaf");
    std::filesystem::copy_file(MonthFile(), path, std::filesystem::copy_options::overwrite_existing);
    CArchDoc doc;
    if (!doc.Open(path)) state.SkipWithError("open failed");
    std::vector<ARCHIVEREC> appended;
    int t = kDays * 1440 - 60;
    for (auto _ : state) {
        state.PauseTiming();
        appended.clear();
        while (appended.size() < tail) {
            appended.push_back(Record(static_cast<BYTE>(appended.size() % 4 == 3 ? 4 : appended.size() % 4), t,
                                      static_cast<WORD>(appended.size() / 4 % kUnits + 1), kPoints));
            if (appended.size() % (4 * kUnits) == 0) t = std::min(t + 1, kDays * 1440 - 1);
        }
        Write(path, appended, true);
        state.ResumeTiming();
        if (!doc.Refresh()) state.SkipWithError("refresh failed");
    }
    CArchDoc whole;
    whole.Open(path);
    for (int k = 0; k < kArchiveKindCount; ++k)
        if (whole.Run(k).size() != doc.Run(k).size()) state.SkipWithError("refresh differs from a whole load");
    std::filesystem::remove(path);
}

// A month window with 20 units of one shown series each, holding `records`
// records of actual temperatures in all.
struct Window {
    static constexpr int kShownUnits = 20;
    std::string path;
    CArchDoc doc;
    CSeriesColumnCache cache;
    GraphMapping mapping{0, 60, 460, 400.0 / (kDays * 1440)};

    explicit Window(int records) {
        path = TheFolder().Data("Okno" + std::to_string(records) + ".0403.kaf");
        std::vector<ARCHIVEREC> month;
        const int perUnit = records / kShownUnits;
        for (int i = 0; i < perUnit; ++i)
            for (WORD u = 1; u <= kShownUnits; ++u)
                month.push_back(Record(0, static_cast<int>(std::int64_t{i} * (kDays * 1440 - 1) / perUnit), u, 4));
        Write(path, month);
        doc.Open(path);
        for (WORD u = 1; u <= kShownUnits; ++u) doc.SetSeriesVisible(u, 0, true, u % kSeriesColorCount);
    }
    long Paint() {
        long sum = 0;
        for (const auto& [address, item] : doc.Items())
            for (const ColumnPiece& p : cache.Columns(doc, 0, 0, address, 0, mapping)) sum += p.x + p.low + p.high;
        return sum;
    }
};

Window& WindowOf(int records) {
    static Window small(10000), large(1000000);
    return records == 10000 ? small : large;
}

void BM_Repaint(benchmark::State& state) {
    Window& w = WindowOf(static_cast<int>(state.range(0)));
    w.Paint();
    for (auto _ : state) benchmark::DoNotOptimize(w.Paint());
}

void BM_FirstPaint(benchmark::State& state) {
    Window& w = WindowOf(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        w.cache.Clear();
        benchmark::DoNotOptimize(w.Paint());
    }
}

BENCHMARK(BM_OpenMonth)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PlainReadSort)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RefreshAppend)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond)->Iterations(20);
BENCHMARK(BM_Repaint)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FirstPaint)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

std::size_t HeapInUse() {
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

}  // namespace

int main(int argc, char** argv) {
    RatioReporter reporter;
    if (!RunBenchmarks(&argc, argv, reporter)) return 1;
    reporter.PrintRatio("open month / plain read and sort", "BM_OpenMonth/iterations:5",
                        "BM_PlainReadSort/iterations:5", "goal: at most 3");
    reporter.PrintRatio("reload per appended record, tail 10000 / tail 1000", "BM_RefreshAppend/10000/iterations:20",
                        "BM_RefreshAppend/1000/iterations:20", "goal: near 1, proportional to the tail", 0.1);
    reporter.PrintRatio("reload of a 10000-record tail / open of the month", "BM_RefreshAppend/10000/iterations:20",
                        "BM_OpenMonth/iterations:5", "far below 1", 1e-3);
    reporter.PrintRatio("repaint of a month window, 1M records / 10k records", "BM_Repaint/1000000",
                        "BM_Repaint/10000", "goal: at most 1.5");
    reporter.PrintRatio("first paint (series reduced), 1M records / 10k records", "BM_FirstPaint/1000000",
                        "BM_FirstPaint/10000", "linear in the records");
    {
        const std::size_t before = HeapInUse();
        CArchDoc doc;
        doc.Open(MonthFile());
        doc.UnitRecords(0, 1);  // with the per-unit places the graph panes use
        const double file = static_cast<double>(std::filesystem::file_size(MonthFile()));
        std::printf("memory of the loaded month / file size: %.2f (heap %.2f; goal: at most 1.5)\n",
                    static_cast<double>(doc.MemoryUsed()) / file, static_cast<double>(HeapInUse() - before) / file);
    }
    benchmark::Shutdown();
    return 0;
}
