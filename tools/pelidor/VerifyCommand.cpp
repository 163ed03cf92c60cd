// pelidor verify: every checksum of an analysis file, and whether the analysis still reads.

#include <string>
#include <vector>

#include "access/AnalysisDirectory.h"
#include "inspect/AnalysisVerification.h"
#include "tools/pelidor/VerifyCommand.h"
#include "tools/pelidor/Command.h"
#include "tools/pelidor/CommandLine.h"
#include "tools/pelidor/OutputText.h"
#include "tools/pelidor/PelidorConstants.h"

namespace ZENIT::PELIDOR {

using CORVANEACCESS::DescribeRefusal;

namespace {

const char* const VERIFY_NAME = "verify";

// The whole check runs first, and then WriteVerification prints it; the same printer serves
// readers that run the check in steps.
int RunVerify(const std::vector<std::string>& vecArgs, std::ostream& out, std::ostream& err) {
  const SArguments arguments = ParseArguments(vecArgs, {}, {"analysis directory"});
  const std::string& strPath = arguments.vecOperands.front();
  return WriteVerification(strPath, VerifyAnalysis(strPath), out, err);
}

}  // namespace

// Three outcomes. A container that does not open goes to standard error with exit 2. One that
// opens but whose analysis does not is reported on standard output, also with exit 2. Otherwise
// the verdict gives 0 (clean) or 1.
int WriteVerification(const std::string& strPath, const SVerification& verification, std::ostream& out,
                      std::ostream& err) {
  const SContainerReport& report = verification.report;
  if (!report.bOpened) {
    err << ErrorLine(VERIFY_NAME, "cannot open " + TextFromPath(report.strFile) + ": " +
                                      TextFromPath(report.strOpenError))
        << '\n';
    // DescribeRefusal may add a reason; an empty one adds no line.
    if (const std::string strReason = DescribeRefusal(strPath); !strReason.empty())
      err << ErrorLine(VERIFY_NAME, TextFromPath(strReason)) << '\n';
    return EXIT_CANNOT_OPEN;
  }
  out << "File:     " << TextFromPath(report.strFile) << '\n'
      << "Checked:  " << report.nSessions << (report.nSessions == 1 ? " session, " : " sessions, ") << report.nBlocks
      << " blocks\n";
  // Damage lines come before the analysis verdict, so they are printed even when the analysis then
  // cannot be opened.
  for (const std::string& strDamage : report.vecDamage) out << "Damaged:  " << TextFromPath(strDamage) << '\n';

  if (!verification.bAnalysisOpens) {
    out << "Analysis: cannot be opened: " << TextFromPath(verification.strAnalysisError) << '\n';
    const std::string strReason = DescribeRefusal(strPath);
    // The reason is indented to line up with the values after "Analysis:".
    if (!strReason.empty()) out << "          " << TextFromPath(strReason) << '\n';
    out << "Result:   cannot be opened\n";
    return EXIT_CANNOT_OPEN;
  }
  out << "Analysis: opens, " << verification.nSpectra << " spectra\n";
  // Any verdict other than Clean counts as damaged but readable here.
  const bool bClean = verification.eVerdict == EVerdict::Clean;
  out << "Result:   " << (bClean ? "clean" : "damaged but readable") << '\n';
  return bClean ? EXIT_OK : EXIT_FAILED;
}

// The command is registered with its name, summary, help text and runner.
extern const SCommand VERIFY_COMMAND = {
    VERIFY_NAME, "check every checksum of an analysis file",
    "Usage: pelidor verify <analysis directory>\n"
    "\n"
    "Checks the analysis file with the container's own reading: its header, that its sessions\n"
    "follow each other to the end of the file, every session's directory and checksum, every\n"
    "block's checksum (reading the whole file), that every compressed block inflates to no more\n"
    "than a block may hold, and the file checksum; then opens the analysis. Lists each damaged\n"
    "part on a line of its own.\n"
    "\n"
    "Options:\n"
    "  -h, --help   show this text\n"
    "\n"
    "Exit status: 0 clean; 1 damaged but the analysis can be read; 2 it cannot be opened.\n",
    &RunVerify};

}  // namespace ZENIT::PELIDOR
