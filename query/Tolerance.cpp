/*
 * Reads, writes and applies m/z tolerances. Parse splits trailing letters off as the unit and
 * reads the rest as the amount. Text writes the amount and unit back. HalfWidth turns a tolerance
 * into a window half width around a given m/z.
 */
#include "query/Tolerance.h"

#include <cctype>
#include <cmath>

#include "query/NumberParsing.h"
#include "query/QueryError.h"

namespace ZENIT::QUERY {

namespace {

bool EqualsIgnoringCase(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

}  // namespace

double STolerance::HalfWidth(double dMz) const noexcept {
  // Example: 10ppm at m/z 500 gives 500 * 10 * 1e-6 = 0.005, while 0.02da gives 0.02 at any m/z.
  return eUnit == EToleranceUnit::Ppm ? dMz * dValue * 1e-6 : dValue;
}

std::string STolerance::Text() const {
  return ShortestText(dValue) + (eUnit == EToleranceUnit::Ppm ? "ppm" : "da");
}

STolerance STolerance::Parse(std::string_view svText) {
  const std::string_view sv = Trimmed(svText);
  size_t nUnit = sv.size();
  while (nUnit > 0 && std::isalpha(static_cast<unsigned char>(sv[nUnit - 1]))) --nUnit;
  const std::string_view svUnit = sv.substr(nUnit);
  const std::string_view svAmount = Trimmed(sv.substr(0, nUnit));
  STolerance tolerance;
  // Text with no amount, such as "ppm" or empty text, fails here before its unit is judged.
  if (svAmount.empty())
    throw CQueryError("tolerance " + Quoted(svText) + " is not a number with a unit, as in 10ppm or 0.02da");
  if (EqualsIgnoringCase(svUnit, "ppm")) tolerance.eUnit = EToleranceUnit::Ppm;
  else if (EqualsIgnoringCase(svUnit, "da")) tolerance.eUnit = EToleranceUnit::Da;
  else if (svUnit.empty())
    throw CQueryError("tolerance " + Quoted(svText) + " needs a unit: ppm or da, as in 10ppm or 0.02da");
  else
    throw CQueryError("tolerance " + Quoted(svText) + " has unknown unit " + Quoted(svUnit) +
                      ": use ppm or da");
  if (!ReadDouble(svAmount, tolerance.dValue) || !std::isfinite(tolerance.dValue))
    throw CQueryError("tolerance " + Quoted(svText) + " is not a number with a unit, as in 10ppm or 0.02da");
  // Rejects zero and negative amounts.
  if (!(tolerance.dValue > 0)) throw CQueryError("tolerance " + Quoted(svText) + " must be above zero");
  return tolerance;
}

}  // namespace ZENIT::QUERY
