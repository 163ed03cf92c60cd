#pragma once

#include <ostream>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace ZENIT::PELIDOR {

// One command of the tool: its name on the command line, a line for the overview, its --help
// text, and the function that runs it with the arguments after its name. A command writes its
// result to out and its errors to err, one line each, and returns the exit status.
struct SCommand {
  const char* pszName;
  const char* pszSummary;
  const char* pszHelp;
  int (*fnRun)(const std::vector<std::string>& vecArgs, std::ostream& out, std::ostream& err);
};

// A command line that cannot be understood; what() says why.
class CUsageError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// The commands, in the order the overview lists them. A new command is one more entry.
std::span<const SCommand> Commands();

// Runs the command the arguments (after the program name) name, or prints the overview.
// Returns the exit status.
int RunPelidor(const std::vector<std::string>& vecArgs, std::ostream& out, std::ostream& err);

// The commands' entries, each defined beside its command.
extern const SCommand INFO_COMMAND;
extern const SCommand DUMP_COMMAND;
extern const SCommand VERIFY_COMMAND;
extern const SCommand SPECTRUM_COMMAND;
extern const SCommand CONVERT_COMMAND;
extern const SCommand REPORT_COMMAND;
extern const SCommand XIC_COMMAND;
extern const SCommand CHROMATOGRAM_COMMAND;
extern const SCommand SPECTRA_COMMAND;

}  // namespace ZENIT::PELIDOR
