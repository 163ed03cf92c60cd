#include "tools/export/ConversionBatch.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <system_error>
#include <thread>

namespace ZENIT::EXPORT {

namespace {

SJobOutcome RunOne(const SConversionJob& job, const CAnalysisConverter& converter, IConvertProgress* pProgress) {
  SJobOutcome outcome;
  try {
    outcome.result = converter.Convert(job.strInput, job.strOutput, pProgress);
    outcome.bOk = true;
  } catch (const CCannotOpenError& e) {
    outcome.bCannotOpen = true;
    outcome.strError = e.what();
  } catch (const std::exception& e) {
    outcome.strError = e.what();
  }
  return outcome;
}

}  // namespace

std::vector<SJobOutcome> RunConversions(const std::vector<SConversionJob>& vecJobs, const SConvertOptions& options,
                                        int nThreads, IConvertProgress* pProgress) {
  std::vector<SJobOutcome> vecOutcomes(vecJobs.size());
  const CAnalysisConverter converter(options);
  std::atomic<size_t> nNext{0};
  // Each worker takes the next job until none is left; each outcome slot has one writer.
  auto work = [&] {
    for (size_t i = nNext++; i < vecJobs.size(); i = nNext++) vecOutcomes[i] = RunOne(vecJobs[i], converter, pProgress);
  };
  const size_t nWorkers = std::min(vecJobs.size(), static_cast<size_t>(std::max(nThreads, 1)));
  if (nWorkers <= 1) {
    work();
    return vecOutcomes;
  }
  std::vector<std::thread> vecThreads;
  try {
    for (size_t i = 0; i < nWorkers; ++i) vecThreads.emplace_back(work);
  } catch (const std::system_error&) {
    // Fewer threads than asked for: this one joins in, so every job still runs.
    work();
  }
  for (std::thread& thread : vecThreads) thread.join();
  return vecOutcomes;
}

}  // namespace ZENIT::EXPORT
