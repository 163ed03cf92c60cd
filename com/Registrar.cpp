/*
 * Turns a registry script into trees and applies them. Substitute first replaces each %NAME% with
 * its registered replacement. CScriptParser then builds one SKey tree per root. RegisterKey or
 * RemoveKey walks each tree depth first. The whole script is parsed before any key is touched, so
 * a syntax error changes nothing in the registry.
 */
#include "Registrar.h"

#include <cwctype>
#include <memory>
#include <vector>

#include "Conversions.h"

namespace {

// A script as a tree: keys with their flags, default value, named values and subkeys.
struct SValue {
  std::wstring strName;  // empty for the default value
  // Selects the REG_DWORD in nNumber over the REG_SZ in strText.
  bool bNumber = false;
  std::wstring strText;
  DWORD nNumber = 0;
};

struct SKey {
  std::wstring strName;
  // The parser sets at most one of the two flags on a key.
  bool bNoRemove = false;
  bool bForceRemove = false;
  std::vector<SValue> vecValues;
  std::vector<SKey> vecSubkeys;
};

class CScriptParser {
public:
  // Only a reference to the script is kept, so the parser must not outlive the string it was built
  // from.
  explicit CScriptParser(const std::wstring& strScript) : m_strScript(strScript) {}

  // The root keys with their trees; false for a syntax error.
  bool ParseRoots(std::vector<std::pair<HKEY, SKey>>& vecRoots) {
    std::wstring strToken;
    while (NextToken(strToken)) {
      HKEY hRoot = RootKey(strToken);
      SKey root;
      // Each root name must be followed by an opening brace. The root's own entries become its
      // SKey, but only its subkeys are applied.
      if (!hRoot || !NextToken(strToken) || strToken != L"{" || !ParseBody(root))
        return false;
      vecRoots.emplace_back(hRoot, std::move(root));
    }
    // NextToken returns false both at the end of the script and on an unterminated quote. m_bValid
    // tells the two apart.
    return m_bValid;
  }

private:
  static HKEY RootKey(const std::wstring& strName) {
    static const std::pair<const wchar_t*, HKEY> aRoots[] = {
        {L"HKCR", HKEY_CLASSES_ROOT},  {L"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
        {L"HKCU", HKEY_CURRENT_USER},  {L"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
        {L"HKLM", HKEY_LOCAL_MACHINE}, {L"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
        {L"HKU", HKEY_USERS},          {L"HKEY_USERS", HKEY_USERS}};
    // Comparison ignores case, so "hkcr" and "HKEY_CLASSES_ROOT" both name the classes root.
    for (const auto& root : aRoots)
      if (_wcsicmp(root.first, strName.c_str()) == 0)
        return root.second;
    return nullptr;
  }

  // Reads the entries of a key up to its closing brace.
  bool ParseBody(SKey& key) {
    std::wstring strToken;
    while (NextToken(strToken)) {
      if (strToken == L"}")
        return true;
      if (_wcsicmp(strToken.c_str(), L"val") == 0) {
        SValue value;
        if (!NextToken(value.strName) || !ParseAssignment(value))
          return false;
        key.vecValues.push_back(std::move(value));
        continue;
      }
      SKey subkey;
      if (_wcsicmp(strToken.c_str(), L"NoRemove") == 0)
        subkey.bNoRemove = true;
      else if (_wcsicmp(strToken.c_str(), L"ForceRemove") == 0)
        subkey.bForceRemove = true;
      // A flag must be followed by the key's name.
      if ((subkey.bNoRemove || subkey.bForceRemove) && !NextToken(strToken))
        return false;
      subkey.strName = strToken;
      if (!ParseKeyTail(subkey))
        return false;
      key.vecSubkeys.push_back(std::move(subkey));
    }
    return false;
  }

  // After a key's name: an optional "= value" and an optional body in braces.
  bool ParseKeyTail(SKey& key) {
    size_t nMark = m_nPos;
    std::wstring strToken;
    // One token is read ahead and the position rewound. In "InprocServer32 = s 'x' { ... }" the
    // "=" is given back to ParseAssignment, the mark moves past 'x', and the "{" opens the body. A
    // following name such as "Foo" is rewound so ParseBody reads it as a sibling.
    if (NextToken(strToken) && strToken == L"=") {
      m_nPos = nMark;
      SValue value;
      if (!ParseAssignment(value))
        return false;
      key.vecValues.push_back(std::move(value));
      nMark = m_nPos;
      if (!NextToken(strToken))
        return m_bValid;
    }
    // Without "=", a key is either followed by a body or by nothing, in which case the token read
    // ahead is given back.
    if (strToken == L"{")
      return ParseBody(key);
    m_nPos = nMark;
    return m_bValid;
  }

  // "= s 'text'" or "= d number".
  bool ParseAssignment(SValue& value) {
    std::wstring strEquals, strType, strData;
    if (!NextToken(strEquals) || strEquals != L"=" || !NextToken(strType) ||
        !NextToken(strData))
      return false;
    if (_wcsicmp(strType.c_str(), L"s") == 0) {
      value.strText = strData;
      return true;
    }
    if (_wcsicmp(strType.c_str(), L"d") == 0) {
      wchar_t* pEnd = nullptr;
      value.bNumber = true;
      // Base 0 follows the number's prefix: "0x10" gives 16 and "010" gives 8. The value is
      // accepted only if the whole token was consumed.
      value.nNumber = DWORD(wcstoul(strData.c_str(), &pEnd, 0));
      return pEnd && *pEnd == L'\0' && !strData.empty();
    }
    return false;
  }

  // Tokens are separated by white space, so a braced GUID is one name; a quoted token may
  // hold anything.
  bool NextToken(std::wstring& strToken) {
    strToken.clear();
    while (m_nPos < m_strScript.size() && std::iswspace(m_strScript[m_nPos]))
      ++m_nPos;
    if (m_nPos >= m_strScript.size())
      return false;
    wchar_t c = m_strScript[m_nPos];
    if (c == L'\'') {
      for (++m_nPos; m_nPos < m_strScript.size(); ++m_nPos) {
        if (m_strScript[m_nPos] == L'\'') {
          // A doubled apostrophe inside quotes stands for one, so 'it''s' reads as it's.
          if (m_nPos + 1 < m_strScript.size() && m_strScript[m_nPos + 1] == L'\'') {
            strToken += L'\'';
            ++m_nPos;
            continue;
          }
          ++m_nPos;
          return true;
        }
        strToken += m_strScript[m_nPos];
      }
      m_bValid = false;  // unterminated quote
      return false;
    }
    // An unquoted token runs to the next white space, so "{" and "}" are tokens only when space
    // surrounds them.
    while (m_nPos < m_strScript.size() && !std::iswspace(m_strScript[m_nPos]))
      strToken += m_strScript[m_nPos++];
    return true;
  }

  const std::wstring& m_strScript;
  size_t m_nPos = 0;
  bool m_bValid = true;
};

LONG SetValue(HKEY hKey, const SValue& value) {
  // An empty name passes null and so writes the key's default value.
  const wchar_t* pszName = value.strName.empty() ? nullptr : value.strName.c_str();
  if (value.bNumber)
    return RegSetValueExW(hKey, pszName, 0, REG_DWORD,
                          reinterpret_cast<const BYTE*>(&value.nNumber), sizeof(DWORD));
  // The size counts the terminating null: "abc" is written as 8 bytes.
  return RegSetValueExW(hKey, pszName, 0, REG_SZ,
                        reinterpret_cast<const BYTE*>(value.strText.c_str()),
                        DWORD((value.strText.size() + 1) * sizeof(wchar_t)));
}

LONG RegisterKey(HKEY hParent, const SKey& key) {
  // The old tree is deleted first; a failure, such as the key not existing yet, is ignored.
  if (key.bForceRemove)
    RegDeleteTreeW(hParent, key.strName.c_str());
  HKEY hKey = nullptr;
  LONG nError = RegCreateKeyExW(hParent, key.strName.c_str(), 0, nullptr, 0,
                                KEY_READ | KEY_WRITE, nullptr, &hKey, nullptr);
  // Values are written before subkeys, and the first failure stops the rest. The key is still
  // closed on the way out.
  for (size_t i = 0; nError == ERROR_SUCCESS && i < key.vecValues.size(); ++i)
    nError = SetValue(hKey, key.vecValues[i]);
  for (size_t i = 0; nError == ERROR_SUCCESS && i < key.vecSubkeys.size(); ++i)
    nError = RegisterKey(hKey, key.vecSubkeys[i]);
  if (hKey)
    RegCloseKey(hKey);
  return nError;
}

// A key the script does not own outright is deleted only once nothing is left below it, so
// that keys of other servers under it survive.
void RemoveKey(HKEY hParent, const SKey& key) {
  if (key.bForceRemove) {
    RegDeleteTreeW(hParent, key.strName.c_str());
    return;
  }
  HKEY hKey = nullptr;
  if (RegOpenKeyExW(hParent, key.strName.c_str(), 0, KEY_READ | KEY_WRITE, &hKey) !=
      ERROR_SUCCESS)
    return;
  for (const SKey& subkey : key.vecSubkeys)
    RemoveKey(hKey, subkey);
  // The default value is not deleted on its own; it goes with the key if the key is deleted.
  for (const SValue& value : key.vecValues)
    if (!value.strName.empty())
      RegDeleteValueW(hKey, value.strName.c_str());
  RegCloseKey(hKey);
  if (!key.bNoRemove)
    RegDeleteKeyW(hParent, key.strName.c_str());
}

}  // namespace

void CRegistrar::AddReplacement(const std::wstring& strName, const std::wstring& strValue) {
  // A later replacement under the same name overwrites the earlier one.
  m_mapReplacements[strName] = strValue;
}

std::wstring CRegistrar::Quote(const std::wstring& strText) {
  std::wstring strQuoted;
  for (wchar_t c : strText) {
    strQuoted += c;
    // Doubles each apostrophe, so it's becomes it''s and reads back as one token.
    if (c == L'\'')
      strQuoted += L'\'';
  }
  return strQuoted;
}

std::wstring CRegistrar::Substitute(const std::wstring& strScript) const {
  std::wstring strResult;
  for (size_t nPos = 0; nPos < strScript.size();) {
    // An unknown or unclosed %NAME% is left as it stands. Only its first "%" is copied, and
    // scanning resumes after it, so "100% of %X%" with X known still replaces %X%.
    size_t nEnd = strScript[nPos] == L'%' ? strScript.find(L'%', nPos + 1) : std::wstring::npos;
    if (nEnd != std::wstring::npos) {
      auto it = m_mapReplacements.find(strScript.substr(nPos + 1, nEnd - nPos - 1));
      if (it != m_mapReplacements.end()) {
        strResult += it->second;
        nPos = nEnd + 1;
        continue;
      }
    }
    strResult += strScript[nPos++];
  }
  return strResult;
}

HRESULT CRegistrar::Apply(const std::wstring& strScript, EMode eMode) const {
  std::wstring strText = Substitute(strScript);
  std::vector<std::pair<HKEY, SKey>> vecRoots;
  if (!CScriptParser(strText).ParseRoots(vecRoots))
    return DISP_E_EXCEPTION;
  for (const auto& root : vecRoots) {
    for (const SKey& key : root.second.vecSubkeys) {
      // Removal carries on past keys that cannot be opened or deleted. Registration stops at the
      // first error and returns it.
      if (eMode == EMode::Remove) {
        RemoveKey(root.first, key);
        continue;
      }
      LONG nError = RegisterKey(root.first, key);
      if (nError != ERROR_SUCCESS)
        return HRESULT_FROM_WIN32(nError);
    }
  }
  return S_OK;
}

HRESULT CRegistrar::ApplyResource(HINSTANCE hModule, UINT nId, EMode eMode) const {
  HRSRC hResource = FindResourceW(hModule, MAKEINTRESOURCEW(nId), L"REGISTRY");
  HGLOBAL hData = hResource ? LoadResource(hModule, hResource) : nullptr;
  const char* pData = hData ? static_cast<const char*>(LockResource(hData)) : nullptr;
  if (!pData)
    return HRESULT_FROM_WIN32(ERROR_RESOURCE_DATA_NOT_FOUND);
  // Resource data carries no terminator, so its length comes from SizeofResource.
  std::string strScript(pData, SizeofResource(hModule, hResource));
  return Apply(AnsiToWide(strScript), eMode);
}
