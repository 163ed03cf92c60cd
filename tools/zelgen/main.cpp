// zelgen: writes synthetic analyses for tests, demos and readers under development.

#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "tools/zelgen/ZelGenCommandLine.h"
#include "tools/zelgen/ZelGenRun.h"
#include "version/Version.h"

int main(int argc, char** argv) {
  using namespace ZENIT::ZELGEN;
  // Declared outside the try so that the parsed options stay in scope for the help, version and
  // run steps below.
  SZelGenOptions options;
  try {
    // argv[0], the program name, is left out of the parsed arguments; a usage error exits with 2,
    // apart from a run failure's 1.
    options = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const CUsageError& e) {
    std::cerr << "zelgen: " << e.what() << '\n';
    return 2;
  }
  // Help is checked before version, so it wins when both are asked for; neither of them writes an
  // analysis.
  if (options.bHelp) {
    std::cout << HelpText();
    return 0;
  }
  if (options.bVersion) {
    std::cout << ZENIT::VERSION::VersionLine("zelgen") << '\n';
    return 0;
  }
  try {
    RunZelGen(options, std::cout);
  } catch (const std::exception& e) {
    std::cerr << "zelgen: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
