/*
 * Lists the tool's commands and dispatches to them. RunPelidor first checks the first argument for
 * help or the version. Otherwise it finds the command of that name in Commands(), answers that
 * command's --help itself, or runs it. Each exception the command throws becomes error lines on
 * err and an exit status: usage, cannot open, or failed. The overview lists the same table in the
 * same order.
 */
#include <array>
#include <exception>

#include "access/RIXOExceptions.h"
#include "tools/pelidor/Command.h"
#include "tools/pelidor/CommandLine.h"
#include "tools/pelidor/OpenAnalysis.h"
#include "tools/pelidor/OutputText.h"
#include "tools/pelidor/PelidorConstants.h"
#include "version/Version.h"

namespace ZENIT::PELIDOR {

namespace {

void WriteOverview(std::ostream& out) {
  out << "Usage: " << PROGRAM_NAME << " <command> [options] <arguments>\n\n"
      << "Reads ion trap mass spectrometry analyses: directories holding an analysis.zel file.\n\n"
      << "Commands:\n";
  for (const SCommand& command : Commands()) {
    std::string strName = command.pszName;
    // Padding to 14 columns lines the summaries up; resize also cuts a longer name to 14
    // characters, leaving it touching its summary.
    strName.resize(14, ' ');
    out << "  " << strName << command.pszSummary << '\n';
  }
  out << "\n'" << PROGRAM_NAME << " <command> --help' describes a command; '" << PROGRAM_NAME << " "
      << OPTION_VERSION << "' prints the version.\n"
      << "Exit status 64 for a command line that cannot be understood.\n";
}

}  // namespace

std::span<const SCommand> Commands() {
  static const std::array s_commands = {INFO_COMMAND,    DUMP_COMMAND,    VERIFY_COMMAND,       SPECTRUM_COMMAND,
                                       SPECTRA_COMMAND, XIC_COMMAND,     CHROMATOGRAM_COMMAND, CONVERT_COMMAND,
                                       REPORT_COMMAND};
  return s_commands;
}

int RunPelidor(const std::vector<std::string>& vecArgs, std::ostream& out, std::ostream& err) {
  if (vecArgs.empty()) {
    // No arguments at all is a usage error, so the overview goes to err rather than out.
    WriteOverview(err);
    return EXIT_USAGE;
  }
  const std::string& strName = vecArgs.front();
  // Only the first argument is checked here: "pelidor --help info" prints the overview, while
  // "pelidor info --help" reaches the command's own help below.
  if (AsksForHelp({strName})) {
    WriteOverview(out);
    return EXIT_OK;
  }
  if (strName == OPTION_VERSION) {
    out << VERSION::VersionLine(PROGRAM_NAME) << '\n';
    return EXIT_OK;
  }
  for (const SCommand& command : Commands()) {
    if (strName != command.pszName) continue;
    const std::vector<std::string> vecCommandArgs(vecArgs.begin() + 1, vecArgs.end());
    // Help is answered before fnRun, so a command's parser never sees --help or -h before "--".
    if (AsksForHelp(vecCommandArgs)) {
      out << command.pszHelp;
      return EXIT_OK;
    }
    // Handlers are tried in order, so the specific ones come first; CUsageError is a
    // std::runtime_error and would otherwise fall into the last handler.
    try {
      return command.fnRun(vecCommandArgs, out, err);
    } catch (const CUsageError& e) {
      err << ErrorLine(command.pszName, e.what()) << " (see '" << PROGRAM_NAME << " " << command.pszName
          << " --help')\n";
      return EXIT_USAGE;
    } catch (const CAnalysisOpenError& e) {
      err << ErrorLine(command.pszName, TextFromPath(e.what())) << '\n';
      if (!e.GetReason().empty()) err << ErrorLine(command.pszName, TextFromPath(e.GetReason())) << '\n';
      return EXIT_CANNOT_OPEN;
    } catch (const CORVANEACCESS::RIXOBaseException& e) {
      // Flushing out first keeps the output written before the failure ahead of the error line
      // when both streams go to the same place.
      out.flush();
      err << ErrorLine(command.pszName, TextFromPath(e.GetErrorMessage())) << '\n';
      return EXIT_FAILED;
    } catch (const std::exception& e) {
      out.flush();
      err << ErrorLine(command.pszName, TextFromPath(e.what())) << '\n';
      return EXIT_FAILED;
    }
  }
  // Reached only when no entry's name matched the first argument.
  err << PROGRAM_NAME << ": unknown command '" << strName << "' (see '" << PROGRAM_NAME << " --help')\n";
  return EXIT_USAGE;
}

}  // namespace ZENIT::PELIDOR
