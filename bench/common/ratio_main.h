#pragma once
// A benchmark main that runs every benchmark and then prints, for each pair declared with
// ORB_BENCH_RATIO(ours, reference), the ratio of their times per iteration (ours / reference).
// Single-threaded work is compared in CPU time, which other processes on a busy machine disturb
// far less than wall time; a benchmark declared with UseRealTime() is compared in wall time, one
// declared with MeasureProcessCPUTime() in the CPU time of all its threads. With --benchmark_repetitions=N each side's
// median repetition is used. Every declared pair prints a line, even when one side did not run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace orb_bench {

inline std::vector<std::pair<std::string, std::string>>& ratios() {
  static std::vector<std::pair<std::string, std::string>> pairs;
  return pairs;
}

// The macro's stringified argument may hold blanks ("BM_X / 2"); benchmark names have none.
inline std::string benchmarkName(const char* text) {
  std::string name;
  for (const char* p = text; *p; ++p)
    if (!std::isspace(static_cast<unsigned char>(*p))) name += *p;
  return name;
}

struct RatioRegistrar {
  RatioRegistrar(const char* ours, const char* reference) {
    ratios().emplace_back(benchmarkName(ours), benchmarkName(reference));
  }
};

class CollectingReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, std::vector<double>> timesPerIteration;  // one per repetition
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations <= 0) continue;
      const std::string& type = run.run_name.time_type;  // "real_time", "process_time" or empty
      bool wall = type.find("real_time") != std::string::npos || type.find("manual_time") != std::string::npos;
      timesPerIteration[run.benchmark_name()].push_back(wall ? run.GetAdjustedRealTime() : run.GetAdjustedCPUTime());
    }
    ConsoleReporter::ReportRuns(runs);
  }
  // The median repetition's time, or a negative value when the benchmark did not run.
  double median(const std::string& name) const {
    auto it = timesPerIteration.find(name);
    if (it == timesPerIteration.end() || it->second.empty()) return -1;
    std::vector<double> t = it->second;
    std::sort(t.begin(), t.end());
    size_t n = t.size();
    return n % 2 ? t[n / 2] : (t[n / 2 - 1] + t[n / 2]) / 2;
  }
};

inline int runWithRatios(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  CollectingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nratios (ours / reference, lower is better):\n");
  for (const auto& [ours, reference] : ratios()) {
    double a = reporter.median(ours), b = reporter.median(reference);
    if (a < 0 || b <= 0)
      std::printf("  %-40s / %-40s = (not run)\n", ours.c_str(), reference.c_str());
    else
      std::printf("  %-40s / %-40s = %6.2f\n", ours.c_str(), reference.c_str(), a / b);
  }
  benchmark::Shutdown();
  return 0;
}

}  // namespace orb_bench

#define ORB_BENCH_RATIO_CAT2(a, b) a##b
#define ORB_BENCH_RATIO_CAT(a, b) ORB_BENCH_RATIO_CAT2(a, b)
#define ORB_BENCH_RATIO(ours, reference) \
  static orb_bench::RatioRegistrar ORB_BENCH_RATIO_CAT(orbRatio, __LINE__)(#ours, #reference)
#define ORB_BENCH_RATIO_MAIN() \
  int main(int argc, char** argv) { return orb_bench::runWithRatios(argc, argv); }
