#pragma once
// MSSpectrumParameter: one acquisition parameter of a spectrum, a group name, a name and a
// value (VT_R8 for a number, VT_BSTR for a text) fixed when the object is made.

#include <string>

#include "AutomationObject.h"
#include "Pelidor.h"

class CMSSpectrumParameter : public CAutomationObject<IMSSpectrumParameter> {
public:
  CMSSpectrumParameter();

  HRESULT Init(const std::wstring& strGroup, const std::wstring& strName, const VARIANT& value);

  STDMETHODIMP get_GroupName(BSTR* pVal) override;
  STDMETHODIMP get_ParameterName(BSTR* pVal) override;
  STDMETHODIMP get_ParameterValue(VARIANT* pVal) override;

protected:
  void FinalRelease() override;

private:
  std::wstring m_strGroup;
  std::wstring m_strName;
  VARIANT m_value;
};
