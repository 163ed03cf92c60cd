// Soak test: several reader threads open, read and release a set of analyses for a while, one of
// them growing under `zelgen --live` in another process, while the container runtime's clock runs
// fast so that its housekeeping closes idle files and forgets cached containers under the readers.
// At the end no read may have failed, every spectrum read must equal a reference read of the
// finished file, and the process's open descriptors and resident memory must be back where they
// were after warm-up (descriptors exactly, memory within the stated margin). Handles and memory
// are printed over time. Linux only: it counts /proc/self/fd and reads /proc/self/statm.
// Usage: pelidor_soak ZELGEN WORK-DIRECTORY SECONDS [READER-THREADS]

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ZODS-Core/DataStorageService/Tamrel/Tamrel.h"
#include "ZODS-Core/DataStorageService/Tamrel/TamrelConstants.h"
#include "ZODS-Core/DataStorageService/Tamrel/TamrelEnvironment.h"
#include "access/AccessInterfaces.h"

namespace {

namespace fs = std::filesystem;
using namespace ZENIT::CORVANEACCESS;
using Clock = std::chrono::steady_clock;

// Resident memory may end this far above its warm-up figure: allocator caches and per-thread
// arenas keep some pages, a leak of one analysis' reads per round would pass it within minutes.
constexpr double RSS_MARGIN_MB = 24.0;
// The runtime's clock moves this many seconds every real 10 ms: its 20 s file idle limit passes
// every 0.2 s and its 300 s cache limit every 3 s.
constexpr int64_t CLOCK_STEP_SECONDS = 1;

std::atomic<int64_t> g_nClock{0};
int64_t FastClock() { return g_nClock.load(); }

size_t OpenDescriptors() {
  size_t n = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

double ResidentMb() {
  std::ifstream statm("/proc/self/statm");
  uint64_t nSize = 0, nResident = 0;
  statm >> nSize >> nResident;
  return static_cast<double>(nResident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// FNV-1a over everything a client reads of one spectrum.
class CDigest {
public:
  void Add(const void* pData, size_t n) {
    const auto* p = static_cast<const uint8_t*>(pData);
    for (size_t i = 0; i < n; ++i) m_nHash = (m_nHash ^ p[i]) * 1099511628211ULL;
  }
  void Add(const std::vector<double>& vec) {
    Add(vec.data(), vec.size() * sizeof(double));
    const uint64_t n = vec.size();
    Add(&n, sizeof n);
  }
  template <class T>
  void AddValue(T value) { Add(&value, sizeof value); }
  void Add(const std::string& str) { Add(str.data(), str.size()); AddValue(str.size()); }
  uint64_t Get() const { return m_nHash; }
private:
  uint64_t m_nHash = 1469598103934665603ULL;
};

// One read of a spectrum: the digest compares it, the outline says what a differing read held.
struct SRead {
  uint64_t nDigest = 0;
  std::string strOutline;
};

SRead ReadSpectrum(ISpectra& spectra, int i) {
  CDigest digest;
  std::string strOutline;
  for (int nMode : {1, 2}) {
    std::vector<double> vecX, vecY;
    const bool bRead = spectra.GetXYValuesForSpectrum(nMode, i, &vecX, &vecY);
    digest.AddValue(bRead);
    digest.Add(vecX);
    digest.Add(vecY);
    strOutline += (nMode == 1 ? "line " : ", profile ") + std::string(bRead ? "" : "(failed) ") +
                  std::to_string(vecX.size()) + " points";
  }
  const std::vector<ISingleParameter*> vecParameters = spectra.GetSpectrumParameters(i);
  strOutline += ", " + std::to_string(vecParameters.size()) + " parameters";
  for (ISingleParameter* pParameter : vecParameters) {
    double dValue = 0;
    std::string strValue;
    digest.AddValue(pParameter->GetDoubleValue(dValue));
    digest.AddValue(dValue);
    digest.AddValue(pParameter->GetStringValue(strValue));
    digest.Add(strValue);
    digest.Add(pParameter->GetName());
    delete pParameter;
  }
  const int32_t nLevel = spectra.GetMSMSLevel(i);
  const double dRetentionTime = spectra.GetRetentionTime(i);
  digest.AddValue(nLevel);
  digest.Add(spectra.GetParents(i));
  digest.AddValue(dRetentionTime);
  strOutline += ", level " + std::to_string(nLevel) + ", retention time " + std::to_string(dRetentionTime);
  return {digest.Get(), strOutline};
}

// Reads every spectrum (or a random run of them) of one analysis: index -> read.
std::map<int, SRead> ReadAnalysis(const std::string& strPath, std::mt19937* pRandom) {
  std::map<int, SRead> mapRead;
  IAnalysis* pAnalysis = CreateAnalysisAccess(strPath);
  try {
    pAnalysis->GetAnalysisName();
    pAnalysis->GetSampleName();
    ISpectra* pSpectra = pAnalysis->GetSpectraInterface();
    const int nCount = pSpectra->GetNumberOfSpectra();
    int nFirst = 0, nLast = nCount;
    if (pRandom != nullptr && nCount > 0) {
      nFirst = std::uniform_int_distribution<int>(0, nCount - 1)(*pRandom);
      nLast = std::min(nCount, nFirst + 8);
    }
    for (int i = nFirst; i < nLast; ++i) mapRead[i] = ReadSpectrum(*pSpectra, i);
    pAnalysis->ReleaseSpectraInterface(pSpectra);
  } catch (...) {
    DestroyAnalysisAccess(pAnalysis);
    throw;
  }
  DestroyAnalysisAccess(pAnalysis);
  return mapRead;
}

std::string Describe(const RIXOBaseException& e) { return e.GetErrorMessage(); }

// What the readers share: the analyses they may open, and what they read.
struct SShared {
  std::mutex mutex;
  std::vector<std::string> vecPaths;
  std::map<std::pair<std::string, int>, SRead> mapSeen;  // first read of each spectrum
  std::vector<std::string> vecFailures;
  uint64_t nReads = 0;
  std::atomic<bool> bStop{false};

  void Fail(const std::string& strWhat) {
    std::lock_guard<std::mutex> lock(mutex);
    if (vecFailures.size() < 20) vecFailures.push_back(strWhat);
  }
};

void Reader(SShared& shared, unsigned nSeed) {
  std::mt19937 random(nSeed);
  while (!shared.bStop.load()) {
    std::string strPath;
    {
      std::lock_guard<std::mutex> lock(shared.mutex);
      strPath = shared.vecPaths[random() % shared.vecPaths.size()];
    }
    try {
      const std::map<int, SRead> mapRead = ReadAnalysis(strPath, &random);
      std::lock_guard<std::mutex> lock(shared.mutex);
      for (const auto& [i, read] : mapRead) {
        const auto [it, bNew] = shared.mapSeen.emplace(std::make_pair(strPath, i), read);
        if (!bNew && it->second.nDigest != read.nDigest && shared.vecFailures.size() < 20)
          shared.vecFailures.push_back(strPath + " spectrum " + std::to_string(i) + " read differently: first " +
                                       it->second.strOutline + "; later " + read.strOutline);
      }
      shared.nReads += mapRead.size();
    } catch (const RIXOBaseException& e) {
      shared.Fail(strPath + ": " + Describe(e));
    } catch (const std::exception& e) {
      shared.Fail(strPath + ": unexpected " + e.what());
    }
  }
}

// One live acquisition in another process; the analysis joins the readers' set as soon as its
// records are written.
void LiveWriter(SShared& shared, const std::string& strZelgen, const fs::path& dir, int nSeconds, bool& bOk) {
  const int nSpectra = 40;
  const int nPerSession = 2;
  const int nIntervalMs = std::max(50, nSeconds * 1000 / 2 / (nSpectra / nPerSession));
  const std::string strCommand = "'" + strZelgen + "' --live --seed 3 --points 300 -n " + std::to_string(nSpectra) +
                                 " --per-session " + std::to_string(nPerSession) + " --interval " +
                                 std::to_string(nIntervalMs) + " '" + dir.string() + "'";
  FILE* pPipe = popen(strCommand.c_str(), "r");
  if (pPipe == nullptr) {
    bOk = false;
    return;
  }
  char szLine[4096];
  bool bPublished = false;
  while (fgets(szLine, sizeof szLine, pPipe) != nullptr) {
    if (!bPublished) {
      std::lock_guard<std::mutex> lock(shared.mutex);
      shared.vecPaths.push_back(dir.string());
      bPublished = true;
    }
  }
  bOk = pclose(pPipe) == 0 && bPublished;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::cerr << "usage: pelidor_soak ZELGEN WORK-DIRECTORY SECONDS [READER-THREADS]\n";
    return 2;
  }
  const std::string strZelgen = argv[1];
  const fs::path work = argv[2];
  const int nSeconds = std::max(10, std::atoi(argv[3]));
  const int nThreads = argc > 4 ? std::max(1, std::atoi(argv[4])) : 4;

  fs::remove_all(work);
  fs::create_directories(work);
  SShared shared;
  const std::vector<std::pair<std::string, std::string>> vecLayouts = {
      {"plain.d", "--profile plain"},
      {"zerorun.d", "--profile zerorun --summary-collection"},
      {"fallback.d", "--items fallback --summaries old --compress off"},
      {"sessions.d", "--sessions 3 --summary-format 2"},
  };
  for (const auto& [strName, strOptions] : vecLayouts) {
    const std::string strCommand = "'" + strZelgen + "' --quiet -n 12 --points 300 " + strOptions + " '" +
                                   (work / strName).string() + "'";
    if (std::system(strCommand.c_str()) != 0) {
      std::cerr << "pelidor_soak: zelgen failed: " << strCommand << "\n";
      return 1;
    }
    shared.vecPaths.push_back((work / strName).string());
  }

  Tamrel::SetRuntimeClock(&FastClock);
  std::atomic<bool> bClockStop{false};
  std::thread clock([&] {
    while (!bClockStop.load()) {
      g_nClock += CLOCK_STEP_SECONDS;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  });
  auto forgetAll = [] {
    g_nClock += Tamrel::CACHE_IDLE_SECONDS + 1;
    Tamrel::CTamrel::ClearOldest();
  };

  // Warm-up: every static analysis read once on this thread and by a round of readers, so that
  // lazily made tables and the allocator's arenas exist before the baseline is taken.
  try {
    for (const std::string& strPath : shared.vecPaths) ReadAnalysis(strPath, nullptr);
  } catch (const RIXOBaseException& e) {
    std::cerr << "pelidor_soak: warm-up read failed: " << Describe(e) << "\n";
    return 1;
  }
  {
    std::vector<std::thread> vecWarm;
    for (int t = 0; t < nThreads; ++t)
      vecWarm.emplace_back([&, t] {
        std::mt19937 random(1000 + t);
        for (int k = 0; k < 20; ++k) ReadAnalysis(shared.vecPaths[random() % shared.vecPaths.size()], &random);
      });
    for (std::thread& thread : vecWarm) thread.join();
  }
  forgetAll();
  const size_t nBaseFds = OpenDescriptors();
  const double dBaseRss = ResidentMb();
  std::printf("soak: %d s, %d reader threads, %zu analyses + 1 live; baseline %zu descriptors, %.1f MB resident\n",
              nSeconds, nThreads, shared.vecPaths.size(), nBaseFds, dBaseRss);
  std::printf("%8s %8s %10s %12s %10s\n", "seconds", "fds", "rss MB", "spectra", "listed");
  std::fflush(stdout);

  const Clock::time_point start = Clock::now();
  bool bLiveOk = false;
  std::thread live([&] { LiveWriter(shared, strZelgen, work / "live.d", nSeconds, bLiveOk); });
  std::vector<std::thread> vecReaders;
  for (int t = 0; t < nThreads; ++t) vecReaders.emplace_back(Reader, std::ref(shared), 1u + static_cast<unsigned>(t));

  const int nSamples = 12;
  double dMaxRss = dBaseRss;
  size_t nMaxFds = nBaseFds;
  for (int k = 1; k <= nSamples; ++k) {
    std::this_thread::sleep_until(start + std::chrono::milliseconds(int64_t{nSeconds} * 1000 * k / nSamples));
    const size_t nFds = OpenDescriptors();
    const double dRss = ResidentMb();
    dMaxRss = std::max(dMaxRss, dRss);
    nMaxFds = std::max(nMaxFds, nFds);
    uint64_t nReads = 0;
    {
      std::lock_guard<std::mutex> lock(shared.mutex);
      nReads = shared.nReads;
    }
    std::printf("%8.1f %8zu %10.1f %12llu %10zu\n",
                std::chrono::duration<double>(Clock::now() - start).count(), nFds, dRss,
                static_cast<unsigned long long>(nReads), Tamrel::CTamrel::GetListedCount());
    std::fflush(stdout);
  }
  shared.bStop = true;
  for (std::thread& thread : vecReaders) thread.join();
  live.join();
  bClockStop = true;
  clock.join();
  forgetAll();
  const size_t nEndFds = OpenDescriptors();
  const double dEndRss = ResidentMb();

  // Every spectrum read equals a read of the finished file.
  size_t nCompared = 0;
  for (const std::string& strPath : shared.vecPaths) {
    try {
      const std::map<int, SRead> mapReference = ReadAnalysis(strPath, nullptr);
      for (const auto& [key, read] : shared.mapSeen) {
        if (key.first != strPath) continue;
        const auto it = mapReference.find(key.second);
        ++nCompared;
        if (it == mapReference.end())
          shared.vecFailures.push_back(strPath + " spectrum " + std::to_string(key.second) + " is not in the finished file");
        else if (it->second.nDigest != read.nDigest)
          shared.vecFailures.push_back(strPath + " spectrum " + std::to_string(key.second) +
                                       " differs from the reference: read " + read.strOutline + "; reference " +
                                       it->second.strOutline);
      }
    } catch (const RIXOBaseException& e) {
      shared.vecFailures.push_back(strPath + ": reference read: " + Describe(e));
    }
  }
  forgetAll();

  std::printf("end: %zu descriptors (baseline %zu, peak %zu), %.1f MB resident (baseline %.1f, peak %.1f, margin %.0f)\n",
              nEndFds, nBaseFds, nMaxFds, dEndRss, dBaseRss, dMaxRss, RSS_MARGIN_MB);
  std::printf("end: %llu spectrum reads, %zu distinct spectra compared with the reference, live writer %s\n",
              static_cast<unsigned long long>(shared.nReads), nCompared, bLiveOk ? "ok" : "FAILED");
  bool bOk = bLiveOk && shared.vecFailures.empty();
  for (const std::string& strFailure : shared.vecFailures) std::printf("FAIL: %s\n", strFailure.c_str());
  if (nEndFds != nBaseFds) {
    std::printf("FAIL: descriptors %zu at the end, %zu at the start\n", nEndFds, nBaseFds);
    bOk = false;
  }
  if (dEndRss > dBaseRss + RSS_MARGIN_MB) {
    std::printf("FAIL: resident memory %.1f MB at the end, %.1f MB at the start\n", dEndRss, dBaseRss);
    bOk = false;
  }
  if (Tamrel::CTamrel::GetOpenFileCount() != 0) {
    std::printf("FAIL: %zu containers still hold their file\n", Tamrel::CTamrel::GetOpenFileCount());
    bOk = false;
  }
  std::printf("soak: %s\n", bOk ? "passed" : "FAILED");
  if (bOk) fs::remove_all(work);
  return bOk ? 0 : 1;
}
