#pragma once
// The one way the queries read an analysis: the selected spectra decoded on every core by the
// batch reader, a reduce step on the workers, results handed out in spectrum order.

#include <functional>
#include <string>
#include <vector>

#include "batch/SpectrumBatchReader.h"
#include "query/QueryRun.h"

namespace ZENIT::CORVANEACCESS {
class IAnalysis;
}

namespace ZENIT::QUERY {

// The analysis a query reads, open on the calling thread for the whole query: the selection is
// read through it, and while it is open the workers' own opens share its container instead of
// reading the file's directories again. The caller's open analysis (run.pOpenSpectra) is used
// when given.
class CQueryAnalysis {
public:
  CQueryAnalysis(std::string strPath, const SQueryRun& run);
  ~CQueryAnalysis();
  CQueryAnalysis(const CQueryAnalysis&) = delete;
  CQueryAnalysis& operator=(const CQueryAnalysis&) = delete;

  // The indices the selection keeps, in increasing order.
  std::vector<int32_t> Select(const SSpectrumSelection& selection) const;

  const std::string& Path() const noexcept { return m_strPath; }
  // Our own spectra object, which a pass may lend to its first worker; nullptr when the caller's
  // is used (that one stays on the caller's thread).
  CORVANEACCESS::ISpectra* OwnSpectra() const noexcept { return m_pAnalysis ? m_pSpectra : nullptr; }

private:
  std::string m_strPath;
  CORVANEACCESS::IAnalysis* m_pAnalysis = nullptr;  // ours, when the caller gave none
  CORVANEACCESS::ISpectra* m_pSpectra = nullptr;
  int32_t m_nCount = 0;
};

// Reads the spectra at vecIndices (increasing) of the analysis with run's mode and threads;
// fnReduce runs on the workers (see CSpectrumBatchReader::Read), fnVisit on the calling thread in
// index order, and run.fnProgress is told how far it got. The analysis is not used meanwhile: its
// own spectra object serves the first worker.
void RunQueryPass(const CQueryAnalysis& analysis, const SQueryRun& run, const std::vector<int32_t>& vecIndices,
                  const std::function<void(BATCH::SBatchSpectrum&)>& fnReduce,
                  const std::function<void(const BATCH::SBatchSpectrum&)>& fnVisit);

}  // namespace ZENIT::QUERY
