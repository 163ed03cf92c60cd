#pragma once

#include <cstdint>
#include <ostream>
#include <string_view>
#include <vector>

namespace ZENIT::PELIDOR {

// Writes one JSON document to a stream as it is produced, so that a document of any size needs
// memory only for its nesting. Values inside an object follow a Key; the caller keeps the
// calls well formed (begin and end pairs, a key before each member). Texts must be UTF-8; they
// are escaped as JSON requires. Non-finite numbers are written as null. Members and elements
// each take a line, indented one space per level.
class CJsonWriter {
public:
  explicit CJsonWriter(std::ostream& out) : m_out(out) {}
  // A writer of one value that another writer places nDepth levels deep with RawValue: it writes
  // the same text the other writer would, so values can be made on other threads.
  CJsonWriter(std::ostream& out, size_t nDepth) : m_out(out), m_vecHasContent(nDepth, true), m_bAfterKey(true) {}

  void BeginObject() { Open('{'); }
  void EndObject() { Close('}'); }
  void BeginArray() { Open('['); }
  void EndArray() { Close(']'); }
  void Key(std::string_view svKey);

  void String(std::string_view svUtf8);
  void Number(double dValue);
  void Integer(int64_t nValue);
  void Null();
  void NumberArray(const std::vector<double>& vecValues);
  // A value written by a nested writer (see above) at this writer's depth.
  void RawValue(std::string_view svJson);

  // Members: a key and its value.
  template <class T>
  void Member(std::string_view svKey, const T& value) {
    Key(svKey);
    Value(value);
  }

  // Ends the document with a line break and flushes it.
  void Finish();

private:
  void Value(std::string_view sv) { String(sv); }
  void Value(const char* psz) { String(psz); }
  void Value(double d) { Number(d); }
  void Value(int32_t n) { Integer(n); }
  void Value(int64_t n) { Integer(n); }

  // Separator, line break and indentation before a value, unless it follows its key.
  void BeforeValue();
  void Open(char cBracket);
  void Close(char cBracket);
  void Indent(size_t nDepth);

  std::ostream& m_out;
  // Per open level: whether it has a member or element yet.
  std::vector<bool> m_vecHasContent;
  bool m_bAfterKey = false;
};

// The text as a JSON string literal, quotes included.
std::string JsonQuoted(std::string_view svUtf8);

}  // namespace ZENIT::PELIDOR
