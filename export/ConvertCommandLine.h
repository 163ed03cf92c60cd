#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "export/AnalysisConverter.h"
#include "export/ConversionBatch.h"

namespace ZENIT::EXPORT {

// A convert command line that cannot be understood or cannot be carried out as asked (two
// inputs that would land in one output file); what() says why.
class CConvertUsageError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

struct SConvertRequest {
  std::vector<std::string> vecInputs;
  std::string strOutput;
  SConvertOptions options;  // nThreads 0 unless given: the cores, shared among the files at once
  // --format as given; options.eFormat is the format chosen, from it or from the output's name.
  std::optional<EFormat> optFormat;
  int nJobs = 1;
};

// The last component of an analysis path as the file system names it, the name output files
// are made from ("." and ".." resolved against the working directory); empty for a path that
// names no such folder (a root, a drive).
std::string AnalysisDirectoryName(const std::string& strPath);

// Reads the arguments after "convert". The format follows the output's extension (.mzML, .mgf,
// each with .gz, .parquet; letter case aside) unless --format is given, and a name that states
// another format, or none without --format, is refused; a folder output takes --format, mzML by
// default. Throws CConvertUsageError.
SConvertRequest ParseConvertArguments(const std::vector<std::string>& vecArgs);

// The output file of each input. The output names a file for a single input, and a folder when
// it ends in a separator, names an existing directory, or there are several inputs; the folder
// is created if needed. A file in a folder is named after the input directory as the file system
// names it (never after anything stored inside the analysis, so no analysis can steer where a
// file goes), without a ".d" suffix, with the format's extension. The folder a single output
// file goes into is made too. Throws CConvertUsageError when
// two inputs would get the same file, std::runtime_error when the folder cannot be made.
std::vector<SConversionJob> PlanConversions(const SConvertRequest& request);

}  // namespace ZENIT::EXPORT
