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
                                           const SAlertSettings& alerts)
    : m_strPath(strPath), m_pReader(std::make_unique<EXPORT::CAnalysisReader>(strPath)), m_alerts(alerts),
      m_lastGrowth(CClock::now()) {
  m_analysis.header = header;
  Poll(m_lastGrowth);
}

CAcquisitionFollower::~CAcquisitionFollower() = default;

size_t CAcquisitionFollower::Poll(CClock::time_point now) {
  if (IsFinished()) return 0;
  // The state is read before counting: when it already says finished, the count taken after it
  // holds every spectrum the acquisition wrote.
  bool bFinished = false;
  try {
    bFinished = PELIDOR::ReadAcquisitionState(m_strPath) == PELIDOR::EAcquisitionState::Finished;
  } catch (const std::exception&) {
    // A record caught mid-rewrite reads again at the next poll; the count below still holds.
  }
  const int32_t nCount = m_pReader->Refresh();
  const size_t nBefore = m_analysis.Count();
  for (auto i = static_cast<int32_t>(nBefore); i < nCount; ++i)
    REPORT::AppendSpectrum(*m_pReader, i, REPORT::SReportOptions{}, m_analysis, m_scratch);
  if (m_analysis.Count() > nBefore) m_lastGrowth = now;
  if (bFinished) {
    const PELIDOR::SContainerReport report = PELIDOR::CheckContainer(m_strPath, false);
    m_eState = report.IsClean() ? EContainerState::Intact : EContainerState::Damaged;
    m_strIntegrity = IntegrityText(report);
  }
  return m_analysis.Count() - nBefore;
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
