// Index-to-mass throughput of the ion trap calibrator, the reader's per-point path. The floor is
// the bare formula (first index + k) / points per unit over the same points in the same run.

#include "calibration/Calibrator.h"
#include "calibration/CorvaneCalibrationConstants.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace ZENIT::VNK;

namespace {

// One million points per pass; items per second counts each converted point once.
constexpr int kPoints = 1000000;
// Shared by the floor and the calibrator, so every bench converts the same points. For example, k
// = 0 gives (1000 + 0) / 20 = 50.0, and k = 999999 gives 1000999 / 20 = 50049.95.
constexpr double kFirstIndex = 1000.0;
constexpr double kPointsPerUnit = 20.0;

// Builds a Corvane-strategy calibrator with c1 = 1.0 and the floor's index start and points per
// unit. Each benchmark builds it once, outside its timed loop.
CCalibrator ReaderCalibrator()
{
    CCorvaneCalibrationConstants cc;
    cc.c1 = 1.0;
    cc.m_dIndexStart = kFirstIndex;
    cc.m_dPointsPerUnit = kPointsPerUnit;
    CCalibrator cal(kStrategyCorvane);
    cal.SetCalibConstants(cc);
    return cal;
}

void BM_FloorBareFormula(benchmark::State& state)
{
    std::vector<double> vecMass(kPoints);
    // DoNotOptimize and ClobberMemory keep the stores into vecMass from being dropped as unused,
    // so the loop is really timed.
    for (auto _ : state) {
        for (int k = 0; k < kPoints; ++k)
            vecMass[k] = (kFirstIndex + k) / kPointsPerUnit;
        benchmark::DoNotOptimize(vecMass.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}

void BM_ScalarIndexToMass(benchmark::State& state)
{
    CCalibrator cal = ReaderCalibrator();
    std::vector<double> vecMass(kPoints);
    for (auto _ : state) {
        for (int k = 0; k < kPoints; ++k)
            vecMass[k] = cal.RawToMass(cal.IndexToRaw(k));
        benchmark::DoNotOptimize(vecMass.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}

void BM_VectorIndexToMass(benchmark::State& state)
{
    CCalibrator cal = ReaderCalibrator();
    // The index vector is filled, and both result vectors sized, before the loop, so only the two
    // conversions are timed.
    std::vector<int> vecIndex(kPoints);
    for (int k = 0; k < kPoints; ++k)
        vecIndex[k] = k;
    std::vector<double> vecRaw(kPoints);
    std::vector<double> vecMass(kPoints);
    for (auto _ : state) {
        cal.IndexToRaw(vecIndex, vecRaw);
        cal.RawToMass(vecRaw, vecMass);
        benchmark::DoNotOptimize(vecMass.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}

// The reader's form: the scalar results, in one call.
void BM_IndexRangeToMass(benchmark::State& state)
{
    CCalibrator cal = ReaderCalibrator();
    std::vector<double> vecMass(kPoints);
    for (auto _ : state) {
        cal.IndexRangeToMass(0, kPoints, vecMass);
        benchmark::DoNotOptimize(vecMass.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}

} // namespace

BENCHMARK(BM_FloorBareFormula)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScalarIndexToMass)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VectorIndexToMass)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IndexRangeToMass)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
