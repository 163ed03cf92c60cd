#pragma once
// Applies a registry script of the classic registrar syntax:
//
//   HKCR { NoRemove CLSID { ForceRemove {guid} = s 'text' { InprocServer32 = s '%MODULE%'
//          { val ThreadingModel = s 'Apartment' } } } }
//
// Tokens are separated by white space (a braced GUID is one name). Keys nest in braces;
// "name = s 'text'" (or "= d 123") sets a key's default value and "val name = ..." a named
// value; names and texts may be quoted with apostrophes, a doubled apostrophe standing for
// one. NoRemove keys are never deleted, ForceRemove keys are deleted with everything below
// them before they are written, and removal deletes every other key the
// script names once its subkeys are gone. %NAME% is replaced textually before parsing, so a
// replacement that ends up inside quotes must have its apostrophes doubled (see Quote).

#include <windows.h>

#include <map>
#include <string>

class CRegistrar {
public:
  enum class EMode { Register, Remove };

  void AddReplacement(const std::wstring& strName, const std::wstring& strValue);
  // Text for use inside a quoted part of a script.
  static std::wstring Quote(const std::wstring& strText);

  // S_OK, a registry failure, or DISP_E_EXCEPTION for a script that does not parse.
  HRESULT Apply(const std::wstring& strScript, EMode eMode) const;
  // The script held as resource (nId, type "REGISTRY") of the module, as 8-bit ANSI text.
  HRESULT ApplyResource(HINSTANCE hModule, UINT nId, EMode eMode) const;

private:
  std::wstring Substitute(const std::wstring& strScript) const;

  std::map<std::wstring, std::wstring> m_mapReplacements;
};
