/*
 * Opens or borrows the analysis a query reads, and runs one batch-reader pass over the chosen
 * spectra. CQueryAnalysis either takes the caller's open spectra object and count, or creates its
 * own access, which its destructor releases. Select reads the selection through that spectra
 * object. RunQueryPass hands the path and any owned spectra object to the batch reader, forwards
 * each spectrum to the visitor and reports progress.
 */
#include "query/QueryPass.h"

#include "access/AccessInterfaces.h"

namespace ZENIT::QUERY {

namespace {

// Progress is reported every so many spectra: often enough for a bar, rarely enough to cost
// nothing against the decoding.
constexpr int64_t PROGRESS_STEP = 64;

}  // namespace

CQueryAnalysis::CQueryAnalysis(std::string strPath, const SQueryRun& run) : m_strPath(std::move(strPath)) {
  // When the spectra are borrowed, m_pAnalysis stays null, so the destructor releases nothing and
  // OwnSpectra gives nullptr.
  if (run.pOpenSpectra) {
    m_pSpectra = run.pOpenSpectra;
    m_nCount = run.nOpenCount;
    return;
  }
  m_pAnalysis = CORVANEACCESS::CreateAnalysisAccess(m_strPath);
  // A constructor that throws never runs its destructor, so the access created above is torn down
  // here before rethrowing.
  try {
    m_pSpectra = m_pAnalysis->GetSpectraInterface();
    m_nCount = m_pSpectra->GetNumberOfSpectra();
  } catch (...) {
    m_pAnalysis->ReleaseSpectraInterface(m_pSpectra);
    CORVANEACCESS::DestroyAnalysisAccess(m_pAnalysis);
    throw;
  }
}

CQueryAnalysis::~CQueryAnalysis() {
  if (!m_pAnalysis) return;
  m_pAnalysis->ReleaseSpectraInterface(m_pSpectra);
  CORVANEACCESS::DestroyAnalysisAccess(m_pAnalysis);
}

std::vector<int32_t> CQueryAnalysis::Select(const SSpectrumSelection& selection) const {
  return SelectSpectra(*m_pSpectra, m_nCount, selection);
}

void RunQueryPass(const CQueryAnalysis& analysis, const SQueryRun& run, const std::vector<int32_t>& vecIndices,
                  const std::function<void(BATCH::SBatchSpectrum&)>& fnReduce,
                  const std::function<void(const BATCH::SBatchSpectrum&)>& fnVisit) {
  const int nThreads = run.nThreads > 0 ? run.nThreads : BATCH::DefaultThreadCount();
  const BATCH::CSpectrumBatchReader reader(analysis.Path(), nThreads, analysis.OwnSpectra());
  const int64_t nTotal = static_cast<int64_t>(vecIndices.size());
  int64_t nDone = 0;
  if (run.fnProgress) run.fnProgress(0, nTotal);
  reader.Read(vecIndices, run.nMode, fnReduce, [&](const BATCH::SBatchSpectrum& spectrum) {
    fnVisit(spectrum);
    ++nDone;
    // With 130 spectra, progress is reported at 0, 64, 128 and 130; the final count is always
    // reported.
    if (run.fnProgress && (nDone % PROGRESS_STEP == 0 || nDone == nTotal)) run.fnProgress(nDone, nTotal);
  });
}

}  // namespace ZENIT::QUERY
