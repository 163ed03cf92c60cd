#include <windows.h>

#include <algorithm>
#include <cstdint>

#include "platform/Clock.h"

namespace ZENIT::PLATFORM {

namespace {

// File times count 100 ns ticks from 1601-01-01; Unix seconds count from 1970-01-01.
constexpr int64_t kEpochDifferenceSeconds = 11644473600LL;
constexpr int64_t kTicksPerSecond = 10000000LL;
// FileTimeToSystemTime takes file times below 2^63 ticks only (the year 30828).
constexpr int64_t kLastUnixSecond = INT64_MAX / kTicksPerSecond - kEpochDifferenceSeconds;

SCalendarTime FromSystemTime(const SYSTEMTIME& st) {
  return {st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, st.wMilliseconds};
}

uint64_t NowAsFileTime() {
  FILETIME ft{};
  ::GetSystemTimeAsFileTime(&ft);
  return (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

}  // namespace

SCalendarTime GetSystemTimeUtc() {
  SYSTEMTIME st{};
  ::GetSystemTime(&st);
  return FromSystemTime(st);
}

int64_t GetUnixTime() {
  return static_cast<int64_t>(NowAsFileTime() / kTicksPerSecond) - kEpochDifferenceSeconds;
}

SCalendarTime ToLocalTime(int64_t nUnixTime) {
  // Times the system cannot express are held at its limits rather than wrapped around.
  const int64_t nClamped = std::clamp(nUnixTime, -kEpochDifferenceSeconds, kLastUnixSecond);
  const auto nTicks = static_cast<uint64_t>(nClamped + kEpochDifferenceSeconds) * kTicksPerSecond;
  FILETIME ft{static_cast<DWORD>(nTicks), static_cast<DWORD>(nTicks >> 32)};
  SYSTEMTIME utc{}, local{};
  if (!::FileTimeToSystemTime(&ft, &utc)) return {};
  // The zone's rules of that date apply (daylight saving as it was then), as localtime does.
  if (!::SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local)) return FromSystemTime(utc);
  return FromSystemTime(local);
}

}  // namespace ZENIT::PLATFORM
