/*
 * Describes an analysis directory's analysis file for an mzML source-file entry: finds the file by
 * a case-insensitive name match, hashes its bytes in 1 MiB chunks with SHA-1, and builds a
 * percent-encoded file URI of the directory.
 */
#include "export/SourceFile.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "platform/Sha1.h"
#include "export/XmlText.h"

namespace ZENIT::EXPORT {

namespace {

constexpr std::string_view ANALYSIS_FILE_NAME = "analysis.zel";
constexpr size_t READ_CHUNK = 1 << 20;

// Folds ASCII letters only; other bytes must match exactly.
bool SameIgnoringCase(std::string_view svA, std::string_view svB) {
  if (svA.size() != svB.size()) return false;
  for (size_t i = 0; i < svA.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(svA[i]) != lower(svB[i])) return false;
  }
  return true;
}

}  // namespace

std::string FileUri(const std::string& strPath) {
  std::string strGeneric = std::filesystem::absolute(std::filesystem::path(strPath)).lexically_normal().generic_string();
  strGeneric = TextFromPath(strGeneric);
  std::string strUri = "file://";
  if (strGeneric.empty() || strGeneric.front() != '/') strUri += '/';  // "C:/..." on Windows
  for (const char c : strGeneric) {
    const auto n = static_cast<unsigned char>(c);
    const bool bKeep = (n >= 'a' && n <= 'z') || (n >= 'A' && n <= 'Z') || (n >= '0' && n <= '9') ||
                       c == '-' || c == '.' || c == '_' || c == '~' || c == '/' || c == ':';
    if (bKeep) {
      strUri += c;
    } else {
      strUri += '%';
      strUri += "0123456789ABCDEF"[n >> 4];
      strUri += "0123456789ABCDEF"[n & 15];
    }
  }
  return strUri;
}

SSourceFile DescribeAnalysisFile(const std::string& strDirectory) {
  const std::filesystem::path directory(strDirectory);
  std::filesystem::path file;
  std::error_code ec;
  // An unreadable directory sets ec and yields no entries, so it is reported as having no analysis
  // file; among case variants the first one iterated wins.
  for (const auto& entry : std::filesystem::directory_iterator(directory, ec)) {
    if (SameIgnoringCase(entry.path().filename().string(), ANALYSIS_FILE_NAME)) {
      file = entry.path();
      break;
    }
  }
  if (file.empty()) throw std::runtime_error("no analysis file in " + strDirectory);
  std::ifstream stream(file, std::ios::binary);
  if (!stream) throw std::runtime_error("cannot read " + file.string());
  PLATFORM::CSha1 sha1;
  std::vector<char> vecChunk(READ_CHUNK);
  // The read that reaches the end sets failbit yet reports its partial chunk through gcount, so
  // that chunk is hashed before the loop stops; bad() separates a read error from the end.
  while (stream) {
    stream.read(vecChunk.data(), static_cast<std::streamsize>(vecChunk.size()));
    sha1.Update(vecChunk.data(), static_cast<size_t>(stream.gcount()));
  }
  if (stream.bad()) throw std::runtime_error("cannot read " + file.string());
  SSourceFile source;
  source.strName = TextFromPath(file.filename().string());
  source.strLocation = FileUri(strDirectory);
  for (const uint8_t nByte : sha1.Final()) {
    source.strSha1 += "0123456789abcdef"[nByte >> 4];
    source.strSha1 += "0123456789abcdef"[nByte & 15];
  }
  return source;
}

}  // namespace ZENIT::EXPORT
