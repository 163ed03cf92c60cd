/*
 * Implements the streaming JSON writer. Every value call passes through BeforeValue, which adds
 * the comma, line break and indentation its level needs. A stack of per-level flags records
 * whether each open level already has content. Text collects in m_strText and reaches the stream
 * once it holds 64 KiB or more, and at Finish. Keys and strings are escaped by AppendJsonQuoted.
 */
#include "tools/pelidor/JsonWriter.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

#include "tools/pelidor/NumberText.h"

namespace ZENIT::PELIDOR {

namespace {

// What is gathered goes to the stream once it passes this size.
constexpr size_t FLUSH_SIZE = 64 * 1024;

// The escape of a character JSON does not allow unescaped in a string, or null for one it does.
const char* EscapeOf(char c) noexcept {
  switch (c) {
    case '"': return "\\\"";
    case '\\': return "\\\\";
    case '\b': return "\\b";
    case '\f': return "\\f";
    case '\n': return "\\n";
    case '\r': return "\\r";
    case '\t': return "\\t";
    default: return nullptr;
  }
}

// Quote, backslash and every byte below 0x20 need escaping; bytes of 0x80 and above pass through,
// so UTF-8 sequences stay whole.
bool NeedsEscape(char c) noexcept { return c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20; }

}  // namespace

void AppendJsonQuoted(std::string& strOut, std::string_view svUtf8) {
  strOut += '"';
  // Runs of plain characters are copied whole.
  size_t nPlain = 0;
  for (size_t i = 0; i < svUtf8.size(); ++i) {
    const char c = svUtf8[i];
    if (!NeedsEscape(c)) continue;
    // Copies the plain run that ends just before the escaped character; nPlain then points past
    // that character.
    strOut.append(svUtf8, nPlain, i - nPlain);
    nPlain = i + 1;
    if (const char* pszEscape = EscapeOf(c)) {
      strOut += pszEscape;
    } else {
      char szEscape[8];
      std::snprintf(szEscape, sizeof szEscape, "\\u%04x", static_cast<unsigned>(c));
      strOut += szEscape;
    }
  }
  strOut.append(svUtf8, nPlain);
  strOut += '"';
}

void CJsonWriter::Flush() {
  if (m_pOut == nullptr || m_strText.empty()) return;
  m_pOut->write(m_strText.data(), static_cast<std::streamsize>(m_strText.size()));
  m_strText.clear();
}

void CJsonWriter::Indent(size_t nDepth) {
  m_strText += '\n';
  m_strText.append(nDepth, ' ');
}

void CJsonWriter::BeforeValue() {
  // Flushing happens here, between values, so each piece handed to the stream ends at a complete
  // token.
  if (m_strText.size() >= FLUSH_SIZE) Flush();
  if (m_bAfterKey) {
    m_bAfterKey = false;
    return;
  }
  if (m_vecHasContent.empty()) return;  // the document's own value
  // The first member or element of a level gets no comma; each later one is preceded by one.
  if (m_vecHasContent.back()) m_strText += ',';
  m_vecHasContent.back() = true;
  // One space per open level, e.g. a member of the top object gets one space: {\n "a": 1.
  Indent(m_vecHasContent.size());
}

void CJsonWriter::Key(std::string_view svKey) {
  BeforeValue();
  AppendJsonQuoted(m_strText, svKey);
  m_strText += ": ";
  m_bAfterKey = true;
}

void CJsonWriter::Open(char cBracket) {
  BeforeValue();
  m_strText += cBracket;
  m_vecHasContent.push_back(false);
}

void CJsonWriter::Close(char cBracket) {
  const bool bHadContent = m_vecHasContent.back();
  m_vecHasContent.pop_back();
  // An empty level closes on its own line as {} or []; otherwise the bracket goes on a new line at
  // the parent's depth.
  if (bHadContent) Indent(m_vecHasContent.size());
  m_strText += cBracket;
}

void CJsonWriter::String(std::string_view svUtf8) {
  BeforeValue();
  AppendJsonQuoted(m_strText, svUtf8);
}

void CJsonWriter::Number(double dValue) {
  BeforeValue();
  if (std::isfinite(dValue)) AppendDoubleText(m_strText, dValue);
  else m_strText += "null";
}

void CJsonWriter::Integer(int64_t nValue) {
  BeforeValue();
  char szText[24];
  // 24 characters hold any int64_t, whose longest text takes 20 with the sign.
  const auto result = std::to_chars(szText, szText + sizeof szText, nValue);
  m_strText.append(szText, result.ptr);
}

void CJsonWriter::Null() {
  BeforeValue();
  m_strText += "null";
}

void CJsonWriter::NumberArray(std::span<const double> spanValues) {
  BeginArray();
  for (const double d : spanValues) Number(d);
  EndArray();
}

void CJsonWriter::RawValue(std::string_view svJson) {
  BeforeValue();
  m_strText += svJson;
}

void CJsonWriter::Finish() {
  m_strText += '\n';
  Flush();
  if (m_pOut != nullptr) m_pOut->flush();
}

}  // namespace ZENIT::PELIDOR
