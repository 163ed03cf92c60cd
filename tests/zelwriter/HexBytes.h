#pragma once
// Expected bytes written out by hand as hex text, so that encoder tests compare against numbers
// worked out on paper rather than against another encoder.

#include <cctype>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "ZRL/ZRLGeneric/Binary.h"

namespace ZENIT::ZELWRITER::TEST {

// "0a 0b0c" -> {0x0a, 0x0b, 0x0c}; blanks are for the reader's eye only.
inline std::vector<uint8_t> Hex(const std::string& strHex) {
  std::vector<uint8_t> vecBytes;
  int nHigh = -1;
  for (char c : strHex) {
    if (std::isspace(static_cast<unsigned char>(c))) continue;
    const int nDigit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                       : c >= 'a' && c <= 'f'                      ? c - 'a' + 10
                       : c >= 'A' && c <= 'F'                      ? c - 'A' + 10
                                                                   : -1;
    if (nDigit < 0) throw std::invalid_argument("not a hex digit in expected bytes");
    if (nHigh < 0) {
      nHigh = nDigit;
    } else {
      vecBytes.push_back(static_cast<uint8_t>(nHigh * 16 + nDigit));
      nHigh = -1;
    }
  }
  if (nHigh >= 0) throw std::invalid_argument("odd number of hex digits in expected bytes");
  return vecBytes;
}

inline std::vector<uint8_t> Bytes(const ZRL::GENERIC::CBinary& binary) {
  if (binary.IsEmpty()) return {};
  return {binary.GetData(), binary.GetData() + binary.GetSize()};
}

}  // namespace ZENIT::ZELWRITER::TEST
