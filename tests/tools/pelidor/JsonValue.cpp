/*
 * Parses JSON text by recursive descent over a single offset into the text, throwing on the first
 * fault with that offset. Compare walks an actual and an expected tree in step, carrying the path
 * so far and whether numbers under the current key may differ, and collects one line per
 * difference. The public functions wrap the parser and the comparison and add placeholder
 * replacement in strings.
 */
#include "tests/tools/pelidor/JsonValue.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>

namespace ZENIT::PELIDOR::TEST {

namespace {

class CParser {
public:
  explicit CParser(std::string_view svText) : m_sv(svText) {}

  // Reads one value and rejects anything but whitespace after it, so "1 2" fails.
  SJsonValue Document() {
    SJsonValue value = Value();
    SkipSpace();
    if (m_nPos != m_sv.size()) Fail("text after the document");
    return value;
  }

private:
  [[noreturn]] void Fail(const std::string& strWhy) const {
    throw std::runtime_error("JSON: " + strWhy + " at offset " + std::to_string(m_nPos));
  }
  void SkipSpace() {
    while (m_nPos < m_sv.size() && (m_sv[m_nPos] == ' ' || m_sv[m_nPos] == '\n' || m_sv[m_nPos] == '\r' ||
                                    m_sv[m_nPos] == '\t'))
      ++m_nPos;
  }
  // Skips whitespace first, so each caller sees the next meaningful character; at the end of the
  // text it throws instead of returning a sentinel.
  char Peek() {
    SkipSpace();
    if (m_nPos >= m_sv.size()) Fail("unexpected end");
    return m_sv[m_nPos];
  }
  void Expect(char c) {
    if (Peek() != c) Fail(std::string("expected '") + c + "'");
    ++m_nPos;
  }
  // Does not skip space and consumes text only on a full match; substr clips at the end, so a
  // short tail simply fails to match.
  bool Literal(std::string_view svWord) {
    if (m_sv.substr(m_nPos, svWord.size()) != svWord) return false;
    m_nPos += svWord.size();
    return true;
  }

  SJsonValue Value() {
    SJsonValue value;
    // The first character chooses the kind, and an unmatched literal leaves the default Null or
    // false. Anything else is read as a number, so a misspelt literal such as nul fails with
    // "expected a digit".
    const char c = Peek();
    if (c == '{') {
      value.eKind = SJsonValue::EKind::Object;
      ++m_nPos;
      if (Peek() == '}') {
        ++m_nPos;
        return value;
      }
      // In the loop condition ++m_nPos is never zero, so it only consumes the comma. A trailing
      // comma before } then fails as "expected a key".
      do {
        if (Peek() != '"') Fail("expected a key");
        std::string strKey = String();
        Expect(':');
        // emplace refuses a key already present, and the parser turns that into a failure rather
        // than keeping either value.
        if (!value.mapMembers.emplace(strKey, Value()).second) Fail("duplicate key " + strKey);
      } while (Peek() == ',' && ++m_nPos);
      Expect('}');
    } else if (c == '[') {
      value.eKind = SJsonValue::EKind::Array;
      ++m_nPos;
      if (Peek() == ']') {
        ++m_nPos;
        return value;
      }
      // A trailing comma before ] reaches Number and fails as "expected a digit".
      do value.vecElements.push_back(Value());
      while (Peek() == ',' && ++m_nPos);
      Expect(']');
    } else if (c == '"') {
      value.eKind = SJsonValue::EKind::String;
      value.strValue = String();
    } else if (Literal("null")) {
    } else if (Literal("true")) {
      value.eKind = SJsonValue::EKind::Bool;
      value.bValue = true;
    } else if (Literal("false")) {
      value.eKind = SJsonValue::EKind::Bool;
    } else {
      value.eKind = SJsonValue::EKind::Number;
      value.dValue = Number();
    }
    return value;
  }

  // Checks the JSON number grammar by hand before std::from_chars converts, because from_chars
  // alone would accept forms JSON forbids, such as inf, nan or 01.
  double Number() {
    const size_t nStart = m_nPos;
    auto digits = [&] {
      const size_t nFrom = m_nPos;
      while (m_nPos < m_sv.size() && m_sv[m_nPos] >= '0' && m_sv[m_nPos] <= '9') ++m_nPos;
      if (m_nPos == nFrom) Fail("expected a digit");
    };
    if (m_sv[m_nPos] == '-') ++m_nPos;
    // A leading 0 takes no further digits, so in 01 the 1 is left over and rejected by the caller.
    if (m_nPos < m_sv.size() && m_sv[m_nPos] == '0') ++m_nPos;
    else digits();
    if (m_nPos < m_sv.size() && m_sv[m_nPos] == '.') {
      ++m_nPos;
      digits();
    }
    if (m_nPos < m_sv.size() && (m_sv[m_nPos] == 'e' || m_sv[m_nPos] == 'E')) {
      ++m_nPos;
      if (m_nPos < m_sv.size() && (m_sv[m_nPos] == '+' || m_sv[m_nPos] == '-')) ++m_nPos;
      digits();
    }
    double d = 0.0;
    const auto result = std::from_chars(m_sv.data() + nStart, m_sv.data() + m_nPos, d);
    // An out-of-range value such as 1e999 is reported by from_chars and fails the parse.
    if (result.ec != std::errc()) Fail("bad number");
    return d;
  }

  // Encodes a code point as UTF-8 according to its range: one byte below 0x80, two below 0x800
  // (0xE9 gives 0xC3 0xA9), three below 0x10000, and four otherwise.
  static void AppendUtf8(std::string& str, uint32_t nCode) {
    if (nCode < 0x80) {
      str += static_cast<char>(nCode);
    } else if (nCode < 0x800) {
      str += static_cast<char>(0xC0 | (nCode >> 6));
      str += static_cast<char>(0x80 | (nCode & 0x3F));
    } else if (nCode < 0x10000) {
      str += static_cast<char>(0xE0 | (nCode >> 12));
      str += static_cast<char>(0x80 | ((nCode >> 6) & 0x3F));
      str += static_cast<char>(0x80 | (nCode & 0x3F));
    } else {
      str += static_cast<char>(0xF0 | (nCode >> 18));
      str += static_cast<char>(0x80 | ((nCode >> 12) & 0x3F));
      str += static_cast<char>(0x80 | ((nCode >> 6) & 0x3F));
      str += static_cast<char>(0x80 | (nCode & 0x3F));
    }
  }
  // Requires exactly four hex digits: from_chars must stop at the fourth, so a short or non-hex
  // run fails.
  uint32_t Hex4() {
    if (m_nPos + 4 > m_sv.size()) Fail("short \\u escape");
    uint32_t n = 0;
    const auto result = std::from_chars(m_sv.data() + m_nPos, m_sv.data() + m_nPos + 4, n, 16);
    if (result.ptr != m_sv.data() + m_nPos + 4) Fail("bad \\u escape");
    m_nPos += 4;
    return n;
  }

  std::string String() {
    ++m_nPos;  // the opening quote
    std::string str;
    while (true) {
      if (m_nPos >= m_sv.size()) Fail("unterminated string");
      const char c = m_sv[m_nPos++];
      if (c == '"') return str;
      // Raw control characters must be escaped in JSON; bytes of 0x80 and above pass through
      // unchanged.
      if (static_cast<unsigned char>(c) < 0x20) Fail("control character in a string");
      if (c != '\\') {
        str += c;
        continue;
      }
      if (m_nPos >= m_sv.size()) Fail("unterminated escape");
      const char e = m_sv[m_nPos++];
      switch (e) {
        case '"': str += '"'; break;
        case '\\': str += '\\'; break;
        case '/': str += '/'; break;
        case 'b': str += '\b'; break;
        case 'f': str += '\f'; break;
        case 'n': str += '\n'; break;
        case 'r': str += '\r'; break;
        case 't': str += '\t'; break;
        case 'u': {
          uint32_t nCode = Hex4();
          if (nCode >= 0xD800 && nCode < 0xDC00 && Literal("\\u")) nCode = 0x10000 + ((nCode - 0xD800) << 10) + (Hex4() - 0xDC00);
          AppendUtf8(str, nCode);
          break;
        }
        default: Fail("bad escape");
      }
    }
  }

  std::string_view m_sv;
  size_t m_nPos = 0;
};

// A kind mismatch gives one line and stops descent at that path. bTolerant reaches array elements
// unchanged, but each object member resets it to whether that member's own key is listed.
void Compare(const SJsonValue& a, const SJsonValue& e, const std::string& strPath, bool bTolerant,
             const std::vector<std::string>& vecKeys, double dTolerance, std::vector<std::string>& vecDiffs) {
  using K = SJsonValue::EKind;
  if (a.eKind != e.eKind) {
    vecDiffs.push_back(strPath + ": kinds differ");
    return;
  }
  switch (a.eKind) {
    case K::Null: break;
    case K::Bool:
      if (a.bValue != e.bValue) vecDiffs.push_back(strPath + ": booleans differ");
      break;
    case K::Number: {
      // The tolerance is relative to the expected value: with 1e-12 and an expected 100, up to
      // 1e-10 passes, while an expected 0 still needs an exact match.
      const bool bEqual = bTolerant ? std::fabs(a.dValue - e.dValue) <= dTolerance * std::fabs(e.dValue)
                                    : a.dValue == e.dValue;
      if (!bEqual)
        vecDiffs.push_back(strPath + ": " + std::to_string(a.dValue) + " != " + std::to_string(e.dValue));
      break;
    }
    case K::String:
      if (a.strValue != e.strValue) vecDiffs.push_back(strPath + ": \"" + a.strValue + "\" != \"" + e.strValue + "\"");
      break;
    case K::Array:
      if (a.vecElements.size() != e.vecElements.size()) {
        vecDiffs.push_back(strPath + ": " + std::to_string(a.vecElements.size()) + " elements, expected " +
                           std::to_string(e.vecElements.size()));
        // Differing lengths give a single line and no element comparisons.
        return;
      }
      for (size_t i = 0; i < a.vecElements.size(); ++i)
        Compare(a.vecElements[i], e.vecElements[i], strPath + "[" + std::to_string(i) + "]", bTolerant, vecKeys,
                dTolerance, vecDiffs);
      break;
    case K::Object:
      // Expected members are checked first, then members found only in the actual document are
      // reported as not expected; map order sorts both groups by key.
      for (const auto& [strKey, value] : e.mapMembers) {
        const auto it = a.mapMembers.find(strKey);
        if (it == a.mapMembers.end()) {
          vecDiffs.push_back(strPath + "." + strKey + ": missing");
          continue;
        }
        const bool bKeyTolerant = std::find(vecKeys.begin(), vecKeys.end(), strKey) != vecKeys.end();
        Compare(it->second, value, strPath + "." + strKey, bKeyTolerant, vecKeys, dTolerance, vecDiffs);
      }
      for (const auto& [strKey, value] : a.mapMembers)
        if (!e.Has(strKey)) vecDiffs.push_back(strPath + "." + strKey + ": not expected");
      break;
  }
}

}  // namespace

SJsonValue ParseJson(std::string_view svText) { return CParser(svText).Document(); }

// Rebuilds the string from the pieces between matches and resumes searching after each match, so
// inserted text is never searched again: "@PATH@/x" with "/f" gives "/f/x". It then recurses into
// array elements and object members.
void ReplaceInStrings(SJsonValue& value, const std::string& strFrom, const std::string& strTo) {
  if (value.eKind == SJsonValue::EKind::String) {
    std::string strResult;
    size_t nFrom = 0;
    for (size_t nAt = value.strValue.find(strFrom); nAt != std::string::npos;
         nAt = value.strValue.find(strFrom, nFrom)) {
      strResult += value.strValue.substr(nFrom, nAt - nFrom) + strTo;
      nFrom = nAt + strFrom.size();
    }
    value.strValue = strResult + value.strValue.substr(nFrom);
  }
  for (SJsonValue& element : value.vecElements) ReplaceInStrings(element, strFrom, strTo);
  for (auto& [strKey, member] : value.mapMembers) ReplaceInStrings(member, strFrom, strTo);
}

std::vector<std::string> CompareJson(const SJsonValue& actual, const SJsonValue& expected,
                                     const std::vector<std::string>& vecTolerantKeys, double dRelativeTolerance) {
  std::vector<std::string> vecDiffs;
  // The root path is $ and starts strict; tolerance applies only under a listed key.
  Compare(actual, expected, "$", false, vecTolerantKeys, dRelativeTolerance, vecDiffs);
  return vecDiffs;
}

}  // namespace ZENIT::PELIDOR::TEST
