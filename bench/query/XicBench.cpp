// Extracted-ion chromatograms of 1,000 targets at 10 ppm over every full scan of a 5,000 x
// 20,000-point analysis, from profile and from line data, on one and two threads, next to their
// baseline in the same run: reading the same spectra's arrays once through the batch reader on
// as many threads (what any XIC must at least do). The XIC is measured as a caller runs it, the
// selection of the full scans included; the baseline is given the indices for free. Compare the
// medians, wall and process CPU: the goal is XIC <= 1.2 x baseline at each thread count. The
// analysis (about 160 MB) is written once into the build tree (bench-data/) and kept for later
// runs. Run with `--benchmark_repetitions=5 --benchmark_report_aggregates_only=true`.
// These are figures of repeated calls in one process. A process's first XIC also faults in the
// fresh memory of its result (8 bytes per target and spectrum, 13 MB here), which later calls
// reuse: `--benchmark_min_time=0.0000001` with one benchmark in the filter times that first
// call alone.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "batch/SpectrumBatchReader.h"
#include "query/Xic.h"
#include "zelwriter/AnalysisWriter.h"

namespace {

using namespace ZENIT;

constexpr uint32_t SPECTRA = 5000;
constexpr uint32_t POINTS_PER_PROFILE = 20000;
constexpr int TARGETS = 1000;

// The analysis, its full scans and targets spread over their m/z range.
class CBenchAnalysis {
public:
  CBenchAnalysis() : m_strDirectory(std::string(PELIDOR_BENCH_DATA_DIR) + "/5000x20000.d") {
    if (!std::filesystem::exists(m_strDirectory + "/analysis.zel")) {
      ZELWRITER::SAnalysisSettings settings;
      settings.content.nPointsPerProfile = POINTS_PER_PROFILE;
      settings.eProfile = ZELWRITER::EProfileCoding::Plain;
      std::filesystem::create_directories(PELIDOR_BENCH_DATA_DIR);
      ZELWRITER::CAnalysisWriter writer(m_strDirectory, settings, false, true);
      writer.WriteSpectra(SPECTRA);
      writer.Finish();
    }
    QUERY::SSpectrumSelection fullScans;
    fullScans.optMsLevels = QUERY::CIntegerSet::Parse("1");
    m_vecFullScans = QUERY::SelectSpectra(m_strDirectory, fullScans);
    double dLow = 1e300, dHigh = -1e300;
    BATCH::CSpectrumBatchReader(m_strDirectory, 1)
        .Read(std::vector<int32_t>{m_vecFullScans.front()}, QUERY::QUERY_MODE_PROFILE,
              [&](const BATCH::SBatchSpectrum& spectrum) {
                dLow = spectrum.vecMz.front();
                dHigh = spectrum.vecMz.back();
              });
    for (int i = 0; i < TARGETS; ++i)
      m_vecTargets.push_back({dLow + (dHigh - dLow) * (i + 0.5) / TARGETS, {10.0, QUERY::EToleranceUnit::Ppm}, {}, {}, {}});
  }
  const std::string& Directory() const noexcept { return m_strDirectory; }
  const std::vector<int32_t>& FullScans() const noexcept { return m_vecFullScans; }
  const std::vector<QUERY::SXicTarget>& Targets() const noexcept { return m_vecTargets; }

private:
  std::string m_strDirectory;
  std::vector<int32_t> m_vecFullScans;
  std::vector<QUERY::SXicTarget> m_vecTargets;
};

const CBenchAnalysis& Analysis() {
  static const CBenchAnalysis analysis;
  return analysis;
}

// Arg 0: data mode (1 line, 2 profile); arg 1: threads.
void BM_ReadArrays(benchmark::State& state) {
  const CBenchAnalysis& analysis = Analysis();
  const BATCH::CSpectrumBatchReader reader(analysis.Directory(), static_cast<int>(state.range(1)));
  for (auto _ : state) {
    int64_t nPoints = 0;
    reader.Read(analysis.FullScans(), static_cast<int>(state.range(0)),
                [&](const BATCH::SBatchSpectrum& spectrum) { nPoints += static_cast<int64_t>(spectrum.vecMz.size()); });
    benchmark::DoNotOptimize(nPoints);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(analysis.FullScans().size()));
}

void BM_Xic(benchmark::State& state) {
  const CBenchAnalysis& analysis = Analysis();
  QUERY::SQueryRun run;
  run.nMode = static_cast<int>(state.range(0));
  run.nThreads = static_cast<int>(state.range(1));
  size_t nValues = 0;
  for (auto _ : state) {
    const std::vector<QUERY::STrace> vecTraces =
        QUERY::ComputeXics(analysis.Directory(), analysis.Targets(), QUERY::EXicAggregate::Sum, run);
    nValues = vecTraces.size() * vecTraces.front().Size();
    benchmark::DoNotOptimize(vecTraces.data());
  }
  if (nValues != analysis.Targets().size() * analysis.FullScans().size()) state.SkipWithError("a trace is short");
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(analysis.FullScans().size()));
}

// What choosing the full scans costs on its own, the part of an XIC that reads no arrays.
void BM_SelectFullScans(benchmark::State& state) {
  QUERY::SSpectrumSelection fullScans;
  fullScans.optMsLevels = QUERY::CIntegerSet::Parse("1");
  for (auto _ : state) benchmark::DoNotOptimize(QUERY::SelectSpectra(Analysis().Directory(), fullScans));
  state.SetItemsProcessed(state.iterations() * SPECTRA);
}
// Opening the analysis and counting its spectra, which every query does first (the XIC's workers
// then share the open container).
void BM_SelectByScans(benchmark::State& state) {
  QUERY::SSpectrumSelection scans;
  scans.optScans = QUERY::CIntegerSet::Parse("1-");
  for (auto _ : state) benchmark::DoNotOptimize(QUERY::SelectSpectra(Analysis().Directory(), scans));
  state.SetItemsProcessed(state.iterations() * SPECTRA);
}
BENCHMARK(BM_SelectByScans)->Name("SelectByScans")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SelectFullScans)->Name("SelectFullScans")->Unit(benchmark::kMillisecond)->UseRealTime();

void Arguments(benchmark::internal::Benchmark* pBenchmark) {
  pBenchmark->ArgNames({"mode", "threads"});
  for (int nMode : {QUERY::QUERY_MODE_PROFILE, QUERY::QUERY_MODE_LINE})
    for (int nThreads : {1, 2}) pBenchmark->Args({nMode, nThreads});
  // Wall time, and the CPU time of the whole process (all threads): on a machine shared with
  // other work the second is the steadier figure.
  pBenchmark->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
}
BENCHMARK(BM_ReadArrays)->Name("ReadFullScanArrays")->Apply(Arguments);
BENCHMARK(BM_Xic)->Name("Xic1000Targets10ppm")->Apply(Arguments);

}  // namespace

BENCHMARK_MAIN();
