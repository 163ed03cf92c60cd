// pelidor report: a self-contained HTML page that shows analyses.

#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "access/RIXOExceptions.h"
#include "export/AnalysisReader.h"
#include "export/ConvertCommand.h"
#include "export/OutputFile.h"
#include "export/ProgressBar.h"
#include "tools/pelidor/AnalysisHeader.h"
#include "tools/pelidor/Command.h"
#include "tools/pelidor/CommandLine.h"
#include "inspect/ContainerCheck.h"
#include "tools/pelidor/NumberText.h"
#include "tools/pelidor/OpenAnalysis.h"
#include "tools/pelidor/OutputText.h"
#include "tools/pelidor/PelidorConstants.h"
#include "report/ReportCommandLine.h"
#include "report/ReportData.h"
#include "report/ReportPage.h"

namespace ZENIT::PELIDOR {

namespace {

using namespace CORVANEACCESS;

const char* const REPORT_NAME = "report";

// The header as 'pelidor info' shows the fields and 'pelidor verify' judges the container
// (every block read).
REPORT::SReportHeader ReadHeader(const std::string& strPath) {
  // Integrity is judged by a separate full container check, so each input is read for it before
  // GatherAnalysis is given the input.
  REPORT::SReportHeader header = ReadHeaderFields(strPath);
  const SContainerReport check = CheckContainer(strPath, true);
  header.bIntact = check.IsClean();
  // Shared by the clean and damaged texts, as in "1 session, 40 blocks" or "3 sessions, 40
  // blocks".
  const std::string strSize = std::to_string(check.nSessions) + (check.nSessions == 1 ? " session, " : " sessions, ") +
                              std::to_string(check.nBlocks) + " blocks";
  // When the container did not open, the text gives the open error and no counts.
  if (!check.bOpened) {
    header.strIntegrity = "cannot be checked: " + TextFromPath(check.strOpenError);
  } else if (check.IsClean()) {
    header.strIntegrity = "clean: every checksum good (" + strSize + ")";
  } else {
    header.strIntegrity = "damaged but readable (" + strSize + "):";
    // Appended piece by piece: g++ 12 at -O3 warns falsely (-Wrestrict) about " " + std::string.
    for (const std::string& strDamage : check.vecDamage) {
      header.strIntegrity += ' ';
      header.strIntegrity += TextFromPath(strDamage);
      header.strIntegrity += ';';
    }
    // Drops the ';' after the last damage, so damages a and b read "damaged but readable (...): a;
    // b".
    header.strIntegrity.pop_back();
  }
  return header;
}

int RunReport(const std::vector<std::string>& vecArgs, std::ostream& out, std::ostream& err) {
  std::vector<REPORT::SReportJob> vecJobs;
  REPORT::SReportOptions options;
  try {
    // Options and jobs are planned before any input is read; a report usage error becomes the
    // tool's usage error (exit 64).
    const REPORT::SReportRequest request = REPORT::ParseReportArguments(vecArgs);
    options.bProfiles = request.bProfiles;
    vecJobs = REPORT::PlanReports(request);
  } catch (const REPORT::CReportUsageError& e) {
    throw CUsageError(e.what());
  }

  // A progress bar only where someone watches it: the tool's own standard error, on a terminal.
  const bool bProgressBar = &err == &std::cerr && EXPORT::IsTerminal(stderr);
  int nStatus = EXIT_OK;
  // Jobs run one after another, and a failing job does not stop the later ones. A cannot-open
  // failure sets 2 only while the status is still 0, and any other failure sets 1, so 1 wins: a
  // cannot-open job followed by a read error gives 1.
  for (const REPORT::SReportJob& job : vecJobs) {
    std::unique_ptr<EXPORT::CProgressBar> pProgress;
    if (bProgressBar) pProgress = std::make_unique<EXPORT::CProgressBar>(err, static_cast<int64_t>(job.vecInputs.size()));
    try {
      std::vector<REPORT::SReportAnalysis> vecAnalyses;
      for (const std::string& strInput : job.vecInputs) {
        REPORT::SReportHeader header = ReadHeader(strInput);
        vecAnalyses.push_back(REPORT::GatherAnalysis(strInput, header, options, pProgress.get()));
      }
      // The page is written only after every input of the job has been gathered, and Commit is
      // reached only once writing has finished; an exception from either step skips it.
      EXPORT::COutputFile file(job.strOutput, false);
      REPORT::WriteReportPage(vecAnalyses, [&](std::string_view sv) { file.Write(sv); });
      file.Commit();
      if (pProgress) pProgress->Close();
      // One line per written report on standard output, naming the output.
      out << TextFromPath(job.strOutput) << '\n';
    } catch (const CAnalysisOpenError& e) {
      if (pProgress) pProgress->Close();
      err << ErrorLine(REPORT_NAME, TextFromPath(e.what())) << '\n';
      if (nStatus == EXIT_OK) nStatus = EXIT_CANNOT_OPEN;
    } catch (const EXPORT::CCannotOpenError& e) {
      if (pProgress) pProgress->Close();
      err << ErrorLine(REPORT_NAME, TextFromPath(e.what())) << '\n';
      if (nStatus == EXIT_OK) nStatus = EXIT_CANNOT_OPEN;
    } catch (const std::exception& e) {
      if (pProgress) pProgress->Close();
      err << ErrorLine(REPORT_NAME, TextFromPath(e.what())) << '\n';
      nStatus = EXIT_FAILED;
    }
  }
  return nStatus;
}

}  // namespace

extern const SCommand REPORT_COMMAND = {REPORT_NAME, REPORT::REPORT_SUMMARY, REPORT::REPORT_HELP, &RunReport};

}  // namespace ZENIT::PELIDOR
