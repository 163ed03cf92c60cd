#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace ZENIT::REPORT {

// A report command line that cannot be understood or carried out as asked; what() says why.
class CReportUsageError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

struct SReportRequest {
  std::vector<std::string> vecInputs;
  std::string strOutput;
  bool bProfiles = false;
};

// One page to write: the analyses it shows (a selector offers them when there are several).
struct SReportJob {
  std::vector<std::string> vecInputs;
  std::string strOutput;
};

extern const char* const REPORT_SUMMARY;
extern const char* const REPORT_HELP;

// Reads the arguments after "report". Throws CReportUsageError.
SReportRequest ParseReportArguments(const std::vector<std::string>& vecArgs);

// The pages to write. An output that ends in a separator or names an existing directory is a
// folder that gets one page per analysis, named after the analysis directory as the file system
// names it (never after anything stored inside it) without ".d", with ".html"; the folder is
// made when missing. Any other output is one page showing every analysis. Throws
// CReportUsageError when two analyses would get the same page.
std::vector<SReportJob> PlanReports(const SReportRequest& request);

}  // namespace ZENIT::REPORT
