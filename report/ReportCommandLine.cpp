/*
 * Turns the arguments after "report" into a request, then turns the request into the pages to
 * write. ParseReportArguments collects the inputs, the one output and the profiles flag, and
 * throws CReportUsageError for anything it cannot take. PlanReports reads the output path to
 * decide between one page for every analysis and a folder with one page each, named through
 * PageName. It creates that folder only once every name has been checked.
 */
#include "report/ReportCommandLine.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>

#include "platform/FileSystem.h"
#include "export/ConvertCommandLine.h"

namespace ZENIT::REPORT {

namespace {

// Removed without regard to letter case from the end of an analysis directory's name before
// ".html" is added.
constexpr std::string_view ANALYSIS_SUFFIX = ".d";
constexpr std::string_view PAGE_EXTENSION = ".html";

// Goes through unsigned char so that bytes above 0x7F reach std::tolower as non-negative values;
// only ASCII letters change.
std::string Lower(std::string str) {
  std::transform(str.begin(), str.end(), str.begin(), [](unsigned char c) { return std::tolower(c); });
  return str;
}

// A trailing separator makes the output a folder even when nothing exists there yet; an empty path
// gives false.
bool EndsWithSeparator(const std::string& strPath) {
  return !strPath.empty() && PLATFORM::IsPathSeparator(strPath.back());
}

// Example: "Run 7.D" becomes "Run 7.html". A name that is only ".d" keeps it and becomes
// ".d.html", because the suffix is removed only when something comes before it. An empty directory
// name throws.
std::string PageName(const std::string& strInput) {
  std::string strName = EXPORT::AnalysisDirectoryName(strInput);
  if (strName.empty())
    throw CReportUsageError("no page name can be made from '" + strInput + "'; write its report on its own with -o FILE");
  if (strName.size() > ANALYSIS_SUFFIX.size() && Lower(strName).ends_with(ANALYSIS_SUFFIX))
    strName.resize(strName.size() - ANALYSIS_SUFFIX.size());
  return strName + std::string(PAGE_EXTENSION);
}

}  // namespace

extern const char* const REPORT_SUMMARY = "write an interactive HTML page of analyses";
extern const char* const REPORT_HELP =
    "Usage: pelidor report <analysis directory>... -o <page.html | folder/> [--profiles]\n"
    "\n"
    "Writes one HTML file that shows an analysis: its descriptive fields, spectrum counts per\n"
    "MS level, retention time range and container integrity (as 'pelidor verify' finds it); the\n"
    "TIC and base peak chromatograms of each MS level (drag to zoom, wheel to zoom, Shift+drag to\n"
    "pan, double-click to reset); the spectrum behind a clicked point (arrow keys step through the\n"
    "spectra); extracted ion chromatograms of typed or clicked m/z values within a tolerance\n"
    "in ppm or Da, drawn under the chromatogram from the line spectra the page holds; and the\n"
    "map of MS/MS precursors against retention time. The file is complete in\n"
    "itself: it opens offline in any current browser and makes no network request.\n"
    "\n"
    "Several analyses make one page with a selector, or one page each when the output is a\n"
    "folder (ends with a separator or exists as a directory): <folder>/<name without .d>.html.\n"
    "\n"
    "Options:\n"
    "  -o, --output PATH   the page, or the folder of pages\n"
    "  --profiles          include the profile spectra (reduced for display to their turning\n"
    "                      points, every local maximum kept); pages get much larger\n"
    "  -h, --help          show this text\n"
    "\n"
    "Exit status: 0 written; 1 a failure while reading or writing; 2 an analysis cannot be opened.\n";

// An argument is an input when it does not start with '-', when it is a lone "-", or when it comes
// after "--" (even "-o"). Example: {"a.d", "-o", "out/", "--profiles"} gives inputs {"a.d"},
// output "out/" and profiles on.
SReportRequest ParseReportArguments(const std::vector<std::string>& vecArgs) {
  SReportRequest request;
  bool bOptionsEnded = false, bHaveOutput = false;
  for (size_t i = 0; i < vecArgs.size(); ++i) {
    const std::string& strArg = vecArgs[i];
    if (bOptionsEnded || strArg.size() < 2 || strArg[0] != '-') {
      request.vecInputs.push_back(strArg);
      continue;
    }
    if (strArg == "--") {
      bOptionsEnded = true;
    } else if (strArg == "-o" || strArg == "--output" || strArg.starts_with("--output=")) {
      if (bHaveOutput) throw CReportUsageError("-o is given twice");
      if (strArg.starts_with("--output=")) {
        // 9 is the length of "--output=".
        request.strOutput = strArg.substr(9);
      } else {
        // A trailing "-o" has no value to take.
        if (i + 1 >= vecArgs.size()) throw CReportUsageError(strArg + " needs a value");
        // The next argument is taken as the value whatever it looks like, so in "-o --profiles"
        // the output is "--profiles".
        request.strOutput = vecArgs[++i];
      }
      bHaveOutput = true;
    } else if (strArg == "--profiles") {
      request.bProfiles = true;
    } else {
      throw CReportUsageError("unknown option " + strArg);
    }
  }
  if (request.vecInputs.empty()) throw CReportUsageError("missing analysis directory");
  // The emptiness test also rejects "--output=" with nothing after it.
  if (!bHaveOutput || request.strOutput.empty()) throw CReportUsageError("missing -o OUTPUT");
  return request;
}

std::vector<SReportJob> PlanReports(const SReportRequest& request) {
  const std::string& strOutput = request.strOutput;
  const auto info = PLATFORM::GetFileInfo(strOutput);
  // A path that neither ends in a separator nor exists as a directory is written as one page file.
  const bool bFolder = EndsWithSeparator(strOutput) || (info && info->bIsDirectory);
  // One job that shows every input on a single page.
  if (!bFolder) return {{request.vecInputs, strOutput}};

  std::vector<SReportJob> vecJobs;
  // Names are compared without letter case, as file systems of some hosts do.
  std::map<std::string, const std::string*> mapTaken;
  const std::string strSeparator(1, static_cast<char>(std::filesystem::path::preferred_separator));
  for (const std::string& strInput : request.vecInputs) {
    const std::string strName = PageName(strInput);
    // The key is the lowered name, so "A.d" and "a.d" clash. The value points into
    // request.vecInputs, which outlives the map, and lets the error name the first input.
    const auto [it, bNew] = mapTaken.emplace(Lower(strName), &strInput);
    if (!bNew) throw CReportUsageError("'" + *it->second + "' and '" + strInput + "' would both be written to " + strName);
    // Adds the separator only when the output lacks one: "out/" + "a.html", but "out" + "/" +
    // "a.html".
    vecJobs.push_back({{strInput}, EndsWithSeparator(strOutput) ? strOutput + strName : strOutput + strSeparator + strName});
  }
  // Runs after the loop, so a name clash throws before any directory is created.
  PLATFORM::CreateDirectories(strOutput);
  return vecJobs;
}

}  // namespace ZENIT::REPORT
