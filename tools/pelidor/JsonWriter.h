#pragma once

#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ZENIT::PELIDOR {

// Writes one JSON document to a stream as it is produced, so that a document of any size needs
// memory only for its nesting and a buffer. Values inside an object follow a Key; the caller
// keeps the calls well formed (begin and end pairs, a key before each member). Texts must be
// UTF-8; they are escaped as JSON requires. Non-finite numbers are written as null. Members and
// elements each take a line, indented one space per level.
//
// The text is gathered in a string and handed to the stream in large pieces (a stream's
// character-by-character insertion costs more than making the text); what is gathered reaches the
// stream at Finish, or when the writer goes away, so nothing else may write to the stream while
// the writer lives.
class CJsonWriter {
public:
  explicit CJsonWriter(std::ostream& out) : m_pOut(&out), m_strText(m_strOwnText) {}
  // A writer of one value that another writer places nDepth levels deep with RawValue: it
  // appends the same text the other writer would to strOut, so values can be made on other
  // threads.
  CJsonWriter(std::string& strOut, size_t nDepth)
      : m_strText(strOut), m_vecHasContent(nDepth, true), m_bAfterKey(true) {}
  ~CJsonWriter() { Flush(); }
  CJsonWriter(const CJsonWriter&) = delete;
  CJsonWriter& operator=(const CJsonWriter&) = delete;

  void BeginObject() { Open('{'); }
  void EndObject() { Close('}'); }
  void BeginArray() { Open('['); }
  void EndArray() { Close(']'); }
  void Key(std::string_view svKey);

  void String(std::string_view svUtf8);
  void Number(double dValue);
  void Integer(int64_t nValue);
  void Null();
  void NumberArray(std::span<const double> spanValues);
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
  // Hands what is gathered to the stream (a writer of a nested value has none).
  void Flush();

  std::ostream* m_pOut = nullptr;
  std::string m_strOwnText;
  std::string& m_strText;  // m_strOwnText, or the string a nested value goes to
  // Per open level: whether it has a member or element yet.
  std::vector<bool> m_vecHasContent;
  bool m_bAfterKey = false;
};

// The text as a JSON string literal, quotes included, appended to strOut.
void AppendJsonQuoted(std::string& strOut, std::string_view svUtf8);

}  // namespace ZENIT::PELIDOR
