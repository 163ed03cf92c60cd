/*
 * Builds and checks signed durations and sums their parts into seconds. The constructor and
 * SetSign throw the same error code, each with its own source line, so a failure points at the
 * check that made it.
 */
#include "ZRL/ZRLGeneric/TimeSpan.h"

#include "ZRL/ZRLGeneric/ZrlConstants.h"
#include "ZRL/ZRLGeneric/ZrlSuppException.h"

namespace ZENIT::ZRL::GENERIC {

namespace {

constexpr const char* SOURCE_UNIT = "ZRL\\ZRLGeneric\\TimeSpan";
constexpr int32_t LINE_VALIDATE = 103;
constexpr int32_t LINE_SET_SIGN = 116;

}  // namespace

CTimeSpan::CTimeSpan(uint16_t nSign, uint32_t nDays, uint32_t nHours, uint32_t nMinutes,
                     uint32_t nSeconds, uint32_t nMilliseconds)
    : m_nSign(nSign),
      m_nMilliseconds(nMilliseconds),
      m_nSeconds(nSeconds),
      m_nMinutes(nMinutes),
      m_nHours(nHours),
      m_nDays(nDays) {
  const bool bSignOk = nSign == SIGN_PLUS || nSign == SIGN_MINUS;
  // Days have no upper bound. Each smaller part must stay below one of its next unit, so 60
  // seconds is rejected and must be given as one minute.
  if (!bSignOk || nMilliseconds >= 1000 || nSeconds >= 60 || nMinutes >= 60 || nHours >= 24)
    throw CZrlSuppException(ZRLERR_DATETIME_VALUES, {}, SOURCE_UNIT, LINE_VALIDATE);
}

void CTimeSpan::SetSign(uint16_t nSign) {
  if (nSign != SIGN_PLUS && nSign != SIGN_MINUS)
    throw CZrlSuppException(ZRLERR_DATETIME_VALUES, {}, SOURCE_UNIT, LINE_SET_SIGN);
  m_nSign = nSign;
}

int64_t CTimeSpan::GetTotalSeconds() const noexcept {
  // Widened to 64 bits before multiplying, because many days times 86400 seconds exceed 32 bits.
  // For example, 1 day 2 h 3 min 4 s gives ((1*24+2)*60+3)*60+4 = 93784.
  const int64_t nSeconds =
      ((static_cast<int64_t>(m_nDays) * 24 + m_nHours) * 60 + m_nMinutes) * 60 + m_nSeconds;
  return IsNegative() ? -nSeconds : nSeconds;
}

}  // namespace ZENIT::ZRL::GENERIC
