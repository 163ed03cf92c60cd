// Opening an analysis and counting its spectra, which builds the spectrum index: from one
// summary block per spectrum, and from a summary collection block. The floor in the same run is
// opening the bare container, which every analysis open pays.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "VUDA/VUDAGeneric/IAnalysis.h"
#include "VUDA/VUDAGeneric/ISpecCollection.h"
#include "VUDA/VUDAZel/ZelConstants.h"
#include "VUDA/VUDAZel/ZelFactory.h"
#include "ZODS-Core/DataStorageService/Tamrel/Tamrel.h"
#include "zelwriter/AnalysisWriter.h"

namespace {

using namespace ZENIT;

// Analyses made once per run, keyed by spectra and layout, removed at exit.
class CAnalyses {
public:
  ~CAnalyses() {
    std::error_code ec;
    for (const auto& [key, strDirectory] : m_mapDirectories) std::filesystem::remove_all(strDirectory, ec);
  }

  const std::string& Get(uint32_t nSpectra, bool bCollection) {
    std::string& strDirectory = m_mapDirectories[{nSpectra, bCollection}];
    if (!strDirectory.empty()) return strDirectory;
    strDirectory = (std::filesystem::temp_directory_path() /
                    ("pelidor-zel-bench-" + std::to_string(nSpectra) + (bCollection ? "-c" : "-s") + ".d"))
                       .string();
    ZELWRITER::SAnalysisSettings settings;
    settings.eProfile = ZELWRITER::EProfileCoding::None;
    settings.bSummaryCollection = bCollection;
    ZELWRITER::CAnalysisWriter writer(strDirectory, settings, false, true);
    writer.WriteSpectra(nSpectra);
    writer.Finish();
    return strDirectory;
  }

private:
  std::map<std::pair<uint32_t, bool>, std::string> m_mapDirectories;
};

CAnalyses& Analyses() {
  static CAnalyses analyses;
  return analyses;
}

void BM_OpenAndCount(benchmark::State& state) {
  const auto nSpectra = static_cast<uint32_t>(state.range(0));
  const std::string& strDirectory = Analyses().Get(nSpectra, state.range(1) != 0);
  for (auto _ : state) {
    auto spAnalysis = VUDA::CZelFactory::Instance().CreateAnalysis(strDirectory);
    std::shared_ptr<VUDA::READ::ISpecCollection> spCollection;
    spAnalysis->GetSpecCollection(spCollection, VUDA::READ::ESpecCollectionKind::Spectra);
    int32_t nCount = 0;
    if (!spCollection || spCollection->GetSpectrumCount(nCount).HasError() || nCount != static_cast<int32_t>(nSpectra))
      state.SkipWithError("wrong count");
    benchmark::DoNotOptimize(nCount);
  }
  state.SetItemsProcessed(state.iterations() * nSpectra);
  state.SetComplexityN(nSpectra);
}
// Single summary blocks at three sizes (linear in the spectra), then the collection block.
BENCHMARK(BM_OpenAndCount)
    ->ArgNames({"spectra", "collection"})
    ->Args({12500, 0})
    ->Args({25000, 0})
    ->Args({50000, 0})
    ->Args({50000, 1})
    ->Unit(benchmark::kMillisecond);

// The floor: the container alone, opened and verified.
void BM_OpenContainerFloor(benchmark::State& state) {
  const std::string strFile =
      Analyses().Get(static_cast<uint32_t>(state.range(0)), state.range(1) != 0) + "/" + VUDA::READ::ZEL_FILE_NAME;
  for (auto _ : state) {
    Tamrel::CTamrel tamrel(strFile, true);
    benchmark::DoNotOptimize(tamrel.GetSessionCount());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_OpenContainerFloor)->ArgNames({"spectra", "collection"})->Args({50000, 0})->Args({50000, 1})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
