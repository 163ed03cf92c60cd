// Ownership across the automation objects: what a client still holds keeps working after the
// objects that made it are released, and releasing everything frees everything.

#include <gtest/gtest.h>

#include <windows.h>
// After windows.h, which it needs.
#include <psapi.h>

#include <iostream>

#include "ComClient.h"

namespace {

// The stand-in's analysis, whose values are known here; the shipped server's run checks the same
// on a golden analysis against the values read while the analysis was still held.
#ifndef PELIDOR_COM_FIXTURE
TEST(LifetimeTest, ObjectsStillHeldWorkAfterTheAnalysisIsReleased) {
  CRef<IMSSpectrum> spectrum;
  CRef<IMSSpectrumParameters> parameters;
  CRef<IEnumVARIANT> enumerator;
  {
    CRef<IMSAnalysis> analysis;
    OpenFakeAnalysis(L"good.d", analysis);
    CRef<IMSSpectra> spectra;
    ASSERT_EQ(S_OK, analysis->get_MSSpectra(spectra.Out()));
    ASSERT_EQ(S_OK, spectra->get_Item(2, spectrum.Out()));
    CRef<IMSSpectrum> first;
    ASSERT_EQ(S_OK, spectra->get_Item(1, first.Out()));
    ASSERT_EQ(S_OK, first->get_MSSpectrumParameters(parameters.Out()));
    CRef<IUnknown> unknown;
    ASSERT_EQ(S_OK, spectra->get__NewEnum(unknown.Out()));
    ASSERT_EQ(S_OK, unknown->QueryInterface(IID_IEnumVARIANT, enumerator.OutVoid()));
  }
  EXPECT_EQ(S_FALSE, CallServerExport(ServerModule(), "DllCanUnloadNow"));

  SVariant x, y;
  LONG nCount = 0;
  ASSERT_EQ(S_OK, spectrum->GetXYValues(0, &x, &y, &nCount));
  EXPECT_EQ(std::vector<double>{150.2}, x.Doubles());
  EXPECT_EQ(std::vector<double>{77.0}, y.Doubles());
  SVariant precursors;
  ASSERT_EQ(S_OK, spectrum->GetPrecursors(&precursors, &nCount));
  EXPECT_EQ(std::vector<double>{445.3}, precursors.Doubles());
  ASSERT_EQ(S_OK, parameters->get_Count(&nCount));
  EXPECT_EQ(3, nCount);

  // The enumerator holds the collection, and with it every spectrum.
  int nItems = 0;
  for (;;) {
    SVariant item;
    ULONG nFetched = 0;
    if (enumerator->Next(1, &item, &nFetched) != S_OK)
      break;
    ++nItems;
  }
  EXPECT_EQ(3, nItems);

  spectrum.Reset();
  parameters.Reset();
  enumerator.Reset();
  EXPECT_EQ(S_OK, CallServerExport(ServerModule(), "DllCanUnloadNow"));
}
#endif

struct SUsage {
  SIZE_T nPrivateBytes;
  DWORD nHandles;
};

// Handles are counted by probing the handle values, as Wine does not count them for us.
DWORD OpenHandles() {
  DWORD nHandles = 0;
  for (ULONG_PTR nValue = 4; nValue < 0x10000; nValue += 4) {
    DWORD nFlags = 0;
    if (GetHandleInformation(reinterpret_cast<HANDLE>(nValue), &nFlags))
      ++nHandles;
  }
  return nHandles;
}

SUsage Usage() {
  PROCESS_MEMORY_COUNTERS counters{};
  GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters));
  return {counters.PagefileUsage, OpenHandles()};
}

// Opens an analysis, reads every spectrum and parameter, releases everything.
void ReadAndRelease(const std::wstring& strPath) {
  CRef<IMSAnalysis> analysis;
  ASSERT_EQ(S_OK, CreateAnalysis(analysis.Out()));
  CText path(strPath.c_str());
  ASSERT_EQ(S_OK, analysis->Open(path.Get()));
  CRef<IMSSpectra> spectra;
  ASSERT_EQ(S_OK, analysis->get_MSSpectra(spectra.Out()));
  LONG nCount = 0;
  ASSERT_EQ(S_OK, spectra->get_Count(&nCount));
  for (LONG i = 1; i <= nCount; ++i) {
    CRef<IMSSpectrum> spectrum;
    ASSERT_EQ(S_OK, spectra->get_Item(i, spectrum.Out()));
    SVariant x, y;
    LONG n = 0;
    ASSERT_EQ(S_OK, spectrum->GetXYValues(1, &x, &y, &n));
    CRef<IMSSpectrumParameters> parameters;
    ASSERT_EQ(S_OK, spectrum->get_MSSpectrumParameters(parameters.Out()));
    ASSERT_EQ(S_OK, parameters->get_Count(&n));
  }
}

// The analyses the loop opens: the stand-in's, and the fixtures when the server reads real
// ones (PELIDOR_COM_FIXTURE names one).
std::vector<std::wstring> LoopAnalyses() {
  std::vector<std::wstring> vecPaths{FakeAnalysisPath(L"good.d")};
#ifdef PELIDOR_COM_FIXTURE
  vecPaths = {WindowsPath(PELIDOR_COM_FIXTURE)};
#endif
  return vecPaths;
}

TEST(LifetimeTest, ThousandOpenedAndReleasedAnalysesLeaveNoMemoryOrHandlesBehind) {
  for (const std::wstring& strPath : LoopAnalyses()) {
    for (int i = 0; i < 50; ++i)
      ReadAndRelease(strPath);
    SUsage before = Usage();
    for (int i = 0; i < 1000; ++i)
      ReadAndRelease(strPath);
    SUsage after = Usage();
    std::wcout << L"1000 analyses of " << strPath << L": private bytes " << before.nPrivateBytes
               << L" -> " << after.nPrivateBytes << L", handles " << before.nHandles << L" -> "
               << after.nHandles << std::endl;
    EXPECT_LE(after.nHandles, before.nHandles + 2);
    EXPECT_LE(after.nPrivateBytes, before.nPrivateBytes + 256 * 1024);
  }
  EXPECT_EQ(S_OK, CallServerExport(ServerModule(), "DllCanUnloadNow"));
}

}  // namespace
