#pragma once

#include <string>
#include <vector>

#include "query/QueryRun.h"
#include "query/Trace.h"
#include "query/XicMatcher.h"
#include "query/XicTarget.h"

namespace ZENIT::QUERY {

// Extracted-ion chromatograms of many targets in one pass over the analysis in the directory:
// one trace per target, in the order given, named by its DisplayName(). A target's trace holds
// a value (CXicMatcher) for every spectrum the run's selection keeps that also has the target's
// MS level (full scans when the target and the selection say nothing) and lies within the
// target's time window; a spectrum without data of the mode gives 0. Spectra are decoded and
// matched on run.nThreads threads; the traces are identical for any thread count. Memory is the
// output plus a few spectra per thread. Throws CQueryError for an empty target list; the access
// layer's exceptions propagate.
std::vector<STrace> ComputeXics(const std::string& strPath, const std::vector<SXicTarget>& vecTargets,
                                EXicAggregate eAggregate, const SQueryRun& run);

}  // namespace ZENIT::QUERY
