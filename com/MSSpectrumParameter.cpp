#include "MSSpectrumParameter.h"

#include <oleauto.h>

CMSSpectrumParameter::CMSSpectrumParameter()
    : CAutomationObject(CLSID_MSSpectrumParameter, nullptr) {
  VariantInit(&m_value);
}

HRESULT CMSSpectrumParameter::Init(const std::wstring& strGroup, const std::wstring& strName,
                                   const VARIANT& value) {
  m_strGroup = strGroup;
  m_strName = strName;
  return VariantCopy(&m_value, const_cast<VARIANT*>(&value));
}

namespace {

// A null out pointer is tolerated here: these getters never fail.
HRESULT CopyText(const std::wstring& strText, BSTR* pVal) {
  if (pVal)
    *pVal = SysAllocStringLen(strText.data(), UINT(strText.size()));
  return S_OK;
}

}  // namespace

STDMETHODIMP CMSSpectrumParameter::get_GroupName(BSTR* pVal) { return CopyText(m_strGroup, pVal); }

STDMETHODIMP CMSSpectrumParameter::get_ParameterName(BSTR* pVal) {
  return CopyText(m_strName, pVal);
}

STDMETHODIMP CMSSpectrumParameter::get_ParameterValue(VARIANT* pVal) {
  if (!pVal)
    return E_POINTER;
  // The caller's VARIANT is cleared first, as for any VARIANT result of automation.
  return VariantCopy(pVal, &m_value);
}

void CMSSpectrumParameter::FinalRelease() {
  Trace("\nMSSpectrumParameters::FinalRelease()");
  VariantClear(&m_value);
}
