// Reading every spectrum's profile arrays of a large acquisition through the analysis data
// interface (spectrum, data view, masses and intensities), next to the floor every such read pays
// in the same run: the same blocks' bytes read, their MD5 checked and their payload inflated,
// without decoding. Both report the inflated payload bytes per second, so their throughputs
// compare directly. Run with `--benchmark_counters_tabular=true`; peak memory is best watched
// from outside (it stays at one spectrum plus the index, whatever the file size).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "VUDA/VUDAGeneric/IAnalysis.h"
#include "VUDA/VUDAGeneric/ISpecCollection.h"
#include "VUDA/VUDAGeneric/ISpecData.h"
#include "VUDA/VUDAGeneric/ISpectrum.h"
#include "VUDA/VUDAGeneric/VudaConstants.h"
#include "VUDA/VUDAZel/ZelConstants.h"
#include "VUDA/VUDAZel/ZelFactory.h"
#include "ZODS-Core/DataStorageService/Structs/StructsConstants.h"
#include "ZODS-Core/DataStorageService/Tamrel/Session.h"
#include "ZODS-Core/DataStorageService/Tamrel/Tamrel.h"
#include "ZODS-Core/DataStorageService/Tamrel/TamrelFormat.h"
#include "platform/Md5.h"
#include "tools/zelwriter/AnalysisWriter.h"

namespace {

using namespace ZENIT;

constexpr uint32_t SPECTRA = 5000;
constexpr uint32_t POINTS_PER_PROFILE = 20000;
constexpr int64_t PROFILE_PAYLOAD_BYTES = 96 + 4 * int64_t{POINTS_PER_PROFILE};

// The analysis of the run: plain profiles in compressed blocks, as acquisition writes them.
// Written once on first use, removed at exit.
class CLargeAnalysis {
public:
  CLargeAnalysis()
      : m_strDirectory((std::filesystem::temp_directory_path() /
                        ("pelidor-specdata-bench-" + std::to_string(std::rand()) + ".d"))
                           .string()),
        m_settings(Settings()) {
    ZELWRITER::CAnalysisWriter writer(m_strDirectory, m_settings, false, true);
    writer.WriteSpectra(SPECTRA);
    writer.Finish();
  }
  ~CLargeAnalysis() {
    std::error_code ec;
    std::filesystem::remove_all(m_strDirectory, ec);
  }

  const std::string& GetDirectory() const noexcept { return m_strDirectory; }
  std::string GetFilePath() const { return m_strDirectory + "/" + VUDA::READ::ZEL_FILE_NAME; }
  const ZELWRITER::SAnalysisSettings& GetSettings() const noexcept { return m_settings; }

private:
  static ZELWRITER::SAnalysisSettings Settings() {
    ZELWRITER::SAnalysisSettings settings;
    settings.content.nPointsPerProfile = POINTS_PER_PROFILE;
    settings.eProfile = ZELWRITER::EProfileCoding::Plain;
    return settings;
  }

  std::string m_strDirectory;
  ZELWRITER::SAnalysisSettings m_settings;
};

const CLargeAnalysis& Analysis() {
  static const CLargeAnalysis analysis;
  return analysis;
}

void ReportThroughput(benchmark::State& state, int64_t nSpectra) {
  state.SetItemsProcessed(state.iterations() * nSpectra);
  state.SetBytesProcessed(state.iterations() * nSpectra * PROFILE_PAYLOAD_BYTES);
}

// Every spectrum in index order: its object, its profile view, masses and intensities.
void BM_ReadAllProfiles(benchmark::State& state) {
  const CLargeAnalysis& analysis = Analysis();
  auto spAnalysis = VUDA::CZelFactory::Instance().CreateAnalysis(analysis.GetDirectory());
  std::shared_ptr<VUDA::READ::ISpecCollection> spCollection;
  spAnalysis->GetSpecCollection(spCollection, VUDA::READ::ESpecCollectionKind::Spectra);
  int32_t nCount = 0;
  if (!spCollection || spCollection->GetSpectrumCount(nCount).HasError() || nCount != static_cast<int32_t>(SPECTRA)) {
    state.SkipWithError("the analysis does not hold its spectra");
    return;
  }
  std::vector<double> vecX;
  std::vector<double> vecY;
  for (auto _ : state) {
    for (int32_t i = 0; i < nCount; ++i) {
      std::shared_ptr<VUDA::READ::ISpectrum> spSpectrum;
      std::shared_ptr<VUDA::READ::ISpecData> spProfile;
      if (spCollection->GetSpectrum(spSpectrum, i).HasError() ||
          spSpectrum->GetSpecData(spProfile, VUDA::DATA_KIND_PROFILE).HasError() ||
          spProfile->GetXValues(vecX, VUDA::UNIT_DEFAULT).HasError() || spProfile->GetYValues(vecY).HasError() ||
          vecX.size() != POINTS_PER_PROFILE || vecY.size() != POINTS_PER_PROFILE) {
        state.SkipWithError("a profile could not be read");
        return;
      }
      benchmark::DoNotOptimize(vecX.data());
      benchmark::DoNotOptimize(vecY.data());
    }
  }
  ReportThroughput(state, nCount);
}
BENCHMARK(BM_ReadAllProfiles)->Unit(benchmark::kMillisecond)->UseRealTime();

// Where the profile blocks lie, found once through the directories.
std::vector<uint32_t> ProfileBlockPositions(const Tamrel::CTamrel& tamrel, const ZELWRITER::SAnalysisSettings& settings) {
  const Tamrel::CTamrel::CSearchOptions key(
      Tamrel::DATABLOCK_ANALYSIS_DATA_DATA,
      {Tamrel::OptionalLong(static_cast<int32_t>(settings.analysisId.nLow)),
       Tamrel::OptionalLong(static_cast<int32_t>(settings.analysisId.nHigh)), Tamrel::OptionalLong::Wildcard(),
       Tamrel::OptionalLong(static_cast<int32_t>(Tamrel::ITEM_PROFILE_SPECTRUM)),
       Tamrel::OptionalLong(static_cast<int32_t>(settings.nModuleKey))});
  std::vector<uint32_t> vecPositions;
  for (size_t s = 0; s < tamrel.GetSessionCount(); ++s) {
    const Tamrel::CTamrel::CSession& session = tamrel.GetSession(s);
    uint32_t nPosition = 0;
    uint32_t nUniqueID = 0;
    for (uint32_t nHandle = session.FindFirst(key, nPosition, nUniqueID); nHandle != 0;
         nHandle = session.FindNext(key, nHandle, nPosition, nUniqueID))
      vecPositions.push_back(nPosition);
  }
  return vecPositions;
}

// The floor: each profile block's header, stored payload and checksum read in one go, the MD5
// of header and payload compared with the stored one, the payload inflated. No lookups by key,
// no decoding, no copies for the caller.
void BM_ReadAllProfileBlocksFloor(benchmark::State& state) {
  const CLargeAnalysis& analysis = Analysis();
  const Tamrel::CTamrel tamrel(analysis.GetFilePath(), true);
  const std::vector<uint32_t> vecPositions = ProfileBlockPositions(tamrel, analysis.GetSettings());
  if (vecPositions.size() != SPECTRA) {
    state.SkipWithError("the analysis does not hold its profile blocks");
    return;
  }
  ZRL::GENERIC::CBinary binBlock;
  ZRL::GENERIC::CBinary binPayload;
  ZRL::GENERIC::CBinary binInflated;
  for (auto _ : state) {
    for (uint32_t nBlockPosition : vecPositions) {
      uint32_t nPosition = nBlockPosition;
      uint8_t arrHeader[Tamrel::BLOCK_HEADER_SIZE];
      Tamrel::SBlockHeader header;
      if (!tamrel.ReadData(nPosition, arrHeader, Tamrel::BLOCK_HEADER_SIZE) ||
          (header.DecodeFrom(arrHeader), !header.HasBlockMagic())) {
        state.SkipWithError("a block header could not be read");
        return;
      }
      binBlock.Resize(Tamrel::BLOCK_HEADER_SIZE + header.nStoredLength + Tamrel::CHECKSUM_SIZE);
      std::copy(arrHeader, arrHeader + Tamrel::BLOCK_HEADER_SIZE, binBlock.GetData());
      if (!tamrel.ReadData(nPosition, binBlock.GetData() + Tamrel::BLOCK_HEADER_SIZE,
                           header.nStoredLength + Tamrel::CHECKSUM_SIZE)) {
        state.SkipWithError("a block could not be read");
        return;
      }
      const uint8_t* pStored = binBlock.GetData() + Tamrel::BLOCK_HEADER_SIZE + header.nStoredLength;
      const Tamrel::Md5Digest digest =
          PLATFORM::CMd5::Digest(binBlock.GetData(), Tamrel::BLOCK_HEADER_SIZE + header.nStoredLength);
      if (!std::equal(digest.begin(), digest.end(), pStored)) {
        state.SkipWithError("a block checksum does not match");
        return;
      }
      binPayload.Assign(binBlock.GetData() + Tamrel::BLOCK_HEADER_SIZE, header.nStoredLength);
      if (header.IsCompressed() ? !binPayload.Uncompress(binInflated) : (binInflated = binPayload, false)) {
        state.SkipWithError("a payload could not be inflated");
        return;
      }
      if (binInflated.GetSize() != PROFILE_PAYLOAD_BYTES) {
        state.SkipWithError("a payload has an unexpected size");
        return;
      }
      benchmark::DoNotOptimize(binInflated.GetData());
    }
  }
  ReportThroughput(state, static_cast<int64_t>(vecPositions.size()));
}
BENCHMARK(BM_ReadAllProfileBlocksFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
