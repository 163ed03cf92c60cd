/*
 * Implements a spectrum's parameter collection, which is filled lazily. The first Count or Item
 * that finds no children reads every parameter from the access layer and wraps each in a parameter
 * object holding a copied VARIANT, keeping the names in m_vecNames in step with m_vecChildren.
 * Item takes either a name, matched exactly, or a 1-based position. Init only stores the index and
 * a share of the spectra object.
 */
#include "MSSpectrumParameters.h"

#include <memory>

#include "Conversions.h"
#include "MSSpectrumParameter.h"
#include "ResourceIds.h"

using namespace ZENIT::CORVANEACCESS;

namespace {

// Parameter types of the access layer.
constexpr int nNumberParameter = 1;
constexpr int nTextParameter = 2;

}  // namespace

CMSSpectrumParameters::CMSSpectrumParameters()
    : CAutomationObject(CLSID_MSSpectrumParameters, nullptr) {}

HRESULT CMSSpectrumParameters::Init(int nSpectrumIndex, const SpectraAccessPtr& pSpectra) {
  if (!pSpectra)
    return Error(IDS_ERROR_POINTER_ACCESS, E_FAIL);
  m_nSpectrumIndex = nSpectrumIndex;
  m_pSpectra = pSpectra;
  return S_OK;
}

HRESULT CMSSpectrumParameters::ReadParameters() {
  // Owned from here on, so that the ones not converted are freed however reading ends.
  std::vector<std::unique_ptr<ISingleParameter>> vecParameters;
  try {
    // Each pointer is wrapped as soon as it is received, so if reading throws midway the
    // parameters already received are still deleted.
    for (ISingleParameter* pParameter : m_pSpectra->GetSpectrumParameters(m_nSpectrumIndex))
      vecParameters.emplace_back(pParameter);
    for (auto& pParameter : vecParameters) {
      // A failed conversion ends the read but keeps the children added so far; since get_Count
      // reads only when there are no children, a partial read is not retried.
      HRESULT hr = AddParameter(*pParameter);
      if (FAILED(hr))
        return hr;
      // The access-layer parameter is freed once its values have been copied into the child; after
      // a failing AddParameter the vector's destructor frees the rest.
      pParameter.reset();
    }
  } catch (...) {
    return ReportException(IDS_ERROR_ACCESS);
  }
  return S_OK;
}

HRESULT CMSSpectrumParameters::AddParameter(ISingleParameter& parameter) {
  VARIANT value;
  VariantInit(&value);
  switch (parameter.GetType()) {
    case nNumberParameter: {
      double dValue = 0;
      parameter.GetDoubleValue(dValue);
      V_VT(&value) = VT_R8;
      V_R8(&value) = dValue;
      break;
    }
    case nTextParameter: {
      std::string strValue;
      parameter.GetStringValue(strValue);
      V_VT(&value) = VT_BSTR;
      V_BSTR(&value) = AnsiToBstr(strValue);
      break;
    }
    default:
      // An unknown parameter type fails before any child is made, and value is still VT_EMPTY, so
      // nothing needs clearing.
      return Error(IDS_ERROR_RETRIEVE_PARAMETER, E_FAIL);
  }
  std::wstring strName = AnsiToWide(parameter.GetName());
  std::wstring strGroup = AnsiToWide(parameter.GetGroupName());

  IMSSpectrumParameter* pChild = nullptr;
  HRESULT hr = CreateInitialised<CMSSpectrumParameter>(
      [&](CMSSpectrumParameter& child) { return child.Init(strGroup, strName, value); },
      IID_IMSSpectrumParameter, reinterpret_cast<void**>(&pChild));
  // The child's Init copied the VARIANT, so the local one, with any BSTR in it, is freed here
  // whether or not creation succeeded.
  VariantClear(&value);
  if (FAILED(hr))
    return Error(IDS_ERROR_CREATE_PARAMETER, hr);
  Trace("\nGetting Parameter Intf");
  m_vecChildren.push_back(pChild);
  // Names are appended in the same order as the children, so m_vecNames[i] names m_vecChildren[i].
  m_vecNames.push_back(strName);
  return S_OK;
}

STDMETHODIMP CMSSpectrumParameters::get_Count(LONG* pVal) {
  if (!pVal)
    return Error(IDS_ERROR_POINTER, E_POINTER);
  // A failed read is described but not returned: the count is what could be read.
  if (m_vecChildren.empty())
    ReadParameters();
  *pVal = LONG(m_vecChildren.size());
  return S_OK;
}

HRESULT CMSSpectrumParameters::FindPosition(const VARIANT& index, LONG nCount,
                                            LONG* pnPosition) {
  VARIANT value;
  VariantInit(&value);
  HRESULT hr = VariantCopyInd(&value, const_cast<VARIANT*>(&index));
  // VariantCopyInd follows a by-reference argument, so a name passed ByRef from a script is still
  // treated as a name.
  if (SUCCEEDED(hr) && V_VT(&value) == VT_BSTR) {
    std::wstring strName(V_BSTR(&value), SysStringLen(V_BSTR(&value)));
    VariantClear(&value);
    for (size_t i = 0; i < m_vecNames.size(); ++i) {
      // The comparison is exact and case-sensitive, and with duplicate names the first one wins.
      if (m_vecNames[i] == strName) {
        *pnPosition = LONG(i + 1);
        return S_OK;
      }
    }
    return Error(IDS_ERROR_PARAMETER_NOT_FOUND, E_INVALIDARG);
  }
  // Script engines pass small literals as 16-bit integers and variables by reference: any
  // value that converts to a 32-bit integer is a position.
  if (SUCCEEDED(hr))
    hr = VariantChangeType(&value, &value, 0, VT_I4);
  // A failed conversion gives position 0, which is then rejected as an index error; for example, a
  // double 2.0 becomes position 2.
  LONG nPosition = SUCCEEDED(hr) ? V_I4(&value) : 0;
  VariantClear(&value);
  if (nPosition < 1 || nPosition > nCount)
    return Error(IDS_ERROR_INDEX, E_INVALIDARG);
  *pnPosition = nPosition;
  return S_OK;
}

STDMETHODIMP CMSSpectrumParameters::get_Item(VARIANT index, IMSSpectrumParameter** pVal) {
  if (!pVal)
    return Error(IDS_ERROR_POINTER, E_POINTER);
  *pVal = nullptr;
  LONG nCount = 0;
  // Count is called for its lazy read; with a valid pointer it always returns S_OK, so its result
  // is not checked.
  get_Count(&nCount);
  LONG nPosition = 0;
  HRESULT hr = FindPosition(index, nCount, &nPosition);
  if (FAILED(hr))
    return hr;
  // FindPosition only accepts 1 to nCount, and nCount is the size of m_vecChildren, so the
  // subscript stays in range.
  hr = m_vecChildren[nPosition - 1]->QueryInterface(IID_IMSSpectrumParameter,
                                                    reinterpret_cast<void**>(pVal));
  if (FAILED(hr))
    return Error(IDS_ERROR_RETRIEVE_PARAMETER, hr);
  return S_OK;
}

void CMSSpectrumParameters::FinalRelease() {
  Trace("\nReleasing vector's MSSpectrumParameters objects");
  // ReleaseChildren is applied to the children's references, while clients keep any parameters
  // they still hold.
  ReleaseChildren(m_vecChildren);
  Trace("\nMSSpectrumParameters released");
}
