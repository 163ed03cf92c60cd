#include <iostream>

#include "export/ConvertCommand.h"
#include "export/ConvertCommandLine.h"
#include "tools/pelidor/Command.h"
#include "tools/pelidor/PelidorConstants.h"

namespace ZENIT::PELIDOR {

namespace {

int RunConvertCommand(const std::vector<std::string>& vecArgs, std::ostream& out, std::ostream& err) {
  // A progress bar only where someone watches it: the tool's own standard error, on a terminal.
  const bool bProgressBar = &err == &std::cerr && EXPORT::IsTerminal(stderr);
  try {
    switch (EXPORT::RunConvert(vecArgs, out, err, bProgressBar)) {
      case EXPORT::EConvertStatus::Ok: return EXIT_OK;
      case EXPORT::EConvertStatus::CannotOpen: return EXIT_CANNOT_OPEN;
      // The writer has said what it refused, in the words of a usage error.
      case EXPORT::EConvertStatus::RefusedByWriter: return EXIT_USAGE;
      case EXPORT::EConvertStatus::WriterUnavailable: return EXIT_CANNOT_OPEN;
      case EXPORT::EConvertStatus::Failed: break;
    }
    return EXIT_FAILED;
  } catch (const EXPORT::CConvertUsageError& e) {
    throw CUsageError(e.what());
  }
}

}  // namespace

const SCommand CONVERT_COMMAND = {"convert", EXPORT::CONVERT_SUMMARY, EXPORT::CONVERT_HELP, RunConvertCommand};

}  // namespace ZENIT::PELIDOR
