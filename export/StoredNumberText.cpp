#include "export/StoredNumberText.h"

#include <charconv>
#include <cmath>

namespace ZENIT::EXPORT {

char* StoredNumberChars(char* pBuffer, double dValue) {
  char* const pEnd = pBuffer + STORED_NUMBER_CHARS_MAX;
  // A double beyond a float's range would become an infinity, and a NaN's payload is no value.
  const bool bFloat = std::abs(dValue) <= 3.4028234663852886e38 && static_cast<double>(static_cast<float>(dValue)) == dValue;
  const auto result = bFloat ? std::to_chars(pBuffer, pEnd, static_cast<float>(dValue)) : std::to_chars(pBuffer, pEnd, dValue);
  return result.ptr;
}

void AppendStoredNumber(std::string& strOut, double dValue) {
  if (std::isnan(dValue)) {
    strOut += "NaN";
    return;
  }
  if (std::isinf(dValue)) {
    strOut += dValue > 0 ? "INF" : "-INF";
    return;
  }
  char szBuffer[STORED_NUMBER_CHARS_MAX];
  strOut.append(szBuffer, StoredNumberChars(szBuffer, dValue));
}

}  // namespace ZENIT::EXPORT
