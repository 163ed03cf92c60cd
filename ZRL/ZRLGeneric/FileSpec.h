#pragma once

#include <string>

namespace ZENIT::ZRL::GENERIC {

// A path taken apart into drive, directory, file name and extension, which join back to the
// same path. A network path keeps its "\\server" part as the drive. The drive must have one of
// the accepted forms (none, a letter drive "X:", a server "\\name"), else code 9.
class CFileSpec {
public:
  CFileSpec() = default;
  explicit CFileSpec(const std::string& strPath);

  const std::string& GetDrive() const noexcept { return m_strDrive; }
  const std::string& GetDirectory() const noexcept { return m_strDirectory; }
  const std::string& GetName() const noexcept { return m_strName; }
  const std::string& GetExtension() const noexcept { return m_strExtension; }

  std::string GetFullPath() const;
  std::string GetNameWithExtension() const;

  // Throws code 9 when the drive matches none of the accepted forms.
  void ValidateDrive() const;

  // '*' matches any run of characters, '?' one character.
  static bool MatchesWildcard(const std::string& strText, const std::string& strPattern);

private:
  std::string m_strDrive;
  std::string m_strDirectory;
  std::string m_strName;
  std::string m_strExtension;
};

}  // namespace ZENIT::ZRL::GENERIC
