#include "export/StoredNumberText.h"

#include <cmath>
#include <limits>

#include "export/XmlText.h"
#include "platform/StdCompat.h"

namespace ZENIT::EXPORT {

char* StoredFloatChars(char* pBuffer, double dValue) {
  char* const pEnd = pBuffer + STORED_FLOAT_CHARS_MAX;
  // A double beyond a float's range would become an infinity.
  const bool bFloat = std::abs(dValue) <= static_cast<double>(std::numeric_limits<float>::max()) &&
                      static_cast<double>(static_cast<float>(dValue)) == dValue;
  const auto result = bFloat ? PLATFORM::ShortestChars(pBuffer, pEnd, static_cast<float>(dValue))
                             : PLATFORM::ShortestChars(pBuffer, pEnd, dValue);
  return result.ptr;
}

void AppendStoredFloat(std::string& strOut, double dValue) {
  // Non-finite values are spelled as every other number of these outputs spells them.
  if (!std::isfinite(dValue)) {
    AppendDouble(strOut, dValue);
    return;
  }
  char szBuffer[STORED_FLOAT_CHARS_MAX];
  strOut.append(szBuffer, StoredFloatChars(szBuffer, dValue));
}

}  // namespace ZENIT::EXPORT
