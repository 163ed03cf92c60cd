// Reading every spectrum's arrays (profile and line) of a large acquisition through the library
// on one and on two threads (the batch reader: workers with their own analysis objects, spectra
// handed out in index order; and the access layer spectrum by spectrum, as its clients call it),
// next to the floor of reading at all in the same run: every data
// block of the file, already in memory, its MD5 checked and its payload inflated, by zlib itself
// and by the build's codec, on one and two threads. All report spectra per second over the same
// 5,000 x 20,000-point analysis, so the figures compare directly. The analysis (about 160 MB) is
// written once into the build tree (bench-data/) and kept for later runs, unless
// PELIDOR_BENCH_ANALYSIS names one written by zelgen. Run with
// `--benchmark_repetitions=5 --benchmark_report_aggregates_only=true` and compare the medians.

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "ZODS-Core/DataStorageService/Structs/StructsConstants.h"
#include "ZODS-Core/DataStorageService/Tamrel/Session.h"
#include "ZODS-Core/DataStorageService/Tamrel/Tamrel.h"
#include "ZODS-Core/DataStorageService/Tamrel/TamrelFormat.h"
#include "ZRL/ZRLGeneric/Binary.h"
#include "ZRL/ZRLGeneric/ZlibCodec.h"
#include "access/AccessConstants.h"
#include "access/AccessInterfaces.h"
#include "batch/SpectrumBatchReader.h"
#include "platform/Md5.h"
#include "zelwriter/AnalysisWriter.h"

namespace {

using namespace ZENIT;

constexpr uint32_t SPECTRA = 5000;
constexpr uint32_t POINTS_PER_PROFILE = 20000;

ZELWRITER::SAnalysisSettings Settings() {
  ZELWRITER::SAnalysisSettings settings;
  settings.content.nPointsPerProfile = POINTS_PER_PROFILE;
  settings.eProfile = ZELWRITER::EProfileCoding::Plain;
  return settings;
}

// The analysis, its file in memory and where its data blocks lie.
class CBenchAnalysis {
public:
  CBenchAnalysis() : m_strDirectory(std::string(PELIDOR_BENCH_DATA_DIR) + "/5000x20000.d") {
    const ZELWRITER::SAnalysisSettings settings = Settings();
    // An analysis written by another program (zelgen -n 5000 --points 20000) is read in place of
    // our own, so that the figures do not rest on the writer the benchmark shares with them.
    const char* pszGiven = std::getenv("PELIDOR_BENCH_ANALYSIS");
    if (pszGiven != nullptr && *pszGiven != '\0') m_strDirectory = pszGiven;
    const std::string strFile = m_strDirectory + "/analysis.zel";
    if (!std::filesystem::exists(strFile)) {
      std::filesystem::create_directories(PELIDOR_BENCH_DATA_DIR);
      ZELWRITER::CAnalysisWriter writer(m_strDirectory, settings, false, true);
      writer.WriteSpectra(SPECTRA);
      writer.Finish();
    }
    std::ifstream in(strFile, std::ios::binary);
    m_vecFile.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    const Tamrel::CTamrel tamrel(strFile, true);
    // Every data block of the analysis: profiles, line spectra and the rest.
    const Tamrel::CTamrel::CSearchOptions key(
        Tamrel::DATABLOCK_ANALYSIS_DATA_DATA,
        {Tamrel::OptionalLong::Wildcard(), Tamrel::OptionalLong::Wildcard(), Tamrel::OptionalLong::Wildcard(),
         Tamrel::OptionalLong::Wildcard(), Tamrel::OptionalLong::Wildcard()});
    for (size_t s = 0; s < tamrel.GetSessionCount(); ++s) {
      const Tamrel::CTamrel::CSession& session = tamrel.GetSession(s);
      uint32_t nPosition = 0, nUniqueID = 0;
      for (uint32_t nHandle = session.FindFirst(key, nPosition, nUniqueID); nHandle != 0;
           nHandle = session.FindNext(key, nHandle, nPosition, nUniqueID))
        m_vecPositions.push_back(nPosition);
    }
  }
  const std::string& Directory() const noexcept { return m_strDirectory; }
  const std::vector<uint8_t>& File() const noexcept { return m_vecFile; }
  const std::vector<uint32_t>& Positions() const noexcept { return m_vecPositions; }

private:
  std::string m_strDirectory;
  std::vector<uint8_t> m_vecFile;
  std::vector<uint32_t> m_vecPositions;
};

const CBenchAnalysis& Analysis() {
  static const CBenchAnalysis analysis;
  return analysis;
}

// zlib's own inflate of a whole stream, as the reader did before the codec.
bool ZlibInflate(const uint8_t* pSource, size_t nSource, std::vector<uint8_t>& vecWindow) {
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) return false;
  zs.next_in = const_cast<Bytef*>(pSource);
  zs.avail_in = static_cast<uInt>(nSource);
  int nResult = Z_OK;
  do {
    zs.next_out = vecWindow.data();
    zs.avail_out = static_cast<uInt>(vecWindow.size());
    nResult = inflate(&zs, Z_NO_FLUSH);
  } while (nResult == Z_OK);
  inflateEnd(&zs);
  return nResult == Z_STREAM_END;
}

// The floor: blocks [nFirst, nEnd) checked and inflated from the file in memory.
template <bool bZlib>
bool FloorPass(size_t nFirst, size_t nEnd) {
  const CBenchAnalysis& analysis = Analysis();
  const uint8_t* pFile = analysis.File().data();
  std::vector<uint8_t> vecWindow(1 << 20);
  ZRL::GENERIC::CBinary binInflated;
  for (size_t b = nFirst; b < nEnd; ++b) {
    const uint8_t* pBlock = pFile + analysis.Positions()[b];
    Tamrel::SBlockHeader header;
    header.DecodeFrom(pBlock);
    if (!header.HasBlockMagic()) return false;
    const size_t nChecked = Tamrel::BLOCK_HEADER_SIZE + size_t{header.nStoredLength};
    const Tamrel::Md5Digest digest = PLATFORM::CMd5::Digest(pBlock, nChecked);
    if (!std::equal(digest.begin(), digest.end(), pBlock + nChecked)) return false;
    if (!header.IsCompressed()) continue;
    const uint8_t* pPayload = pBlock + Tamrel::BLOCK_HEADER_SIZE;
    const bool bOk = bZlib ? ZlibInflate(pPayload, header.nStoredLength, vecWindow)
                           : ZRL::GENERIC::ZlibInflate(pPayload, header.nStoredLength, SIZE_MAX, binInflated);
    if (!bOk) return false;
  }
  return true;
}

template <bool bZlib>
void BM_Floor(benchmark::State& state) {
  const size_t nBlocks = Analysis().Positions().size();
  const size_t nThreads = static_cast<size_t>(state.range(0));
  for (auto _ : state) {
    std::vector<std::thread> vecThreads;
    std::vector<char> vecOk(nThreads, 0);
    for (size_t t = 0; t < nThreads; ++t)
      vecThreads.emplace_back([&, t] { vecOk[t] = FloorPass<bZlib>(nBlocks * t / nThreads, nBlocks * (t + 1) / nThreads); });
    for (std::thread& thread : vecThreads) thread.join();
    if (std::count(vecOk.begin(), vecOk.end(), 1) != static_cast<long>(nThreads)) {
      state.SkipWithError("a block could not be read");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * SPECTRA);
  state.SetLabel(bZlib ? "zlib" : ZRL::GENERIC::ZlibCodecName());
}
// The CPU column is the whole process' time: on a busy machine it still compares the work done.
BENCHMARK(BM_Floor<true>)->Name("Floor/zlib")->ArgName("threads")->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_Floor<false>)->Name("Floor/codec")->ArgName("threads")->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

// Every spectrum's profile and line arrays through the batch reader.
void BM_LibraryRead(benchmark::State& state) {
  const BATCH::CSpectrumBatchReader reader(Analysis().Directory(), static_cast<int>(state.range(0)));
  for (auto _ : state) {
    int64_t nPoints = 0, nSpectra = 0;
    for (int nMode : {CORVANEACCESS::SPECTRUM_MODE_PROFILE, CORVANEACCESS::SPECTRUM_MODE_LINE})
      reader.Read(0, SPECTRA, nMode, [&](const BATCH::SBatchSpectrum& spectrum) {
        nPoints += static_cast<int64_t>(spectrum.vecMz.size());
        nSpectra += nMode == CORVANEACCESS::SPECTRUM_MODE_PROFILE && spectrum.bHasData;
      });
    if (nSpectra != SPECTRA) {
      state.SkipWithError("a profile could not be read");
      return;
    }
    benchmark::DoNotOptimize(nPoints);
  }
  state.SetItemsProcessed(state.iterations() * SPECTRA);
  state.SetLabel(ZRL::GENERIC::ZlibCodecName());
}
BENCHMARK(BM_LibraryRead)->Name("LibraryRead")->ArgName("threads")->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// Every spectrum's profile and line arrays through the access layer, spectrum by spectrum, as
// the automation server, `pelidor spectrum` and C++ callers read them: each thread its own
// analysis and spectra objects and a share of the spectra, the caller reusing its two vectors.
bool AccessPass(int32_t nFirst, int32_t nEnd, int64_t& nPoints) {
  CORVANEACCESS::IAnalysis* pAnalysis = CORVANEACCESS::CreateAnalysisAccess(Analysis().Directory());
  CORVANEACCESS::ISpectra* pSpectra = pAnalysis->GetSpectraInterface();
  bool bOk = pSpectra->GetNumberOfSpectra() >= nEnd;
  std::vector<double> vecX, vecY;
  for (int32_t i = nFirst; bOk && i < nEnd; ++i) {
    for (int nMode : {CORVANEACCESS::SPECTRUM_MODE_PROFILE, CORVANEACCESS::SPECTRUM_MODE_LINE}) {
      bOk = pSpectra->GetXYValuesForSpectrum(nMode, i, &vecX, &vecY);
      nPoints += static_cast<int64_t>(vecX.size());
      if (!bOk) break;
    }
  }
  pAnalysis->ReleaseSpectraInterface(pSpectra);
  CORVANEACCESS::DestroyAnalysisAccess(pAnalysis);
  return bOk;
}

void BM_AccessRead(benchmark::State& state) {
  const auto nThreads = static_cast<int32_t>(state.range(0));
  Analysis();  // written and loaded before the clock runs
  for (auto _ : state) {
    std::vector<std::thread> vecThreads;
    std::vector<char> vecOk(static_cast<size_t>(nThreads), 0);
    std::vector<int64_t> vecPoints(static_cast<size_t>(nThreads), 0);
    for (int32_t t = 0; t < nThreads; ++t)
      vecThreads.emplace_back([&, t] {
        const auto nFirst = static_cast<int32_t>(int64_t{SPECTRA} * t / nThreads);
        const auto nEnd = static_cast<int32_t>(int64_t{SPECTRA} * (t + 1) / nThreads);
        vecOk[static_cast<size_t>(t)] = AccessPass(nFirst, nEnd, vecPoints[static_cast<size_t>(t)]);
      });
    for (std::thread& thread : vecThreads) thread.join();
    if (std::count(vecOk.begin(), vecOk.end(), 1) != nThreads) {
      state.SkipWithError("a spectrum could not be read");
      return;
    }
    benchmark::DoNotOptimize(vecPoints.data());
  }
  state.SetItemsProcessed(state.iterations() * SPECTRA);
  state.SetLabel(ZRL::GENERIC::ZlibCodecName());
}
BENCHMARK(BM_AccessRead)->Name("AccessRead")->ArgName("threads")->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

}  // namespace

BENCHMARK_MAIN();
