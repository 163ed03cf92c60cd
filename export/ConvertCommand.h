#pragma once

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

namespace ZENIT::EXPORT {

enum class EConvertStatus {
  Ok,          // every analysis converted
  Failed,      // some conversion failed
  CannotOpen,  // some analysis could not be opened, and nothing else failed
  // Parquet only, where the Python package's writer does the work:
  RefusedByWriter,    // the writer refused the command line and said why
  WriterUnavailable,  // no Python, or none with the package
};

// The command's line in the tool's overview and its --help text.
extern const char* const CONVERT_SUMMARY;
extern const char* const CONVERT_HELP;

// Runs "convert" with the arguments after its name: one line per converted file to out, a line
// per failure or warning to err (prefixed "pelidor convert: "), and the progress bar on err
// when asked for. Throws CConvertUsageError for a command line that cannot be carried out.
// Parquet is written by the Python package's writer, whose lines go to this process' own
// standard output and error whatever out and err are.
EConvertStatus RunConvert(const std::vector<std::string>& vecArgs, std::ostream& out, std::ostream& err,
                          bool bProgressBar);

// Whether a standard stream is a terminal, where a progress bar helps; in a file or a pipe it
// would only be noise.
bool IsTerminal(std::FILE* pStream);

}  // namespace ZENIT::EXPORT
