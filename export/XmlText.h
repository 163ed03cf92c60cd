#pragma once
// Texts on their way into the exported files, which are UTF-8 throughout.

#include <cstdint>
#include <string>
#include <string_view>

namespace ZENIT::EXPORT {

// A text stored in an analysis (Windows-1252) as UTF-8 that an XML 1.0 document can hold: the
// control characters XML forbids (all below U+0020 except tab, line feed and carriage return)
// become U+FFFD, so that no stored byte can break the document.
std::string XmlSafeTextFromAnalysis(const std::string& strAnsi);

// A text that comes from a path given on the command line (an analysis name is the name of its
// directory), which arrives in the command line's encoding: valid UTF-8 is kept as it is,
// anything else is taken as Windows-1252.
std::string TextFromPath(const std::string& strText);

// The text with the five XML special characters escaped, for attribute values and content.
// Line breaks and tabs are escaped as character references so that attribute values keep them.
void AppendXmlEscaped(std::string& strOut, std::string_view svText);

// An XML name token (NCName) made from a text, for identifiers derived from names: characters
// other than ASCII letters, digits, '-', '_' and '.' become '_', and a leading character that
// cannot start a name gets a '_' before it. Never empty.
std::string MakeXmlId(std::string_view svText);

// The shortest decimal text that reads back as the same double. Non-finite values give "NaN",
// "INF" and "-INF", the forms XML Schema's xs:double uses.
void AppendDouble(std::string& strOut, double dValue);
std::string DoubleText(double dValue);

// An xs:dateTime in UTC ("2024-03-15T09:30:00Z") of a count of seconds since 1970-01-01.
std::string XmlDateTimeUtc(int64_t nSecondsSince1970);

}  // namespace ZENIT::EXPORT
