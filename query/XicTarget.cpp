/*
 * Turns the text of a targets file into SXicTarget values in two stages. A reader for the file's
 * form (columns under a header line, or a JSON list of flat objects) collects each target's fields
 * as unparsed text, tagged with a line number. TargetFrom then parses those texts and fills in the
 * default tolerance. The form is chosen from the first non-blank character after an optional byte
 * order mark. Every refusal is a CQueryError beginning "targets line N", and ReadTargetsFile puts
 * the quoted file path before that.
 */
#include "query/XicTarget.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <sstream>

#include "query/NumberParsing.h"
#include "query/QueryError.h"
#include "query/SpectrumSelection.h"

namespace ZENIT::QUERY {

namespace {

// The fields of one target as written, each with the line it came from.
struct SRawTarget {
  int64_t nLine = 0;
  std::map<std::string, std::string> mapFields;  // column or key -> text (numbers as written)
};

const char* const FIELD_MZ = "mz";
const char* const FIELD_TOL = "tol";
const char* const FIELD_RT_START = "rt_start";
const char* const FIELD_RT_END = "rt_end";
const char* const FIELD_MS_LEVEL = "ms_level";
const char* const FIELD_NAME = "name";

bool IsKnownField(std::string_view sv) {
  return sv == FIELD_MZ || sv == FIELD_TOL || sv == FIELD_RT_START || sv == FIELD_RT_END || sv == FIELD_MS_LEVEL ||
         sv == FIELD_NAME;
}

[[noreturn]] void RefuseLine(int64_t nLine, const std::string& strWhy) {
  throw CQueryError("targets line " + std::to_string(nLine) + ": " + strWhy);
}

std::string KnownFieldsText() { return "mz, tol, rt_start, rt_end, ms_level, name"; }

SXicTarget TargetFrom(const SRawTarget& raw, const std::optional<STolerance>& optDefaultTolerance) {
  SXicTarget target;
  const auto field = [&raw](const char* pszName) -> const std::string* {
    const auto it = raw.mapFields.find(pszName);
    // A field that is present but blank counts as absent, so an empty column or a "" value falls
    // back exactly as a missing one does; tol then takes the default tolerance.
    return it == raw.mapFields.end() || Trimmed(it->second).empty() ? nullptr : &it->second;
  };
  // Each refusal of the parsers below names the value; the line number is put before it.
  try {
    const std::string* pMz = field(FIELD_MZ);
    if (!pMz) RefuseLine(raw.nLine, "no mz");
    target.dMz = ParseMz(*pMz);
    if (const std::string* pTol = field(FIELD_TOL)) target.tolerance = STolerance::Parse(*pTol);
    else if (optDefaultTolerance) target.tolerance = *optDefaultTolerance;
    else RefuseLine(raw.nLine, "no tol, and no tolerance given for all targets");
    const std::string* pStart = field(FIELD_RT_START);
    const std::string* pEnd = field(FIELD_RT_END);
    // Either bound alone is accepted: the missing start becomes 0 and the missing end infinity, so
    // rt_end of 60 alone passes the bounds 0 and 60 to FromBounds.
    if (pStart || pEnd)
      target.optRetentionTime = SRetentionTimeRange::FromBounds(
          pStart ? ParseSeconds(*pStart) : 0.0, pEnd ? ParseSeconds(*pEnd) : std::numeric_limits<double>::infinity());
    if (const std::string* pLevel = field(FIELD_MS_LEVEL)) {
      int64_t nLevel = 0;
      // The level must be read as an integer by ReadInteger and lie from 1 to the int32 maximum;
      // "0", or a value too large for int32, is refused here rather than narrowed by the cast.
      if (!ReadInteger(Trimmed(*pLevel), nLevel) || nLevel < 1 || nLevel > std::numeric_limits<int32_t>::max())
        RefuseLine(raw.nLine, "ms_level " + Quoted(*pLevel) + " is not a whole number from 1 on");
      target.optMsLevel = static_cast<int32_t>(nLevel);
    }
    if (const std::string* pName = field(FIELD_NAME)) target.strName = *pName;
  } catch (const CQueryError& e) {
    const std::string strPrefix = "targets line ";
    // A message that already begins with "targets line " was raised by RefuseLine inside the try
    // and is passed on unchanged, so the prefix is never doubled. Refusals from the value parsers
    // get the line put before them.
    if (std::string_view(e.what()).substr(0, strPrefix.size()) == strPrefix) throw;
    RefuseLine(raw.nLine, e.what());
  }
  return target;
}

std::vector<std::string_view> SplitColumns(std::string_view svLine, bool bTabs) {
  std::vector<std::string_view> vecColumns;
  // Tab mode keeps empty columns, so "445.1\t\tM+H" gives three columns with the middle one empty
  // and positions stay aligned with the header. Space mode collapses runs of spaces and carriage
  // returns, so a middle column can never be empty.
  if (bTabs) {
    size_t nStart = 0;
    for (;;) {
      const size_t nTab = svLine.find('\t', nStart);
      vecColumns.push_back(Trimmed(svLine.substr(nStart, nTab == std::string_view::npos ? nTab : nTab - nStart)));
      if (nTab == std::string_view::npos) break;
      nStart = nTab + 1;
    }
  } else {
    size_t i = 0;
    while (i < svLine.size()) {
      while (i < svLine.size() && (svLine[i] == ' ' || svLine[i] == '\r')) ++i;
      const size_t nStart = i;
      while (i < svLine.size() && svLine[i] != ' ' && svLine[i] != '\r') ++i;
      if (i > nStart) vecColumns.push_back(svLine.substr(nStart, i - nStart));
    }
  }
  return vecColumns;
}

// Tab-separated columns under a header line; a header without tabs means columns separated by
// spaces, for files typed by hand (names then cannot hold spaces).
std::vector<SRawTarget> ReadTsv(std::string_view svText) {
  std::vector<SRawTarget> vecRaw;
  std::vector<std::string> vecHeader;
  bool bTabs = true;
  int64_t nLine = 0;
  size_t nStart = 0;
  while (nStart < svText.size()) {
    size_t nEnd = svText.find('\n', nStart);
    if (nEnd == std::string_view::npos) nEnd = svText.size();
    const std::string_view svLine = svText.substr(nStart, nEnd - nStart);
    nStart = nEnd + 1;
    ++nLine;
    const std::string_view svTrimmed = Trimmed(svLine);
    // Blank and '#' lines are skipped both before and after the header, but they still advance
    // nLine, so reported line numbers match the file.
    if (svTrimmed.empty() || svTrimmed.front() == '#') continue;
    if (vecHeader.empty()) {
      // The header line alone decides the separator for every data line that follows.
      bTabs = svTrimmed.find('\t') != std::string_view::npos;
      for (std::string_view svName : SplitColumns(svTrimmed, bTabs)) {
        if (!IsKnownField(svName))
          RefuseLine(nLine, "unknown column " + Quoted(svName) + " (columns: " + KnownFieldsText() + ")");
        for (const std::string& strSeen : vecHeader)
          if (strSeen == svName) RefuseLine(nLine, "column " + Quoted(svName) + " appears twice");
        vecHeader.emplace_back(svName);
      }
      bool bHasMz = false;
      for (const std::string& strName : vecHeader) bHasMz = bHasMz || strName == FIELD_MZ;
      if (!bHasMz) RefuseLine(nLine, "the header line names no mz column (columns: " + KnownFieldsText() + ")");
      continue;
    }
    const std::vector<std::string_view> vecColumns = SplitColumns(svLine, bTabs);
    // Fewer columns than the header names are accepted: the trailing fields are simply missing
    // from the map, and TargetFrom treats them as absent.
    if (vecColumns.size() > vecHeader.size())
      RefuseLine(nLine, std::to_string(vecColumns.size()) + " columns where the header names " +
                            std::to_string(vecHeader.size()) + ": " + Quoted(svTrimmed));
    SRawTarget raw;
    raw.nLine = nLine;
    for (size_t i = 0; i < vecColumns.size(); ++i) raw.mapFields[vecHeader[i]] = std::string(vecColumns[i]);
    vecRaw.push_back(std::move(raw));
  }
  return vecRaw;
}

// A reader of the one JSON shape a targets file has: a list of flat objects whose values are
// numbers, texts or null. It counts lines so that every refusal names the line of the value.
class CTargetsJsonReader {
public:
  explicit CTargetsJsonReader(std::string_view svText) : m_svText(svText) {}

  // An empty list "[]" yields no raw target; ParseTargets then refuses the file as listing none.
  std::vector<SRawTarget> Read() {
    std::vector<SRawTarget> vecRaw;
    Expect('[', "a list of targets");
    if (Peek() == ']') {
      ++m_nPos;
    } else {
      for (;;) {
        vecRaw.push_back(ReadObject());
        const char c = Peek();
        ++m_nPos;
        if (c == ']') break;
        if (c != ',') Refuse("expected ',' or ']' after a target");
      }
    }
    // Only blanks may follow the closing ']'.
    if (Peek() != '\0') Refuse("text after the list of targets");
    return vecRaw;
  }

private:
  SRawTarget ReadObject() {
    SRawTarget raw;
    Expect('{', "a target object, as {\"mz\": 445.12, \"tol\": \"10ppm\"}");
    // Taken after the '{' is consumed, so a target's errors from TargetFrom name the line of its
    // opening brace.
    raw.nLine = m_nLine;
    if (Peek() == '}') {
      ++m_nPos;
      return raw;
    }
    for (;;) {
      if (Peek() != '"') Refuse("expected a key in quotes");
      const std::string strKey = ReadString();
      if (!IsKnownField(strKey)) Refuse("unknown key " + Quoted(strKey) + " (keys: " + KnownFieldsText() + ")");
      if (raw.mapFields.count(strKey)) Refuse("key " + Quoted(strKey) + " appears twice");
      Expect(':', "':' after the key");
      const char c = Peek();
      if (c == '"') {
        raw.mapFields[strKey] = ReadString();
      } else if (c == 'n') {
        // null stores nothing, so the key behaves as if it were absent.
        ReadWord("null");
      } else {
        // A number is kept as written and read by the target's own parsers.
        const size_t nStart = m_nPos;
        // Any run of these characters is taken, so "1e" or "--1" are passed on as text and refused
        // later by the target's parsers, with the line prefixed by TargetFrom.
        while (m_nPos < m_svText.size() && std::string_view("+-0123456789.eE").find(m_svText[m_nPos]) != std::string_view::npos)
          ++m_nPos;
        if (m_nPos == nStart) Refuse("the value of " + Quoted(strKey) + " is not a number, text or null");
        raw.mapFields[strKey] = std::string(m_svText.substr(nStart, m_nPos - nStart));
      }
      const char cNext = Peek();
      ++m_nPos;
      if (cNext == '}') break;
      if (cNext != ',') Refuse("expected ',' or '}' in a target");
    }
    return raw;
  }

  // The next character that is not blank, counting lines on the way; '\0' at the end.
  char Peek() {
    while (m_nPos < m_svText.size()) {
      const char c = m_svText[m_nPos];
      // Lines are counted only here. ReadString refuses a newline inside a text, and neither the
      // number scan nor ReadWord can pass one, so m_nLine stays in step with the position.
      if (c == '\n') ++m_nLine;
      else if (c != ' ' && c != '\t' && c != '\r') return c;
      ++m_nPos;
    }
    return '\0';
  }

  void Expect(char c, const char* pszWhat) {
    if (Peek() != c) Refuse(std::string("expected ") + pszWhat);
    ++m_nPos;
  }

  void ReadWord(std::string_view svWord) {
    // Reached only for values starting with 'n'; "nul" or "none" are refused here.
    if (m_svText.substr(m_nPos, svWord.size()) != svWord) Refuse("expected a number, text or null");
    m_nPos += svWord.size();
  }

  // A JSON string; escapes other than \" \\ \/ and the letter escapes are kept as written.
  std::string ReadString() {
    std::string strValue;
    ++m_nPos;  // the opening quote
    while (m_nPos < m_svText.size() && m_svText[m_nPos] != '"') {
      char c = m_svText[m_nPos++];
      // A newline is refused before it is stored, which also keeps the line count in Peek correct.
      if (c == '\n') Refuse("a text runs past the end of its line");
      if (c == '\\' && m_nPos < m_svText.size()) {
        const char cEscaped = m_svText[m_nPos++];
        switch (cEscaped) {
          case 'n': c = '\n'; break;
          case 't': c = '\t'; break;
          case 'r': c = '\r'; break;
          case 'b': c = '\b'; break;
          case 'f': c = '\f'; break;
          case 'u': strValue += "\\u"; continue;
          // Any other escaped character, such as \" or \/, is stored as that character alone,
          // without its backslash.
          default: c = cEscaped; break;
        }
      }
      strValue += c;
    }
    // The loop ended at the end of the text rather than at a quote.
    if (m_nPos >= m_svText.size()) Refuse("a text has no closing quote");
    ++m_nPos;
    return strValue;
  }

  [[noreturn]] void Refuse(const std::string& strWhy) { RefuseLine(m_nLine, strWhy); }

  std::string_view m_svText;
  size_t m_nPos = 0;
  // Lines count from 1, matching the TSV reader's numbering.
  int64_t m_nLine = 1;
};

}  // namespace

std::string SXicTarget::DisplayName() const { return strName.empty() ? ShortestText(dMz) : strName; }

std::vector<SXicTarget> ParseTargets(std::string_view svText, const std::optional<STolerance>& optDefaultTolerance) {
  // A UTF-8 byte order mark, as some editors write, is not part of the first line.
  if (svText.substr(0, 3) == "\xEF\xBB\xBF") svText.remove_prefix(3);
  const std::string_view svTrimmed = Trimmed(svText);
  const std::vector<SRawTarget> vecRaw =
      !svTrimmed.empty() && svTrimmed.front() == '[' ? CTargetsJsonReader(svText).Read() : ReadTsv(svText);
  std::vector<SXicTarget> vecTargets;
  vecTargets.reserve(vecRaw.size());
  for (const SRawTarget& raw : vecRaw) vecTargets.push_back(TargetFrom(raw, optDefaultTolerance));
  // Both forms end here when empty, for example a TSV holding only its header or a JSON "[]".
  if (vecTargets.empty()) throw CQueryError("no target: the targets file lists none");
  return vecTargets;
}

std::vector<SXicTarget> ReadTargetsFile(const std::filesystem::path& path,
                                        const std::optional<STolerance>& optDefaultTolerance) {
  // Binary mode keeps CRLF line ends intact; the '\r' is skipped as a blank by Peek, by the space
  // splitter and, presumably, by Trimmed.
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  if (file) text << file.rdbuf();
  // Covers a file that fails to open as well as a read that fails part way.
  if (!file || file.bad()) throw CQueryError("targets file " + Quoted(path.string()) + " cannot be read");
  try {
    return ParseTargets(text.str(), optDefaultTolerance);
  } catch (const CQueryError& e) {
    throw CQueryError("targets file " + Quoted(path.string()) + ": " + e.what());
  }
}

}  // namespace ZENIT::QUERY
