/*
 * Runs a list of conversions on a pool of threads that share one converter and an atomic job
 * counter, and stores each job's outcome in the slot of its index. RunOne turns a conversion's
 * exceptions into an outcome, so one failing analysis leaves the other jobs running. It also keeps
 * an analysis that cannot be opened apart from other failures. ThreadsPerConversion splits the
 * cores among the conversions that run at once, and RunConversions writes that share into the
 * options before it builds the converter.
 */
#include "export/ConversionBatch.h"

#include "batch/OrderedWork.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <system_error>
#include <thread>

namespace ZENIT::EXPORT {

namespace {

// CCannotOpenError is caught before std::exception, its base; in the other order it would fall
// into the generic branch and lose both bCannotOpen and the reason.
SJobOutcome RunOne(const SConversionJob& job, const CAnalysisConverter& converter, IConvertProgress* pProgress) {
  SJobOutcome outcome;
  try {
    outcome.result = converter.Convert(job.strInput, job.strOutput, pProgress);
    outcome.bOk = true;
  } catch (const CCannotOpenError& e) {
    outcome.bCannotOpen = true;
    outcome.strError = e.what();
    outcome.strReason = e.GetReason();
  } catch (const std::exception& e) {
    outcome.strError = e.what();
  }
  return outcome;
}

}  // namespace

int ThreadsPerConversion(int nThreads, int nJobs, size_t nFiles, int nCores) noexcept {
  if (nThreads > 0) return nThreads;
  // The number running at once is the jobs asked for (at least 1), capped by the file count; e.g.
  // 16 cores, 4 jobs and 2 files give 2 at once and 8 threads each, and 3 cores over 4 at once
  // still give 1.
  const int64_t nAtOnce = std::max<int64_t>(1, std::min<int64_t>(std::max(nJobs, 1), static_cast<int64_t>(nFiles)));
  return static_cast<int>(std::max<int64_t>(1, nCores / nAtOnce));
}

std::vector<SJobOutcome> RunConversions(const std::vector<SConversionJob>& vecJobs, const SConvertOptions& options,
                                        int nJobs, IConvertProgress* pProgress) {
  const int nThreads = std::max(nJobs, 1);
  std::vector<SJobOutcome> vecOutcomes(vecJobs.size());
  SConvertOptions perFile = options;
  perFile.nThreads = ThreadsPerConversion(options.nThreads, nJobs, vecJobs.size(), BATCH::DefaultThreadCount());
  const CAnalysisConverter converter(perFile);
  std::atomic<size_t> nNext{0};
  // Each worker takes the next job until none is left; each outcome slot has one writer.
  auto work = [&] {
    // nNext++ hands out each index exactly once across the workers; a worker stops at its first
    // index past the end of the list.
    for (size_t i = nNext++; i < vecJobs.size(); i = nNext++) vecOutcomes[i] = RunOne(vecJobs[i], converter, pProgress);
  };
  const size_t nWorkers = std::min(vecJobs.size(), static_cast<size_t>(std::max(nThreads, 1)));
  // With a single job, no jobs, or nJobs of 1, the calling thread runs every job itself.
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
  // Every started thread is joined before returning, so all outcomes are filled and the converter
  // outlives every thread that uses it.
  for (std::thread& thread : vecThreads) thread.join();
  return vecOutcomes;
}

}  // namespace ZENIT::EXPORT
