// The archiver's writing pass against the plain system calls: a full queue of
// 255 archive records and 255 events spread over the monthly files of 100
// configurations, written by one pass of each queue, compared with opening
// the same files and writing the same bytes with write(). The ratio of the
// two times is printed at the end; the pass should take at most twice as
// long as the plain writes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fcntl.h>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include "archive/data_archiver.h"
#include "bench/bench_folder.h"
#include "bench/ratio_reporter.h"
#include "platform/clock.h"
#include "platform/program_folder.h"

namespace {

constexpr int kConfigurations = 100;
constexpr WORD kYear = 2004;
constexpr BYTE kMonth = 3;

SYSTEMTIME BenchTime() {
    SYSTEMTIME t;
    t.wYear = kYear;
    t.wMonth = kMonth;
    t.wDay = 15;
    t.wHour = 10;
    t.wMinute = 20;
    t.wSecond = 30;
    return t;
}

std::string ConfigName(int i) {
    char name[16];
    std::snprintf(name, sizeof name, "Konfig%03d", i % kConfigurations);
    return name;
}

WORD g_values[ARCHIVE_VALUE_COUNT];

void FillQueues(CDataArchiver& a) {
    for (UINT i = 0; i < CDataArchiver::kQueueLimit; ++i) {
        const std::string name = ConfigName(static_cast<int>(i));
        a.AddArchiveRecord(name.c_str(), static_cast<WORD>(i), ARCHKIND_ACTUAL, g_values, 20);
        a.LogEvent(name.c_str(), static_cast<WORD>(i), EVENT_PROGRAM_CHANGE, static_cast<WORD>(i));
    }
}

// Every monthly file of the run with the bytes one pass appends to it.
std::map<std::string, std::vector<BYTE>> ExpectedFiles() {
    std::map<std::string, std::vector<BYTE>> files;
    const SYSTEMTIME t = BenchTime();
    for (UINT i = 0; i < CDataArchiver::kQueueLimit; ++i) {
        const std::string name = ConfigName(static_cast<int>(i));
        ARCHIVEREC r;
        r.minute = static_cast<BYTE>(t.wMinute);
        r.hour = static_cast<BYTE>(t.wHour);
        r.day = static_cast<BYTE>(t.wDay);
        r.kind = ARCHKIND_ACTUAL;
        r.unit = static_cast<WORD>(i);
        for (int k = 0; k < ARCHIVE_VALUE_COUNT; ++k)
            r.values[k] = k < 20 ? static_cast<SHORT>(g_values[k]) : ARCHIVE_VALUE_END;
        auto& kaf = files[CDataArchiver::ArchiveFilePath(name.c_str(), kYear, kMonth)];
        kaf.resize(kaf.size() + ARCHIVEREC_SIZE);
        EncodeArchiveRec(r, kaf.data() + kaf.size() - ARCHIVEREC_SIZE);

        EVENTREC e;
        e.second = static_cast<BYTE>(t.wSecond);
        e.minute = static_cast<BYTE>(t.wMinute);
        e.hour = static_cast<BYTE>(t.wHour);
        e.day = static_cast<BYTE>(t.wDay);
        e.source = static_cast<WORD>(i);
        e.code = EVENT_PROGRAM_CHANGE;
        e.param = static_cast<WORD>(i);
        auto& kef = files[CDataArchiver::EventFilePath(name.c_str(), kYear, kMonth)];
        kef.resize(kef.size() + EVENTREC_SIZE);
        EncodeEventRec(e, kef.data() + kef.size() - EVENTREC_SIZE);
    }
    return files;
}


// Both variants append to empty files that already exist.
void EmptyFiles(const std::map<std::string, std::vector<BYTE>>& files) {
    for (const auto& [path, bytes] : files) {
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd >= 0) close(fd);
    }
}

void BM_WriterPass(benchmark::State& state) {
    BenchFolder folder;
    platform::ManualClock clock(BenchTime());
    platform::SetClock(&clock);
    const auto files = ExpectedFiles();
    CDataArchiver archiver;
    for (auto _ : state) {
        state.PauseTiming();
        EmptyFiles(files);
        FillQueues(archiver);
        state.ResumeTiming();
        archiver.FlushArchive();
        archiver.FlushEvents();
    }
    if (archiver.QueuedEvents() || archiver.QueuedRecords()) state.SkipWithError("entries left queued");
    // The pass must have written exactly what the plain variant writes.
    for (const auto& [path, bytes] : files) {
        std::vector<BYTE> got(bytes.size() + 1);
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        const ssize_t n = fd >= 0 ? read(fd, got.data(), got.size()) : -1;
        if (fd >= 0) close(fd);
        got.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
        if (got != bytes) state.SkipWithError("the pass wrote other bytes");
    }
    platform::SetClock(nullptr);
}

void BM_PlainWrite(benchmark::State& state) {
    BenchFolder folder;
    const auto files = ExpectedFiles();
    for (auto _ : state) {
        state.PauseTiming();
        EmptyFiles(files);
        state.ResumeTiming();
        for (const auto& [path, bytes] : files) {
            const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
            if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
                state.SkipWithError("plain write failed");
            if (fd >= 0) close(fd);
        }
    }
}

BENCHMARK(BM_WriterPass)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainWrite)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    for (int k = 0; k < ARCHIVE_VALUE_COUNT; ++k) g_values[k] = static_cast<WORD>(200 + k);
    RatioReporter reporter;
    if (!RunBenchmarks(&argc, argv, reporter)) return 1;
    reporter.PrintRatio("writer pass / plain write", "BM_WriterPass", "BM_PlainWrite", "goal: at most 2");
    benchmark::Shutdown();
    return 0;
}
