#include "ZRL/ZRLGeneric/FileSpec.h"

#include <utility>

#include "platform/FileSystem.h"
#include "ZRL/ZRLGeneric/ZrlConstants.h"
#include "ZRL/ZRLGeneric/ZrlSuppException.h"

namespace ZENIT::ZRL::GENERIC {

namespace {

constexpr const char* SOURCE_UNIT = "ZRL\\ZRLGeneric\\FileSpec";
constexpr int32_t LINE_VALIDATE_DRIVE = 532;

// Drive forms accepted: no drive, a letter drive, a network server.
constexpr const char* s_arrDrivePatterns[] = {"", "?:", "\\\\*"};

constexpr const char* NETWORK_PREFIX = "\\\\";

}  // namespace

CFileSpec::CFileSpec(const std::string& strPath) {
  PLATFORM::SPathParts parts = PLATFORM::SplitPath(strPath);
  m_strDrive = std::move(parts.strDrive);
  m_strDirectory = std::move(parts.strDir);
  m_strName = std::move(parts.strName);
  m_strExtension = std::move(parts.strExt);
  if (m_strDirectory.starts_with(NETWORK_PREFIX)) {
    // "\\server\share\dir\": the server belongs to the drive.
    const size_t nServerEnd = m_strDirectory.find('\\', 2);
    const size_t nSplit = nServerEnd == std::string::npos ? m_strDirectory.size() : nServerEnd;
    m_strDrive += m_strDirectory.substr(0, nSplit);
    m_strDirectory.erase(0, nSplit);
  }
  ValidateDrive();
}

std::string CFileSpec::GetFullPath() const {
  return m_strDrive + m_strDirectory + m_strName + m_strExtension;
}

std::string CFileSpec::GetNameWithExtension() const { return m_strName + m_strExtension; }

void CFileSpec::ValidateDrive() const {
  for (const char* pszPattern : s_arrDrivePatterns)
    if (MatchesWildcard(m_strDrive, pszPattern)) return;
  throw CZrlSuppException(ZRLERR_BAD_DRIVE_NAME, m_strDrive, SOURCE_UNIT, LINE_VALIDATE_DRIVE);
}

bool CFileSpec::MatchesWildcard(const std::string& strText, const std::string& strPattern) {
  // Greedy match that backs up to the last '*' on a mismatch: linear in practice and never
  // worse than text length times pattern length.
  size_t t = 0, p = 0;
  size_t nStar = std::string::npos, nStarText = 0;
  while (t < strText.size()) {
    if (p < strPattern.size() && strPattern[p] == '*') {
      nStar = p++;
      nStarText = t;
    } else if (p < strPattern.size() && (strPattern[p] == '?' || strPattern[p] == strText[t])) {
      ++t;
      ++p;
    } else if (nStar != std::string::npos) {
      p = nStar + 1;
      t = ++nStarText;
    } else {
      return false;
    }
  }
  while (p < strPattern.size() && strPattern[p] == '*') ++p;
  return p == strPattern.size();
}

}  // namespace ZENIT::ZRL::GENERIC
