#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Process.h"

namespace ZENIT::PLATFORM {

namespace {

// Characters on which the runtime's parser ends an argument or changes its reading.
bool NeedsQuotes(const std::string& strArg) {
  return strArg.empty() || strArg.find_first_of(" \t\n\v\"") != std::string::npos;
}

void AppendQuotedArgument(const std::string& strArg, std::string& strLine) {
  if (!NeedsQuotes(strArg)) {
    strLine += strArg;
    return;
  }
  strLine += '"';
  size_t nBackslashes = 0;
  for (const char c : strArg) {
    if (c == '\\') {
      ++nBackslashes;
      continue;
    }
    // Backslashes are literal unless a quote follows them: then each stands for half of itself,
    // and an odd one escapes the quote.
    if (c == '"') strLine.append(2 * nBackslashes + 1, '\\');
    else strLine.append(nBackslashes, '\\');
    nBackslashes = 0;
    strLine += c;
  }
  // The closing quote follows: the trailing backslashes must not escape it.
  strLine.append(2 * nBackslashes, '\\');
  strLine += '"';
}

}  // namespace

std::string WindowsCommandLine(const std::vector<std::string>& vecArgs) {
  if (vecArgs.empty()) throw std::invalid_argument("no program to run");
  const std::string& strProgram = vecArgs.front();
  if (strProgram.find('"') != std::string::npos)
    throw std::invalid_argument("a program name cannot hold a quote: " + strProgram);
  // The runtime takes the first word up to the next quote or blank without escapes.
  std::string strLine = '"' + strProgram + '"';
  for (size_t i = 1; i < vecArgs.size(); ++i) {
    strLine += ' ';
    AppendQuotedArgument(vecArgs[i], strLine);
  }
  return strLine;
}

}  // namespace ZENIT::PLATFORM
