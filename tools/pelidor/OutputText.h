#pragma once
// Texts on their way out of the tool, which writes UTF-8 everywhere.

#include <string>

namespace ZENIT::PELIDOR {

// A text stored in the analysis (Windows-1252) as UTF-8.
std::string TextFromAnalysis(const std::string& strAnsi);

// A text made from the path given on the command line (the path itself, the analysis name, an
// error message naming the path). The path arrives in the encoding of the command line: UTF-8 is
// kept as it is, anything that is not valid UTF-8 is taken as Windows-1252.
std::string TextFromPath(const std::string& strText);

bool IsValidUtf8(const std::string& strText) noexcept;

}  // namespace ZENIT::PELIDOR
