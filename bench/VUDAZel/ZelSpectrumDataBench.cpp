// Reading every spectrum's profile arrays of a large acquisition through the analysis data
// interface (spectrum, data view, masses and intensities), next to the floor every such read pays
// in the same run: the same blocks' bytes read, their MD5 checked and their payload inflated,
// without decoding. Both report the inflated payload bytes per second, so their throughputs
// compare directly. Run with `--benchmark_repetitions=5` on a quiet machine and compare the
// medians; peak memory is best watched from outside (it stays at one spectrum plus the index,
// whatever the file size).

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
#include "zelwriter/AnalysisWriter.h"

namespace {

using namespace ZENIT;

constexpr uint32_t SPECTRA = 5000;
constexpr uint32_t POINTS_PER_PROFILE = 20000;

// Where the profile blocks of an analysis lie, found once through the directories.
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

// The floor of one block read: header, stored payload and checksum read in one go, the MD5 of
// header and payload compared with the stored one, the payload inflated. No lookup by key, no
// decoding, no copies for a caller. The inflated payload's size, or 0 on any failure.
class CBlockFloor {
public:
  size_t Read(const Tamrel::CTamrel& tamrel, uint32_t nBlockPosition) {
    uint32_t nPosition = nBlockPosition;
    uint8_t arrHeader[Tamrel::BLOCK_HEADER_SIZE];
    if (!tamrel.ReadData(nPosition, arrHeader, Tamrel::BLOCK_HEADER_SIZE)) return 0;
    Tamrel::SBlockHeader header;
    header.DecodeFrom(arrHeader);
    if (!header.HasBlockMagic()) return 0;
    const size_t nChecked = Tamrel::BLOCK_HEADER_SIZE + size_t{header.nStoredLength};
    m_binBlock.Resize(nChecked + Tamrel::CHECKSUM_SIZE);
    std::copy(arrHeader, arrHeader + Tamrel::BLOCK_HEADER_SIZE, m_binBlock.GetData());
    if (!tamrel.ReadData(nPosition, m_binBlock.GetData() + Tamrel::BLOCK_HEADER_SIZE,
                         header.nStoredLength + Tamrel::CHECKSUM_SIZE))
      return 0;
    const Tamrel::Md5Digest digest = PLATFORM::CMd5::Digest(m_binBlock.GetData(), nChecked);
    if (!std::equal(digest.begin(), digest.end(), m_binBlock.GetData() + nChecked)) return 0;
    m_binPayload.Assign(m_binBlock.GetData() + Tamrel::BLOCK_HEADER_SIZE, header.nStoredLength);
    if (!header.IsCompressed()) return m_binPayload.GetSize();
    return m_binPayload.Uncompress(m_binInflated) ? m_binInflated.GetSize() : 0;
  }

private:
  ZRL::GENERIC::CBinary m_binBlock;
  ZRL::GENERIC::CBinary m_binPayload;
  ZRL::GENERIC::CBinary m_binInflated;
};

// The analysis of the run: plain profiles in compressed blocks, as acquisition writes them.
// Written once on first use, removed at exit.
class CLargeAnalysis {
public:
  CLargeAnalysis()
      : m_strDirectory((std::filesystem::temp_directory_path() /
                        ("pelidor-specdata-bench-" + std::to_string(std::rand()) + ".d"))
                           .string()),
        m_settings(Settings()) {
    {
      ZELWRITER::CAnalysisWriter writer(m_strDirectory, m_settings, false, true);
      writer.WriteSpectra(SPECTRA);
      writer.Finish();
    }
    const Tamrel::CTamrel tamrel(GetFilePath(), true);
    m_vecProfilePositions = ProfileBlockPositions(tamrel, m_settings);
    CBlockFloor floor;
    for (uint32_t nPosition : m_vecProfilePositions) m_nProfileBytes += static_cast<int64_t>(floor.Read(tamrel, nPosition));
  }
  ~CLargeAnalysis() {
    std::error_code ec;
    std::filesystem::remove_all(m_strDirectory, ec);
  }

  const std::string& GetDirectory() const noexcept { return m_strDirectory; }
  std::string GetFilePath() const { return m_strDirectory + "/" + VUDA::READ::ZEL_FILE_NAME; }
  const std::vector<uint32_t>& GetProfilePositions() const noexcept { return m_vecProfilePositions; }
  // The inflated bytes of all profile payloads: what either way of reading them handles.
  int64_t GetProfileBytes() const noexcept { return m_nProfileBytes; }

private:
  static ZELWRITER::SAnalysisSettings Settings() {
    ZELWRITER::SAnalysisSettings settings;
    settings.content.nPointsPerProfile = POINTS_PER_PROFILE;
    settings.eProfile = ZELWRITER::EProfileCoding::Plain;
    return settings;
  }

  std::string m_strDirectory;
  ZELWRITER::SAnalysisSettings m_settings;
  std::vector<uint32_t> m_vecProfilePositions;
  int64_t m_nProfileBytes = 0;
};

const CLargeAnalysis& Analysis() {
  static const CLargeAnalysis analysis;
  return analysis;
}

// One untimed pass first, so that both ways are measured in the steady state (file cached, heap
// grown), then the timed passes; each pass reads all profiles and says whether it could.
template <class TPass>
void MeasurePasses(benchmark::State& state, TPass pass, const char* szFailure) {
  if (!pass()) {
    state.SkipWithError(szFailure);
    return;
  }
  for (auto _ : state) {
    if (!pass()) {
      state.SkipWithError(szFailure);
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * SPECTRA);
  state.SetBytesProcessed(state.iterations() * Analysis().GetProfileBytes());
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
  auto ReadAll = [&] {
    for (int32_t i = 0; i < nCount; ++i) {
      std::shared_ptr<VUDA::READ::ISpectrum> spSpectrum;
      std::shared_ptr<VUDA::READ::ISpecData> spProfile;
      if (spCollection->GetSpectrum(spSpectrum, i).HasError() ||
          spSpectrum->GetSpecData(spProfile, VUDA::DATA_KIND_PROFILE).HasError() ||
          spProfile->GetXValues(vecX, VUDA::UNIT_DEFAULT).HasError() || spProfile->GetYValues(vecY).HasError() ||
          vecX.size() != POINTS_PER_PROFILE || vecY.size() != POINTS_PER_PROFILE)
        return false;
      benchmark::DoNotOptimize(vecX.data());
      benchmark::DoNotOptimize(vecY.data());
    }
    return true;
  };
  MeasurePasses(state, ReadAll, "a profile could not be read");
}
BENCHMARK(BM_ReadAllProfiles)->Unit(benchmark::kMillisecond);

// The floor in the same run: the same blocks, read, checked and inflated.
void BM_ReadAllProfileBlocksFloor(benchmark::State& state) {
  const CLargeAnalysis& analysis = Analysis();
  const Tamrel::CTamrel tamrel(analysis.GetFilePath(), true);
  if (analysis.GetProfilePositions().size() != SPECTRA) {
    state.SkipWithError("the analysis does not hold its profile blocks");
    return;
  }
  CBlockFloor floor;
  auto ReadAll = [&] {
    for (uint32_t nPosition : analysis.GetProfilePositions())
      if (floor.Read(tamrel, nPosition) == 0) return false;
    return true;
  };
  MeasurePasses(state, ReadAll, "a profile block could not be read");
}
BENCHMARK(BM_ReadAllProfileBlocksFloor)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
