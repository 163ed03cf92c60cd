#pragma once

#include <string>
#include <string_view>

namespace ZENIT::QUERY {

enum class EToleranceUnit { Ppm, Da };

// How far from an m/z a value still counts as that m/z: a positive amount in parts per million
// of the m/z or in daltons. The window around m is [m - w, m + w], both ends included.
struct STolerance {
  double dValue = 10.0;
  EToleranceUnit eUnit = EToleranceUnit::Ppm;

  // The half width w of the window around dMz.
  double HalfWidth(double dMz) const noexcept;
  // "10ppm" or "0.02da": the text Parse reads back to the same tolerance.
  std::string Text() const;

  // "10ppm", "10 ppm", "0.02da", "0.02Da", "0.02 Da" (units in any case). Throws CQueryError
  // naming the text for a missing or unknown unit, or an amount that is not a finite number
  // above zero.
  static STolerance Parse(std::string_view svText);
};

}  // namespace ZENIT::QUERY
