#include "query/QueryPass.h"

namespace ZENIT::QUERY {

namespace {

// Progress is reported every so many spectra: often enough for a bar, rarely enough to cost
// nothing against the decoding.
constexpr int64_t PROGRESS_STEP = 64;

}  // namespace

void RunQueryPass(const std::string& strPath, const SQueryRun& run, const std::vector<int32_t>& vecIndices,
                  const std::function<void(BATCH::SBatchSpectrum&)>& fnReduce,
                  const std::function<void(const BATCH::SBatchSpectrum&)>& fnVisit) {
  const int nThreads = run.nThreads > 0 ? run.nThreads : BATCH::DefaultThreadCount();
  const BATCH::CSpectrumBatchReader reader(strPath, nThreads);
  const int64_t nTotal = static_cast<int64_t>(vecIndices.size());
  int64_t nDone = 0;
  if (run.fnProgress) run.fnProgress(0, nTotal);
  reader.Read(vecIndices, run.nMode, fnReduce, [&](const BATCH::SBatchSpectrum& spectrum) {
    fnVisit(spectrum);
    ++nDone;
    if (run.fnProgress && (nDone % PROGRESS_STEP == 0 || nDone == nTotal)) run.fnProgress(nDone, nTotal);
  });
}

}  // namespace ZENIT::QUERY
