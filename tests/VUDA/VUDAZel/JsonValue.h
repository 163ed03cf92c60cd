/*
 * Parses JSON text into a tree of values by recursive descent over one string and one offset that
 * every helper moves past whatever it has read. Each value records its kind, and only the field
 * that belongs to that kind is filled. Objects keep their keys and values in two parallel vectors,
 * and operator[] searches them in order. The public accessors check the kind and throw
 * std::runtime_error on a mismatch, just as malformed text does.
 */
#pragma once
// A small JSON reader for the expected files of the golden analyses: objects, arrays, strings
// (escapes included; \u only below 0x80, which is all those files use), numbers as doubles read
// with strtod (correctly rounded), true, false and null. Malformed input throws
// std::runtime_error with the offset.

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace ZENIT::VUDA::TEST {

class CJsonValue {
public:
  enum class EKind { Null, Bool, Number, String, Array, Object };

  // The whole text must be exactly one value, with only spaces around it. Anything after it fails
  // at the offset where it starts, so "1 2" fails at offset 2.
  static CJsonValue Parse(const std::string& strText) {
    size_t i = 0;
    CJsonValue value = ParseValue(strText, i);
    SkipSpace(strText, i);
    if (i != strText.size()) Fail(i);
    return value;
  }

  EKind GetKind() const noexcept { return m_eKind; }
  bool IsNull() const noexcept { return m_eKind == EKind::Null; }
  double AsNumber() const { return Require(EKind::Number).m_dNumber; }
  const std::string& AsString() const { return Require(EKind::String).m_strText; }
  const std::vector<CJsonValue>& AsArray() const { return Require(EKind::Array).m_vecItems; }
  // A linear search, so with duplicate keys the first one wins. A missing key throws rather than
  // returning a null value.
  const CJsonValue& operator[](const std::string& strKey) const {
    const CJsonValue& object = Require(EKind::Object);
    for (size_t i = 0; i < object.m_vecKeys.size(); ++i)
      if (object.m_vecKeys[i] == strKey) return object.m_vecItems[i];
    throw std::runtime_error("no member \"" + strKey + "\"");
  }
  // Every item must be a number, or Require throws from AsNumber partway through the loop.
  std::vector<double> AsNumbers() const {
    std::vector<double> vecNumbers;
    for (const CJsonValue& item : AsArray()) vecNumbers.push_back(item.AsNumber());
    return vecNumbers;
  }

private:
  // Returns itself so that each accessor can read its field straight off the check.
  const CJsonValue& Require(EKind eKind) const {
    if (m_eKind != eKind) throw std::runtime_error("JSON value of another kind");
    return *this;
  }

  [[noreturn]] static void Fail(size_t i) { throw std::runtime_error("malformed JSON at offset " + std::to_string(i)); }

  static void SkipSpace(const std::string& s, size_t& i) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\n' || s[i] == '\r' || s[i] == '\t')) ++i;
  }

  // Used both for literals and for single punctuation such as ":". It moves i one character per
  // match and fails at the first mismatch or at the end of the text.
  static void Expect(const std::string& s, size_t& i, const char* szWord) {
    for (const char* p = szWord; *p != '\0'; ++p, ++i)
      if (i >= s.size() || s[i] != *p) Fail(i);
  }

  // Precondition: i is at the opening quote. On return, i is just past the closing quote.
  // Unescaped characters are copied byte by byte.
  static std::string ParseString(const std::string& s, size_t& i) {
    std::string strText;
    ++i;  // the opening quote
    while (true) {
      if (i >= s.size()) Fail(i);
      const char c = s[i++];
      if (c == '"') return strText;
      if (c != '\\') {
        strText += c;
        continue;
      }
      if (i >= s.size()) Fail(i);
      const char e = s[i++];
      switch (e) {
        case '"': case '\\': case '/': strText += e; break;
        case 'b': strText += '\b'; break;
        case 'f': strText += '\f'; break;
        case 'n': strText += '\n'; break;
        case 'r': strText += '\r'; break;
        case 't': strText += '\t'; break;
        case 'u': {
          // Four hex digits must follow the 'u'. A code of 0x80 or more fails, so each escape
          // becomes exactly one byte.
          if (i + 4 > s.size()) Fail(i);
          const unsigned long nCode = std::strtoul(s.substr(i, 4).c_str(), nullptr, 16);
          if (nCode >= 0x80) Fail(i);
          strText += static_cast<char>(nCode);
          i += 4;
          break;
        }
        default: Fail(i);
      }
    }
  }

  static CJsonValue ParseValue(const std::string& s, size_t& i) {
    SkipSpace(s, i);
    if (i >= s.size()) Fail(i);
    CJsonValue value;
    const char c = s[i];
    if (c == '{') {
      value.m_eKind = EKind::Object;
      ++i;
      SkipSpace(s, i);
      // The comma operator steps past '}' and returns an empty object.
      if (i < s.size() && s[i] == '}') return ++i, value;
      while (true) {
        SkipSpace(s, i);
        if (i >= s.size() || s[i] != '"') Fail(i);
        std::string strKey = ParseString(s, i);
        SkipSpace(s, i);
        Expect(s, i, ":");
        value.m_vecKeys.push_back(std::move(strKey));
        value.m_vecItems.push_back(ParseValue(s, i));
        SkipSpace(s, i);
        // After a comma the loop requires another quoted key, so a trailing comma as in {"a":1,}
        // fails at the '}'.
        if (i < s.size() && s[i] == ',') { ++i; continue; }
        Expect(s, i, "}");
        return value;
      }
    }
    if (c == '[') {
      value.m_eKind = EKind::Array;
      ++i;
      SkipSpace(s, i);
      if (i < s.size() && s[i] == ']') return ++i, value;
      while (true) {
        value.m_vecItems.push_back(ParseValue(s, i));
        SkipSpace(s, i);
        // After a comma another value is required. With a trailing comma, ParseValue meets ']',
        // strtod reads nothing, and parsing fails there.
        if (i < s.size() && s[i] == ',') { ++i; continue; }
        Expect(s, i, "]");
        return value;
      }
    }
    if (c == '"') {
      value.m_eKind = EKind::String;
      value.m_strText = ParseString(s, i);
      return value;
    }
    if (c == 't') { Expect(s, i, "true"); value.m_eKind = EKind::Bool; value.m_bValue = true; return value; }
    // false leaves m_bValue at its default of false.
    if (c == 'f') { Expect(s, i, "false"); value.m_eKind = EKind::Bool; return value; }
    // A default-constructed value is already of kind Null.
    if (c == 'n') { Expect(s, i, "null"); return value; }
    // Everything else is handed to strtod. Because it reads from c_str(), it stops at the
    // terminating NUL at the latest.
    const char* pStart = s.c_str() + i;
    char* pEnd = nullptr;
    value.m_dNumber = std::strtod(pStart, &pEnd);
    // strtod consumed nothing, so no value starts at i.
    if (pEnd == pStart) Fail(i);
    i += static_cast<size_t>(pEnd - pStart);
    value.m_eKind = EKind::Number;
    return value;
  }

  // Null is the kind of a default-constructed value, which ParseValue fills in place.
  EKind m_eKind = EKind::Null;
  bool m_bValue = false;
  double m_dNumber = 0.0;
  std::string m_strText;
  // Array items, or object member values beside their keys (a member's type must be complete
  // where a map would hold it; a vector may hold this class while it is being defined).
  std::vector<CJsonValue> m_vecItems;
  // Holds object keys, in step with m_vecItems. Arrays leave it empty.
  std::vector<std::string> m_vecKeys;
};

}  // namespace ZENIT::VUDA::TEST
