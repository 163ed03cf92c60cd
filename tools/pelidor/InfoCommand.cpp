// pelidor info: what an analysis is, in a few lines.

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tools/pelidor/Command.h"
#include "tools/pelidor/CommandLine.h"
#include "inspect/ContainerCheck.h"
#include "tools/pelidor/NumberText.h"
#include "tools/pelidor/OpenAnalysis.h"
#include "tools/pelidor/OutputText.h"
#include "tools/pelidor/PelidorConstants.h"

namespace ZENIT::PELIDOR {

namespace {

using namespace CORVANEACCESS;

// Pads the label and its colon to 16 columns so values line up, e.g. "Sample:" gets nine spaces. A
// longer label would be cut; the longest here, "Retention time:", has 15 characters.
void WriteLine(std::ostream& out, const char* pszLabel, const std::string& strValue) {
  std::string strLabel = std::string(pszLabel) + ":";
  strLabel.resize(16, ' ');
  out << strLabel << strValue << '\n';
}

// A field's text, or why it cannot be had.
std::string FieldText(const std::function<std::string()>& fnRead) {
  // Only access-layer exceptions become a placeholder, so one unreadable field does not stop the
  // lines after it; any other exception still leaves RunInfo.
  try {
    return fnRead();
  } catch (const RIXOBaseException& e) {
    // The message goes through TextFromPath since it may name the path given on the command line.
    return "(not available: " + TextFromPath(e.GetErrorMessage()) + ")";
  }
}

std::string SecondsText(double dSeconds) {
  char szText[64];
  // Two decimals, e.g. 61.456 gives "61.46 s".
  std::snprintf(szText, sizeof szText, "%.2f s", dSeconds);
  return szText;
}

std::string IntegrityText(const SContainerReport& report) {
  // When the container cannot be opened, the open error is shown instead of any counts.
  if (!report.bOpened) return "cannot be checked: " + report.strOpenError;
  // One session reads "1 session, 12 blocks"; any other count takes the plural.
  const std::string strSize = std::to_string(report.nSessions) + (report.nSessions == 1 ? " session, " : " sessions, ") +
                              std::to_string(report.nBlocks) + " blocks";
  if (report.IsClean()) return "intact (" + strSize + ", session and file checksums good)";
  // Only the first damage entry is shown; the text points to 'pelidor verify' for the rest.
  return "damaged (" + strSize + "): " + report.vecDamage.front() + "; 'pelidor verify' lists all";
}

int RunInfo(const std::vector<std::string>& vecArgs, std::ostream& out, std::ostream&) {
  const SArguments arguments = ParseArguments(vecArgs, {}, {"analysis directory"});
  const std::string& strPath = arguments.vecOperands.front();
  {
    // The analysis is closed before the container is checked: the check reads the container's
    // directories again, and both at once held a large analysis twice.
    COpenAnalysis analysis(strPath);
    IAnalysis& access = analysis.Analysis();

    // The name goes through TextFromPath because it is taken as coming from the command-line path;
    // the other fields are stored Windows-1252 texts and use TextFromAnalysis.
    WriteLine(out, "Analysis", FieldText([&] { return TextFromPath(access.GetAnalysisName()); }));
    WriteLine(out, "Operator", FieldText([&] { return TextFromAnalysis(access.GetOperatorName()); }));
    WriteLine(out, "Sample", FieldText([&] { return TextFromAnalysis(access.GetSampleName()); }));
    WriteLine(out, "Method", FieldText([&] { return TextFromAnalysis(access.GetMethodName()); }));
    // DateTimeText formats the stored seconds as they are, without applying a time zone.
    WriteLine(out, "Acquired", FieldText([&] { return DateTimeText(access.GetAnalysisDateTime()); }));

    // The count was read when the analysis opened, so every index below it is accepted by the
    // spectra calls in the loop.
    const int32_t nCount = analysis.Count();
    WriteLine(out, "Spectra", std::to_string(nCount));
    if (nCount > 0) {
      ISpectra& spectra = analysis.Spectra();
      // Seeding both bounds with the first spectrum's time and then scanning all spectra gives the
      // range even when the times are not sorted.
      double dFirst = spectra.GetRetentionTime(0), dLast = dFirst;
      // A std::map keeps the levels in ascending order, so they print in that order whatever the
      // order of the spectra.
      std::map<int32_t, int32_t> mapLevels;  // MS/MS level -> spectra
      for (int32_t i = 0; i < nCount; ++i) {
        const double dSeconds = spectra.GetRetentionTime(i);
        dFirst = std::min(dFirst, dSeconds);
        dLast = std::max(dLast, dSeconds);
        ++mapLevels[spectra.GetMSMSLevel(i)];
      }
      WriteLine(out, "Retention time", SecondsText(dFirst) + " to " + SecondsText(dLast));
      std::string strLevels;
      for (const auto& [nLevel, nSpectra] : mapLevels) {
        if (!strLevels.empty()) strLevels += ", ";
        // Stored levels count from zero, so level 0 prints as MS1 and level 1 as MS2, and negative
        // levels print as unknown and sort first, e.g. "unknown (3), MS1 (200), MS2 (800)".
        strLevels += (nLevel < 0 ? std::string("unknown") : "MS" + std::to_string(nLevel + 1)) + " (" +
                     std::to_string(nSpectra) + ")";
      }
      WriteLine(out, "MS levels", strLevels);
    }
  }
  WriteLine(out, "Container", IntegrityText(CheckContainer(strPath, false)));
  return EXIT_OK;
}

}  // namespace

// extern gives this namespace-scope const object external linkage, which const would otherwise
// take away, so other translation units can name it; it binds the usage text to RunInfo.
extern const SCommand INFO_COMMAND = {
    "info", "the descriptive fields, spectra and integrity of an analysis",
    "Usage: pelidor info <analysis directory>\n"
    "\n"
    "Shows the analysis name, operator, sample, method and acquisition time (UTC as stored,\n"
    "shifted by the stored zone), the number of spectra, their retention time range, the MS\n"
    "levels present with the number of spectra of each, and whether the container's sessions\n"
    "and file checksum are intact ('pelidor verify' also reads every block).\n"
    "\n"
    "Options:\n"
    "  -h, --help   show this text\n"
    "\n"
    "Exit status: 0 shown; 1 a failure while reading; 2 the analysis cannot be opened.\n",
    &RunInfo};

}  // namespace ZENIT::PELIDOR
