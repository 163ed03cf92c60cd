#pragma once

#include <stdexcept>
#include <string>

namespace ZENIT::QUERY {

// A query that cannot be understood: a tolerance, range, scan set or targets file the user wrote
// wrongly. what() names the value that was refused (and the line of a targets file), so callers
// show it as it is: the command line exits 64 with it, Python raises ValueError with it.
class CQueryError : public std::invalid_argument {
public:
  using std::invalid_argument::invalid_argument;
};

}  // namespace ZENIT::QUERY
