#pragma once

#include <limits>
#include <string>
#include <string_view>

namespace ZENIT::QUERY {

// A retention time range in seconds, both ends included; an open end is infinite.
struct SRetentionTimeRange {
  double dStart = 0.0;
  double dEnd = std::numeric_limits<double>::infinity();

  bool Contains(double dSeconds) const noexcept { return dSeconds >= dStart && dSeconds <= dEnd; }
  std::string Text() const;

  // "600-1200" (seconds), "10-20min" or "10min-20min" (minutes), "600-1200s", "600-" or "-1200"
  // (open ends). Throws CQueryError naming the text for a reversed range, an empty one (start
  // equal to end), a negative or non-numeric bound, or an unknown unit.
  static SRetentionTimeRange Parse(std::string_view svText);
  // A start and an end in seconds given apart (a targets file's columns); the same refusals.
  static SRetentionTimeRange FromBounds(double dStart, double dEnd);
};

// A time in seconds, or in minutes with a "min" suffix ("12.5min"); "s" is accepted too.
// Throws CQueryError naming the text otherwise.
double ParseSeconds(std::string_view svText);

}  // namespace ZENIT::QUERY
