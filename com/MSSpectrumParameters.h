#pragma once
// MSSpectrumParameters: the acquisition parameters of one spectrum, read from the access layer
// on the first Count or Item and kept in the order delivered. Item takes a 1-based position or
// a parameter name (exact, case-sensitive; the first of equal names wins).

#include <string>
#include <vector>

#include "AccessLayer.h"
#include "AutomationObject.h"
#include "Pelidor.h"

class CMSSpectrumParameters : public CAutomationObject<IMSSpectrumParameters> {
public:
  CMSSpectrumParameters();

  HRESULT Init(int nSpectrumIndex, const SpectraAccessPtr& pSpectra);

  STDMETHODIMP get_Count(LONG* pVal) override;
  STDMETHODIMP get_Item(VARIANT index, IMSSpectrumParameter** pVal) override;

protected:
  void FinalRelease() override;

private:
  // Stops at the first parameter that cannot be converted; those read so far stay.
  HRESULT ReadParameters();
  HRESULT AddParameter(ZENIT::CORVANEACCESS::ISingleParameter& parameter);
  // The 1-based position an index VARIANT names, or a failure already described.
  HRESULT FindPosition(const VARIANT& index, LONG nCount, LONG* pnPosition);

  std::vector<IMSSpectrumParameter*> m_vecChildren;
  std::vector<std::wstring> m_vecNames;
  SpectraAccessPtr m_pSpectra;
  int m_nSpectrumIndex = 0;
};
