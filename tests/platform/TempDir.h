#pragma once
// A scratch directory under the system's temporary folder, removed with everything in it.

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace ZENIT::TEST {

class CTempDir {
public:
  CTempDir() {
    std::random_device rd;
    m_path = std::filesystem::temp_directory_path() / ("pelidor-test-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(m_path);
  }
  ~CTempDir() {
    std::error_code ec, ecPermissions;
    // Windows deletes no read-only file, and some tests make them.
    for (std::filesystem::recursive_directory_iterator it(m_path, ec), end; !ec && it != end; it.increment(ec))
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_write, std::filesystem::perm_options::add,
                                   ecPermissions);
    std::filesystem::remove_all(m_path, ec);
  }
  CTempDir(const CTempDir&) = delete;
  CTempDir& operator=(const CTempDir&) = delete;

  const std::filesystem::path& Path() const { return m_path; }
  // Joined as strings: a std::filesystem::path would re-encode names in the ANSI code page on
  // Windows hosts.
  std::string operator/(const std::string& strRelative) const {
    return m_path.string() + static_cast<char>(std::filesystem::path::preferred_separator) + strRelative;
  }

  std::string WriteFile(const std::string& strRelative, const std::string& strContent) const {
    const auto path = m_path / strRelative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << strContent;
    return path.string();
  }

private:
  std::filesystem::path m_path;
};

}  // namespace ZENIT::TEST
