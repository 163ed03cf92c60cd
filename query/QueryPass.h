#pragma once
// The one way the queries read an analysis: the selected spectra decoded on every core by the
// batch reader, a reduce step on the workers, results handed out in spectrum order.

#include <functional>
#include <string>
#include <vector>

#include "batch/SpectrumBatchReader.h"
#include "query/QueryRun.h"

namespace ZENIT::QUERY {

// Reads the spectra at vecIndices (increasing) with run's mode and threads; fnReduce runs on the
// workers (see CSpectrumBatchReader::Read), fnVisit on the calling thread in index order, and
// run.fnProgress is told how far it got.
void RunQueryPass(const std::string& strPath, const SQueryRun& run, const std::vector<int32_t>& vecIndices,
                  const std::function<void(BATCH::SBatchSpectrum&)>& fnReduce,
                  const std::function<void(const BATCH::SBatchSpectrum&)>& fnVisit);

}  // namespace ZENIT::QUERY
