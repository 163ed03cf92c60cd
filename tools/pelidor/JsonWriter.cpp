#include "tools/pelidor/JsonWriter.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "tools/pelidor/NumberText.h"

namespace ZENIT::PELIDOR {

std::string JsonQuoted(std::string_view svUtf8) {
  std::string strQuoted;
  strQuoted.reserve(svUtf8.size() + 2);
  strQuoted += '"';
  for (const char c : svUtf8) {
    switch (c) {
      case '"': strQuoted += "\\\""; break;
      case '\\': strQuoted += "\\\\"; break;
      case '\b': strQuoted += "\\b"; break;
      case '\f': strQuoted += "\\f"; break;
      case '\n': strQuoted += "\\n"; break;
      case '\r': strQuoted += "\\r"; break;
      case '\t': strQuoted += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char szEscape[8];
          std::snprintf(szEscape, sizeof szEscape, "\\u%04x", static_cast<unsigned>(c));
          strQuoted += szEscape;
        } else {
          strQuoted += c;
        }
    }
  }
  strQuoted += '"';
  return strQuoted;
}

void CJsonWriter::Indent(size_t nDepth) {
  m_out.put('\n');
  for (size_t i = 0; i < nDepth; ++i) m_out.put(' ');
}

void CJsonWriter::BeforeValue() {
  if (m_bAfterKey) {
    m_bAfterKey = false;
    return;
  }
  if (m_vecHasContent.empty()) return;  // the document's own value
  if (m_vecHasContent.back()) m_out.put(',');
  m_vecHasContent.back() = true;
  Indent(m_vecHasContent.size());
}

void CJsonWriter::Key(std::string_view svKey) {
  BeforeValue();
  m_out << JsonQuoted(svKey) << ": ";
  m_bAfterKey = true;
}

void CJsonWriter::Open(char cBracket) {
  BeforeValue();
  m_out.put(cBracket);
  m_vecHasContent.push_back(false);
}

void CJsonWriter::Close(char cBracket) {
  const bool bHadContent = m_vecHasContent.back();
  m_vecHasContent.pop_back();
  if (bHadContent) Indent(m_vecHasContent.size());
  m_out.put(cBracket);
}

void CJsonWriter::String(std::string_view svUtf8) {
  BeforeValue();
  m_out << JsonQuoted(svUtf8);
}

void CJsonWriter::Number(double dValue) {
  BeforeValue();
  if (std::isfinite(dValue)) m_out << DoubleText(dValue);
  else m_out << "null";
}

void CJsonWriter::Integer(int64_t nValue) {
  BeforeValue();
  m_out << nValue;
}

void CJsonWriter::Null() {
  BeforeValue();
  m_out << "null";
}

void CJsonWriter::NumberArray(const std::vector<double>& vecValues) {
  BeginArray();
  for (const double d : vecValues) Number(d);
  EndArray();
}

void CJsonWriter::RawValue(std::string_view svJson) {
  BeforeValue();
  m_out << svJson;
}

void CJsonWriter::Finish() {
  m_out.put('\n');
  m_out.flush();
}

}  // namespace ZENIT::PELIDOR
