#pragma once

#include <cstdint>

namespace ZENIT::VNK {

// Sort criteria of a finder result: the field compared and the order. 10 and 11 are kept as
// aliases of 0 and 1 because stored results may carry either value; 12 and above are none.
enum ESortCriterion : std::int32_t {
  eSortMassDescending = 0,
  eSortMassAscending = 1,
  eSortAreaDescending = 2,
  eSortAreaAscending = 3,
  eSortAbsIntensityDescending = 4,
  eSortAbsIntensityAscending = 5,
  eSortExtraDescending = 6,
  eSortExtraAscending = 7,
  eSortGoodnessDescending = 8,
  eSortGoodnessAscending = 9,
  eSortMassDescendingAlias = 10,
  eSortMassAscendingAlias = 11,
  eSortCriterionCount = 12
};

// A result that has not been sorted reports this criterion.
inline constexpr std::int32_t c_nDefaultSortCriterion = eSortGoodnessDescending;

// Peak list XML: the creator names the toolbox and its version; every peak is written as found
// by the standard finder ("meth") as a plain peak ("type").
inline constexpr const char* c_szPeakListCreator = "VNK 1_1_37_0";
inline constexpr const char* c_szPeakListMethod = "5";
inline constexpr const char* c_szPeakListType = "0";
inline constexpr int c_nPeakListPrecision = 12;

}  // namespace ZENIT::VNK
