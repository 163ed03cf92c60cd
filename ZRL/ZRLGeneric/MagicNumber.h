#pragma once

#include <cstdint>
#include <string>

namespace ZENIT::ZRL::GENERIC {

// The 32-bit tag that opens a stored record, given or derived from the record's class name by
// NameHash. Every magic made with a name enters the process-wide name registry, so that a
// mismatch can be reported with the names of both values. Reading a magic checks it (code 22).
class CMagicNumber {
public:
  explicit CMagicNumber(const std::string& strName);
  CMagicNumber(uint32_t nValue, const std::string& strName);

  uint32_t GetValue() const noexcept { return m_nValue; }
  std::string GetName() const { return LookupName(m_nValue); }

  // The 16-bit rotating hash of the name's bytes, widened into the 0xBFA..... range.
  static uint32_t NameHash(const std::string& strName) noexcept;
  // The registered name of a value, or "<unknown number>".
  static std::string LookupName(uint32_t nValue);

private:
  uint32_t m_nValue;
};

// The magics of the library's own stored forms, made once on first use.
const CMagicNumber& MagicCStringAscii();
const CMagicNumber& MagicCStringArray();
const CMagicNumber& MagicCArray();

}  // namespace ZENIT::ZRL::GENERIC
