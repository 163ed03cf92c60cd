#pragma once
// MSAnalysis: the one class a client creates. Open reads one analysis directory through the
// access layer, keeps its five descriptive fields and makes its spectra collection; every
// property fails with "Open() must be called first" until an Open has succeeded, and a second
// Open never replaces the first analysis.

#include <string>

#include "AccessLayer.h"
#include "AutomationObject.h"
#include "Pelidor.h"

class CMSAnalysis : public CAutomationObject<IMSAnalysis> {
public:
  explicit CMSAnalysis(IUnknown* pOuter);

  STDMETHODIMP get_MSSpectra(IMSSpectra** pVal) override;
  STDMETHODIMP Open(BSTR DataFilePath) override;
  STDMETHODIMP get_OperatorName(BSTR* pVal) override;
  STDMETHODIMP get_AnalysisName(BSTR* pVal) override;
  STDMETHODIMP get_AnalysisDateTime(DATE* pVal) override;
  STDMETHODIMP get_SampleName(BSTR* pVal) override;
  STDMETHODIMP get_MethodName(BSTR* pVal) override;

protected:
  void FinalRelease() override;

private:
  HRESULT GetText(const std::wstring& strText, BSTR* pVal);
  // Fills the fields in a fixed order; the first failure leaves the rest empty and is
  // described, but does not make Open fail.
  void ReadFields();

  IMSSpectra* m_pSpectra = nullptr;
  AnalysisAccessPtr m_pAccess;
  bool m_bOpen = false;
  std::wstring m_strMethodName;
  std::wstring m_strSampleName;
  DATE m_dateAnalysis = 0;
  std::wstring m_strAnalysisName;
  std::wstring m_strOperatorName;
};
