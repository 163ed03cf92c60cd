#pragma once

#include <cstdint>

#include "ZRL/ZRLGeneric/DateTime.h"

namespace ZENIT::ZRL::GENERIC {

// A CDateTime with a zone flag and a zone offset in minutes, both carried as stored. Made from a
// plain CDateTime, the zone fields are 0 and a set value is validated (code 46).
class CDateTimeTZI : public CDateTime {
public:
  CDateTimeTZI() noexcept = default;
  CDateTimeTZI(const CDateTime& dateTime);  // NOLINT: a CDateTime converts implicitly
  CDateTimeTZI(const CDateTime& dateTime, bool bZoneFlag, int16_t nZone);

  bool GetZoneFlag() const noexcept { return m_bZoneFlag; }
  int16_t GetZone() const noexcept { return m_nZone; }
  void SetZone(bool bZoneFlag, int16_t nZone) noexcept {
    m_bZoneFlag = bZoneFlag;
    m_nZone = nZone;
  }

  bool operator==(const CDateTimeTZI& other) const noexcept = default;

private:
  bool m_bZoneFlag = false;
  int16_t m_nZone = 0;
};

// Stored form: magic "CDateTimeTZI", version 1.0 (checked on reading), the CDateTime in its
// stored form, zone flag (1 byte), zone (2 bytes).
CBinary& operator<<(CBinary& binary, const CDateTimeTZI& dateTime);
CBinaryReader& operator>>(CBinaryReader& reader, CDateTimeTZI& dateTime);

}  // namespace ZENIT::ZRL::GENERIC
