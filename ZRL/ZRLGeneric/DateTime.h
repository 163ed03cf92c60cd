#pragma once

#include <cstdint>
#include <string>

#include "ZRL/ZRLGeneric/TimeSpan.h"

namespace ZENIT::ZRL::GENERIC {

class CBinary;
class CBinaryReader;

// A UTC date and time to the millisecond, as stored in records. A default value is all zeros
// and not set (year 0). Values made from parts are validated (code 46); values read from a
// stream are taken as stored, so every computation copes with fields out of range.
class CDateTime {
public:
  CDateTime() noexcept = default;
  CDateTime(int nYear, int nMonth, int nDay, int nHour, int nMinute, int nSecond,
            int nMillisecond = 0);

  // The system clock, UTC.
  static CDateTime Now();

  bool IsSet() const noexcept { return m_nYear != 0; }
  uint16_t GetYear() const noexcept { return m_nYear; }
  uint8_t GetMonth() const noexcept { return m_nMonth; }
  uint8_t GetDay() const noexcept { return m_nDay; }
  uint8_t GetHour() const noexcept { return m_nHour; }
  uint8_t GetMinute() const noexcept { return m_nMinute; }
  uint16_t GetSecond() const noexcept { return m_nMillisecondsOfMinute / 1000; }
  uint16_t GetMillisecond() const noexcept { return m_nMillisecondsOfMinute % 1000; }
  uint16_t GetMillisecondsOfMinute() const noexcept { return m_nMillisecondsOfMinute; }

  // strftime-style pattern over the stored fields (whole seconds, no zone conversion), followed
  // by " UTC".
  std::string Format(const std::string& strPattern) const;

  // *this - other.
  CTimeSpan operator-(const CDateTime& other) const;
  // Whole seconds since 1970-01-01 00:00:00.
  int64_t GetSecondsSince1970() const;

  bool operator==(const CDateTime& other) const noexcept = default;

  friend CBinaryReader& operator>>(CBinaryReader& reader, CDateTime& dateTime);

protected:
  // Throws code 46 unless every field is within its range.
  void Validate() const;

private:
  uint16_t m_nMillisecondsOfMinute = 0;
  uint8_t m_nMinute = 0;
  uint8_t m_nHour = 0;
  uint8_t m_nDay = 0;
  uint8_t m_nMonth = 0;
  uint16_t m_nYear = 0;
};

// Stored form: magic "CDateTime", version 1.0 (checked on reading), milliseconds of the minute
// (2 bytes), minute, hour, day, month (1 byte each), year (2 bytes).
CBinary& operator<<(CBinary& binary, const CDateTime& dateTime);
CBinaryReader& operator>>(CBinaryReader& reader, CDateTime& dateTime);

}  // namespace ZENIT::ZRL::GENERIC
