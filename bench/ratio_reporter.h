// The console reporter of the benchmarks that also keeps the mean time per
// iteration of each benchmark, so that main() can print the ratios of a
// variant to its reference measured in the same run.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
            auto& t = times_[run.benchmark_name()];
            t.first += run.GetAdjustedRealTime();
            t.second += 1;
        }
    }
    // Mean time of the benchmark of that full name ("BM_Load", "BM_Tail/100"),
    // 0 when it did not run.
    double Mean(const std::string& name) const {
        auto it = times_.find(name);
        return it == times_.end() || it->second.second == 0 ? 0 : it->second.first / it->second.second;
    }
    // Prints "label: ratio (goal)" when both ran.
    void PrintRatio(const char* label, const std::string& variant, const std::string& reference,
                    const char* goal, double scale = 1.0) const {
        const double v = Mean(variant), r = Mean(reference);
        if (v > 0 && r > 0) std::printf("%s: %.3g (%s)\n", label, v / r * scale, goal);
    }

private:
    std::map<std::string, std::pair<double, int>> times_;
};

// Initialises Google Benchmark from the command line and runs the chosen
// benchmarks through the reporter; false on an unknown argument.
inline bool RunBenchmarks(int* argc, char** argv, RatioReporter& reporter) {
    benchmark::Initialize(argc, argv);
    if (benchmark::ReportUnrecognizedArguments(*argc, argv)) return false;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    return true;
}
