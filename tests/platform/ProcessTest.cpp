/*
 * Runs the probe program through RunProcess and compares what it wrote back with the arguments
 * given, so each argument must arrive unchanged and the exit status must come back. It also covers
 * a program path with a space, start failures, and the exact Windows command-line spelling.
 * ReadArguments splits the probe's output at its NUL bytes, one entry per argument.
 */
#include "platform/Process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/platform/TempDir.h"

namespace ZENIT::PLATFORM {
namespace {

using ZENIT::TEST::CTempDir;

// What the probe received, one entry per argument.
std::vector<std::string> ReadArguments(const std::string& strFile) {
  std::ifstream in(strFile, std::ios::binary);
  // The extra parentheses keep the line from being parsed as a function declaration.
  const std::string strContent((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> vecArgs;
  size_t nStart = 0;
  // Each argument ends in a NUL, so an empty file gives no arguments and an empty argument shows
  // as a lone NUL.
  for (size_t nEnd; (nEnd = strContent.find('\0', nStart)) != std::string::npos; nStart = nEnd + 1)
    vecArgs.push_back(strContent.substr(nStart, nEnd - nStart));
  return vecArgs;
}

// Arguments a shell or the Windows runtime's parser would read otherwise than as written.
const std::vector<std::string> TRICKY_ARGUMENTS = {
    "plain",
    "two words",
    "",
    "say \"hi\"",
    "\"",
    "C:\\dir with space\\",
    "trailing\\",
    "trailing\\\\",
    "a\\\\b",
    "back\\\"quote",
    "back\\\\\"quote",
    "tab\there",
    "line\nbreak",
    "; rm -rf x & del y | z > w $HOME `id` %PATH% *?",
    "'single'",
    "-c",
};

TEST(Process, ArgumentsArriveExactlyAndTheExitStatusComesBack) {
  CTempDir dir;
  const std::string strOut = dir / "args.bin";
  struct SCase {
    std::vector<std::string> vecArgs;
    int nStatus;
  };
  const std::vector<SCase> cases = {
      {TRICKY_ARGUMENTS, 0}, {{}, 1}, {{"x"}, 2}, {{"", ""}, 42}, {{"\\\\server\\share\\"}, 255}};
  for (const SCase& c : cases) {
    // The probe opens its output with "wb", so each case overwrites the file and the comparison
    // sees only that run.
    std::vector<std::string> vecCommand = {PELIDOR_PROCESS_PROBE, strOut, std::to_string(c.nStatus)};
    vecCommand.insert(vecCommand.end(), c.vecArgs.begin(), c.vecArgs.end());
    EXPECT_EQ(RunProcess(vecCommand), c.nStatus);
    EXPECT_EQ(ReadArguments(strOut), c.vecArgs);
  }
}

// A program in a folder whose name has a space, as under "Program Files".
TEST(Process, RunsAProgramWhosePathHasSpaces) {
  CTempDir dir;
  std::filesystem::create_directories(dir / "with space");
  const std::string strProbe = dir / ("with space/" + std::filesystem::path(PELIDOR_PROCESS_PROBE).filename().string());
  std::filesystem::copy_file(PELIDOR_PROCESS_PROBE, strProbe);
  const std::string strOut = dir / "args.bin";
  EXPECT_EQ(RunProcess({strProbe, strOut, "7", "x y"}), 7);
  EXPECT_EQ(ReadArguments(strOut), (std::vector<std::string>{"x y"}));
}

TEST(Process, AMissingProgramIsAStartError) {
  CTempDir dir;
  // A bare name to be searched for and an absolute path that does not exist must both throw
  // CProcessStartError naming the program.
  for (const std::string& strProgram : {std::string("pelidor-no-such-program"), dir / "missing"}) {
    try {
      RunProcess({strProgram, "arg"});
      ADD_FAILURE() << strProgram << " ran";
    } catch (const CProcessStartError& e) {
      EXPECT_NE(std::string(e.what()).find("cannot run '" + strProgram + "'"), std::string::npos) << e.what();
    }
  }
  // An empty command has no program and is rejected as an argument error.
  EXPECT_THROW(RunProcess({}), std::invalid_argument);
}

// The spellings themselves, for the cases where a wrong rule would still round-trip some other
// way (say, quoting everything).
TEST(Process, WindowsCommandLineQuotesOnlyWhereNeeded) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"C:\\Program Files\\p.exe"}, "\"C:\\Program Files\\p.exe\""},
      {{"p", "a", "b\\c"}, "\"p\" a b\\c"},
      {{"p", ""}, "\"p\" \"\""},
      {{"p", "a b\\"}, "\"p\" \"a b\\\\\""},
      {{"p", "a\\\"b"}, "\"p\" \"a\\\\\\\"b\""},
      {{"p", "\\\\srv\\x"}, "\"p\" \\\\srv\\x"},
  };
  // The program is always quoted; an argument is quoted only when empty or holding a space, and
  // backslashes are doubled only before a quote, so "a b\" becomes "a b\\" followed by the closing
  // quote.
  for (const auto& [vecArgs, strLine] : cases) EXPECT_EQ(WindowsCommandLine(vecArgs), strLine);
  // A program name holding a quote cannot be written in this form and throws.
  EXPECT_THROW(WindowsCommandLine({"a\"b"}), std::invalid_argument);
}

}  // namespace
}  // namespace ZENIT::PLATFORM
