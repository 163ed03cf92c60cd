#pragma once

#include <initializer_list>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace ZENIT::PELIDOR {

// The arguments of one command: its operands in order and the options it was given.
struct SArguments {
  std::vector<std::string> vecOperands;
  std::set<std::string> setOptions;
  std::map<std::string, std::string> mapValues;  // options with a value, by name
  // Every value given, in command-line order, for options that may be repeated ("--mz 1 --mz 2").
  std::vector<std::pair<std::string, std::string>> vecValues;

  bool Has(const std::string& strOption) const { return setOptions.count(strOption) != 0; }
  // The value of an option given as "--name N" or "--name=N" as a positive number, or nDefault
  // when it is absent; throws CUsageError for anything but a positive decimal number.
  int PositiveNumber(const std::string& strOption, int nDefault) const;
  // The values of a repeatable option, in the order given.
  std::vector<std::string> AllValues(const std::string& strOption) const;
  // The (last) value of an option, if it was given.
  std::optional<std::string> Value(const std::string& strOption) const;
};

// Splits a command's arguments. Options are the listed flags (no values) in any position; "--"
// ends the options, so an operand may begin with "-". Throws CUsageError for an unknown option or
// a number of operands other than the operands named (their names make the message).
SArguments ParseArguments(const std::vector<std::string>& vecArgs, std::initializer_list<const char*> options,
                          const std::vector<std::string>& vecOperandNames);
// Likewise with options that take a value ("--name value" or "--name=value"; the last one counts).
SArguments ParseArguments(const std::vector<std::string>& vecArgs, std::initializer_list<const char*> options,
                          std::initializer_list<const char*> valueOptions,
                          const std::vector<std::string>& vecOperandNames);

// Whether the arguments ask for help (--help or -h before any "--").
bool AsksForHelp(const std::vector<std::string>& vecArgs);

// "pelidor <command>: <text>", the form of every error line.
std::string ErrorLine(const std::string& strCommand, const std::string& strText);

}  // namespace ZENIT::PELIDOR
