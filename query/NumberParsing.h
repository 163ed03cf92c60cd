#pragma once
// Reading numbers out of the texts users write (command lines, targets files): the whole text
// must be the number, in the C locale, whatever the process's locale says.

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/StdCompat.h"

namespace ZENIT::QUERY {

inline std::string_view Trimmed(std::string_view sv) noexcept {
  while (!sv.empty() && (sv.front() == ' ' || sv.front() == '\t' || sv.front() == '\r' || sv.front() == '\n'))
    sv.remove_prefix(1);
  while (!sv.empty() && (sv.back() == ' ' || sv.back() == '\t' || sv.back() == '\r' || sv.back() == '\n'))
    sv.remove_suffix(1);
  return sv;
}

// False unless the whole text is a decimal number (a leading '+' is allowed).
inline bool ReadDouble(std::string_view sv, double& dValue) noexcept {
  if (!sv.empty() && sv.front() == '+') sv.remove_prefix(1);
  if (sv.empty()) return false;
  const auto result = PLATFORM::ParseDoubleChars(sv.data(), sv.data() + sv.size(), dValue);
  return result.ec == std::errc() && result.ptr == sv.data() + sv.size();
}

inline bool ReadInteger(std::string_view sv, int64_t& nValue) noexcept {
  if (!sv.empty() && sv.front() == '+') sv.remove_prefix(1);
  if (sv.empty()) return false;
  const auto result = std::from_chars(sv.data(), sv.data() + sv.size(), nValue);
  return result.ec == std::errc() && result.ptr == sv.data() + sv.size();
}

// The text between quotes, for messages.
// Built by appending: g++ 12 warns falsely about "'" + std::string at -O3.
inline std::string Quoted(std::string_view sv) {
  std::string strText;
  strText.reserve(sv.size() + 2);
  strText.push_back('\'');
  strText.append(sv);
  strText.push_back('\'');
  return strText;
}

// The shortest text that reads back as the same double.
inline std::string ShortestText(double dValue) {
  char buffer[32];
  const auto result = PLATFORM::ShortestChars(buffer, buffer + sizeof buffer, dValue);
  return std::string(buffer, result.ptr);
}

}  // namespace ZENIT::QUERY
