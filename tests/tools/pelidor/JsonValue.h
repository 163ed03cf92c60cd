#pragma once
// A small JSON reader for the tests: parses a document into values and compares two documents
// as the golden files require (key order free, numbers by value, chosen keys within a relative
// tolerance). Strict: anything that is not JSON fails the parse.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ZENIT::PELIDOR::TEST {

struct SJsonValue {
  enum class EKind { Null, Bool, Number, String, Array, Object };
  EKind eKind = EKind::Null;
  bool bValue = false;
  double dValue = 0.0;
  std::string strValue;
  std::vector<SJsonValue> vecElements;
  std::map<std::string, SJsonValue> mapMembers;

  bool IsNull() const { return eKind == EKind::Null; }
  const SJsonValue& operator[](const std::string& strKey) const { return mapMembers.at(strKey); }
  const SJsonValue& operator[](size_t nIndex) const { return vecElements.at(nIndex); }
  bool Has(const std::string& strKey) const { return mapMembers.count(strKey) != 0; }
};

// Throws std::runtime_error with the offset of the first fault.
SJsonValue ParseJson(std::string_view svText);

// Every string value with each occurrence of strFrom replaced by strTo.
void ReplaceInStrings(SJsonValue& value, const std::string& strFrom, const std::string& strTo);

// The differences between two documents, one line each ("$.spectra[0].mz[3]: 1 != 2"); numbers
// under a key named in vecTolerantKeys (directly or inside its arrays) may differ by the relative
// tolerance, all others must be equal.
std::vector<std::string> CompareJson(const SJsonValue& actual, const SJsonValue& expected,
                                     const std::vector<std::string>& vecTolerantKeys, double dRelativeTolerance);

}  // namespace ZENIT::PELIDOR::TEST
