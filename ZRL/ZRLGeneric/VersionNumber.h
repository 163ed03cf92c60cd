#pragma once

#include <cstdint>
#include <string>

namespace ZENIT::ZRL::GENERIC {

class CBinary;
class CBinaryReader;

// The major.minor version that guards a stored record layout. A default number is not set;
// operations that need a value throw (codes 23 to 28) on an unset number. Reading into an unset
// number learns the stored version, reading into a set one checks it (code 29 on a mismatch).
class CVersionNumber {
public:
  CVersionNumber() noexcept = default;
  CVersionNumber(uint16_t nMajor, uint16_t nMinor) noexcept
      : m_nMajor(nMajor), m_nMinor(nMinor), m_bSet(true) {}

  bool IsSet() const noexcept { return m_bSet; }
  uint32_t AsLong() const;  // major << 16 | minor
  std::string AsString() const;  // "V<major>.<minor>"
  uint16_t GetMajorNumber() const;
  uint16_t GetMinorNumber() const;

  bool operator==(const CVersionNumber& other) const;
  bool operator!=(const CVersionNumber& other) const { return !(*this == other); }
  bool operator>(const CVersionNumber& other) const { return AsLong() > other.AsLong(); }
  bool operator<(const CVersionNumber& other) const { return AsLong() < other.AsLong(); }
  bool operator>=(const CVersionNumber& other) const { return AsLong() >= other.AsLong(); }
  bool operator<=(const CVersionNumber& other) const { return AsLong() <= other.AsLong(); }

  friend CBinaryReader& operator>>(CBinaryReader& reader, CVersionNumber& version);

private:
  uint16_t m_nMajor = 0;
  uint16_t m_nMinor = 0;
  bool m_bSet = false;
};

// Major, then minor, 2 bytes each.
CBinary& operator<<(CBinary& binary, const CVersionNumber& version);
CBinaryReader& operator>>(CBinaryReader& reader, CVersionNumber& version);

}  // namespace ZENIT::ZRL::GENERIC
