#pragma once

#include <cstdint>

namespace ZENIT::ZRL::GENERIC {

// A signed duration: a sign (1 or 0xFFFF for minus) and non-negative days, hours, minutes,
// seconds and milliseconds, each part below its next unit (code 46 otherwise). A default span is
// zero and positive.
class CTimeSpan {
public:
  static constexpr uint16_t SIGN_PLUS = 1;
  static constexpr uint16_t SIGN_MINUS = 0xFFFF;

  CTimeSpan() noexcept = default;
  CTimeSpan(uint16_t nSign, uint32_t nDays, uint32_t nHours, uint32_t nMinutes, uint32_t nSeconds,
            uint32_t nMilliseconds);

  void SetSign(uint16_t nSign);
  uint16_t GetSign() const noexcept { return m_nSign; }
  bool IsNegative() const noexcept { return m_nSign == SIGN_MINUS; }
  uint32_t GetDays() const noexcept { return m_nDays; }
  uint32_t GetHours() const noexcept { return m_nHours; }
  uint32_t GetMinutes() const noexcept { return m_nMinutes; }
  uint32_t GetSeconds() const noexcept { return m_nSeconds; }
  uint32_t GetMilliseconds() const noexcept { return m_nMilliseconds; }

  // Whole seconds with the sign; the milliseconds are not counted.
  int64_t GetTotalSeconds() const noexcept;

  bool operator==(const CTimeSpan& other) const noexcept = default;

private:
  uint16_t m_nSign = SIGN_PLUS;
  uint32_t m_nMilliseconds = 0;
  uint32_t m_nSeconds = 0;
  uint32_t m_nMinutes = 0;
  uint32_t m_nHours = 0;
  uint32_t m_nDays = 0;
};

}  // namespace ZENIT::ZRL::GENERIC
