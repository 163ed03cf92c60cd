#include "watch/AcquisitionFollower.h"

#include <exception>

#include "export/AnalysisReader.h"
#include "inspect/AcquisitionState.h"
#include "inspect/ContainerCheck.h"

namespace ZENIT::WATCH {

namespace {

// The line the page shows under the state, as 'pelidor info' words it.
std::string IntegrityText(const PELIDOR::SContainerReport& report) {
  if (!report.bOpened) return "cannot be checked: " + report.strOpenError;
  std::string strText = std::to_string(report.nSessions) + (report.nSessions == 1 ? " session, " : " sessions, ") +
                        std::to_string(report.nBlocks) + " blocks";
  if (report.IsClean()) return "intact (" + strText + ", session and file checksums good)";
  strText.insert(0, "damaged (");
  strText += "): ";
  strText += report.vecDamage.front();
  return strText;
}

}  // namespace

CAcquisitionFollower::CAcquisitionFollower(const std::string& strPath, const REPORT::SReportHeader& header,
                                           const SAlertSettings& alerts, bool bKeepLines)
    : m_strPath(strPath), m_pReader(std::make_unique<EXPORT::CAnalysisReader>(strPath)), m_alerts(alerts),
      m_lastGrowth(CClock::now()) {
  m_options.bLines = bKeepLines;
  m_analysis.header = header;
  // Read before the first count, so that a finished analysis is known as such at once.
  const bool bFinished = ReadFinished();
  ReadNewSpectra();
  if (bFinished) CheckFinishedContainer();
}

CAcquisitionFollower::~CAcquisitionFollower() = default;

size_t CAcquisitionFollower::Poll(CClock::time_point now) {
  if (IsFinished()) return 0;
  const size_t nBefore = m_analysis.Count();
  ReadNewSpectra();
  // A count that grew says the acquisition runs; only one that did not is worth reading the
  // record for (which costs a reading of the container's sessions). When the record says
  // finished, a count taken after reading it holds every spectrum the acquisition wrote.
  if (m_analysis.Count() == nBefore && ReadFinished()) {
    ReadNewSpectra();
    CheckFinishedContainer();
  }
  if (m_analysis.Count() > nBefore) m_lastGrowth = now;
  return m_analysis.Count() - nBefore;
}

void CAcquisitionFollower::ReadNewSpectra() {
  const int32_t nCount = m_pReader->Refresh();
  for (auto i = static_cast<int32_t>(m_analysis.Count()); i < nCount; ++i)
    REPORT::AppendSpectrum(*m_pReader, i, m_options, m_analysis, m_scratch);
}

void CAcquisitionFollower::CheckFinishedContainer() {
  // The acquisition has ended and nothing more is read through the reader: let go of it, and of
  // the container it holds, before the check reads the file afresh, so that the sessions of a
  // long acquisition are not held twice at once.
  m_pReader.reset();
  const PELIDOR::SContainerReport report = PELIDOR::CheckContainer(m_strPath, false);
  m_eState = report.IsClean() ? EContainerState::Intact : EContainerState::Damaged;
  m_strIntegrity = IntegrityText(report);
}

bool CAcquisitionFollower::ReadFinished() const {
  try {
    return PELIDOR::ReadAcquisitionState(m_strPath) == PELIDOR::EAcquisitionState::Finished;
  } catch (const std::exception&) {
    // Read again at the next poll; what the count says meanwhile holds.
    return false;
  }
}

SHealth CAcquisitionFollower::Health(CClock::time_point now) const {
  SHealth health;
  health.eState = m_eState;
  health.strIntegrity = IsFinished() ? m_strIntegrity : "the acquisition is still writing the analysis";
  health.nSpectra = m_analysis.Count();
  health.dSpectraPerMinute = SpectraPerMinute(m_analysis);
  if (!IsFinished()) health.secondsSinceLast = std::chrono::duration<double>(now - m_lastGrowth).count();
  health.vecAlerts = FindAlerts(m_analysis, health.secondsSinceLast, m_alerts);
  return health;
}

}  // namespace ZENIT::WATCH
