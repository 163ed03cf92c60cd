#include "tools/pelidor/CommandLine.h"

#include "tools/pelidor/Command.h"
#include "tools/pelidor/PelidorConstants.h"

namespace ZENIT::PELIDOR {

SArguments ParseArguments(const std::vector<std::string>& vecArgs, std::initializer_list<const char*> options,
                          const std::vector<std::string>& vecOperandNames) {
  SArguments arguments;
  bool bOptionsEnded = false;
  for (const std::string& strArg : vecArgs) {
    if (bOptionsEnded || strArg.size() < 2 || strArg[0] != '-') {
      arguments.vecOperands.push_back(strArg);
    } else if (strArg == "--") {
      bOptionsEnded = true;
    } else {
      bool bKnown = false;
      for (const char* pszOption : options) bKnown = bKnown || strArg == pszOption;
      if (!bKnown) throw CUsageError("unknown option " + strArg);
      arguments.setOptions.insert(strArg);
    }
  }
  if (arguments.vecOperands.size() < vecOperandNames.size())
    throw CUsageError("missing " + vecOperandNames[arguments.vecOperands.size()]);
  if (arguments.vecOperands.size() > vecOperandNames.size())
    throw CUsageError("unexpected argument " + arguments.vecOperands[vecOperandNames.size()]);
  return arguments;
}

bool AsksForHelp(const std::vector<std::string>& vecArgs) {
  for (const std::string& strArg : vecArgs) {
    if (strArg == "--") return false;
    if (strArg == OPTION_HELP || strArg == OPTION_HELP_SHORT) return true;
  }
  return false;
}

std::string ErrorLine(const std::string& strCommand, const std::string& strText) {
  return std::string(PROGRAM_NAME) + " " + strCommand + ": " + strText;
}

}  // namespace ZENIT::PELIDOR
