/*
 * Splits a command's arguments into operands, flags and valued options, and reads the valued ones
 * back. ParseArguments walks the list once. An argument that does not start with "-", a lone "-",
 * and anything after "--" are operands. A valued option takes "=value" or the next argument, and
 * any other option must be a listed flag. The operand count is checked last. The SArguments
 * accessors read mapValues, where the last value wins, or vecValues, which holds every value in
 * order.
 */
#include "tools/pelidor/CommandLine.h"

#include "tools/pelidor/Command.h"
#include "tools/pelidor/PelidorConstants.h"

namespace ZENIT::PELIDOR {

SArguments ParseArguments(const std::vector<std::string>& vecArgs, std::initializer_list<const char*> options,
                          const std::vector<std::string>& vecOperandNames) {
  // With no valued options, an argument such as "--x=1" is compared whole against the flags and so
  // is refused as unknown.
  return ParseArguments(vecArgs, options, {}, vecOperandNames);
}

SArguments ParseArguments(const std::vector<std::string>& vecArgs, std::initializer_list<const char*> options,
                          std::initializer_list<const char*> valueOptions,
                          const std::vector<std::string>& vecOperandNames) {
  SArguments arguments;
  bool bOptionsEnded = false;
  for (size_t i = 0; i < vecArgs.size(); ++i) {
    const std::string& strArg = vecArgs[i];
    // A lone "-" has fewer than two characters, so it counts as an operand.
    if (bOptionsEnded || strArg.size() < 2 || strArg[0] != '-') {
      arguments.vecOperands.push_back(strArg);
      continue;
    }
    if (strArg == "--") {
      bOptionsEnded = true;
      continue;
    }
    const size_t nEquals = strArg.find('=');
    const std::string strName = strArg.substr(0, nEquals);
    bool bValued = false;
    // Valued options match on the text before "=" and flags on the whole argument, so "--tic=1" is
    // unknown even though "--tic" is a flag.
    for (const char* pszOption : valueOptions) bValued = bValued || strName == pszOption;
    if (bValued) {
      // "--rt=" gives an empty value. The next-argument form takes that argument even if it starts
      // with "-": "--rt --tic" gives the value "--tic".
      if (nEquals != std::string::npos) arguments.mapValues[strName] = strArg.substr(nEquals + 1);
      else if (i + 1 < vecArgs.size()) arguments.mapValues[strName] = vecArgs[++i];
      else throw CUsageError(strName + " needs a value");
      // The map keeps only the latest value, while vecValues keeps each one for AllValues.
      arguments.vecValues.emplace_back(strName, arguments.mapValues[strName]);
      continue;
    }
    bool bKnown = false;
    for (const char* pszOption : options) bKnown = bKnown || strArg == pszOption;
    if (!bKnown) throw CUsageError("unknown option " + strArg);
    arguments.setOptions.insert(strArg);
  }
  // Example: with operand names {"analysis directory"}, no operand gives "missing analysis
  // directory", and two operands give "unexpected argument" followed by the second.
  if (arguments.vecOperands.size() < vecOperandNames.size())
    throw CUsageError("missing " + vecOperandNames[arguments.vecOperands.size()]);
  if (arguments.vecOperands.size() > vecOperandNames.size())
    throw CUsageError("unexpected argument " + arguments.vecOperands[vecOperandNames.size()]);
  return arguments;
}

int SArguments::PositiveNumber(const std::string& strOption, int nDefault) const {
  const auto it = mapValues.find(strOption);
  if (it == mapValues.end()) return nDefault;
  const std::string& strValue = it->second;
  int nValue = 0;
  // At most six digits keeps nValue at or below 999999, so the sum cannot overflow an int. A sign
  // or any other character fails the digit test, and "0" or "000" pass it but are refused as less
  // than 1.
  bool bOk = !strValue.empty() && strValue.size() <= 6;
  for (char c : strValue) {
    bOk = bOk && c >= '0' && c <= '9';
    if (bOk) nValue = nValue * 10 + (c - '0');
  }
  if (!bOk || nValue < 1) throw CUsageError(strOption + " needs a positive number, not '" + strValue + "'");
  return nValue;
}

std::vector<std::string> SArguments::AllValues(const std::string& strOption) const {
  std::vector<std::string> vecAll;
  for (const auto& [strName, strValue] : vecValues)
    if (strName == strOption) vecAll.push_back(strValue);
  return vecAll;
}

std::optional<std::string> SArguments::Value(const std::string& strOption) const {
  const auto it = mapValues.find(strOption);
  if (it == mapValues.end()) return std::nullopt;
  return it->second;
}

bool AsksForHelp(const std::vector<std::string>& vecArgs) {
  for (const std::string& strArg : vecArgs) {
    // A "-h" after "--" is an operand, as it is for ParseArguments.
    if (strArg == "--") return false;
    if (strArg == OPTION_HELP || strArg == OPTION_HELP_SHORT) return true;
  }
  return false;
}

std::string ErrorLine(const std::string& strCommand, const std::string& strText) {
  return std::string(PROGRAM_NAME) + " " + strCommand + ": " + strText;
}

}  // namespace ZENIT::PELIDOR
