// pelidor-convert: the convert command on its own, for scripts and benchmarks that need no other
// command of the tool. Same arguments, output and exit statuses as "pelidor convert".

#include <iostream>
#include <string>
#include <vector>

#include "export/ConvertCommand.h"
#include "export/ConvertCommandLine.h"

int main(int argc, char** argv) {
  using namespace ZENIT::EXPORT;
  const std::vector<std::string> vecArgs(argv + 1, argv + argc);
  for (const std::string& strArg : vecArgs) {
    if (strArg == "--") break;
    if (strArg == "--help" || strArg == "-h") {
      std::cout << CONVERT_HELP;
      return 0;
    }
  }
  try {
    switch (RunConvert(vecArgs, std::cout, std::cerr, IsTerminal(stderr))) {
      case EConvertStatus::Ok: return 0;
      case EConvertStatus::CannotOpen: return 2;
      case EConvertStatus::Failed: return 1;
      case EConvertStatus::RefusedByWriter: return 64;
      case EConvertStatus::WriterUnavailable: return 2;
    }
  } catch (const CConvertUsageError& e) {
    std::cerr << "pelidor convert: " << e.what() << " (see 'pelidor-convert --help')\n";
    return 64;
  } catch (const std::exception& e) {
    std::cerr << "pelidor convert: " << e.what() << '\n';
  }
  return 1;
}
