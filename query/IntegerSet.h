#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ZENIT::QUERY {

// A set of whole numbers from 1 on written as "1-5,20,30-": single numbers, closed ranges and a
// range open to the end, separated by commas (spaces allowed around each part). Used for scan
// numbers (mzML's scan=N, the 1-based spectrum number) and MS levels.
class CIntegerSet {
public:
  // One closed range; an open end is INT64_MAX.
  struct SRange {
    int64_t nFirst;
    int64_t nLast;
  };

  CIntegerSet() = default;
  explicit CIntegerSet(std::vector<SRange> vecRanges);

  // Throws CQueryError naming the text (and the part of it) for an empty set, a number below 1,
  // a reversed range ("5-1"), or anything that is not the syntax above.
  static CIntegerSet Parse(std::string_view svText);

  bool Contains(int64_t nValue) const noexcept;
  // The ranges, sorted and merged.
  const std::vector<SRange>& Ranges() const noexcept { return m_vecRanges; }
  // The largest member, or INT64_MAX when a range is open.
  int64_t Last() const noexcept;
  // The canonical text ("1-5,20,30-").
  std::string Text() const;

private:
  std::vector<SRange> m_vecRanges;
};

}  // namespace ZENIT::QUERY
