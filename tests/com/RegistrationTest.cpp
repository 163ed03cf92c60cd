// Registration, the exported functions and the class factory, through the COM runtime.

#include <gtest/gtest.h>

#include "ComClient.h"

namespace {

// Checks what DllRegisterServer writes below HKEY_CLASSES_ROOT for each of the six classes and
// what DllUnregisterServer removes. It also checks that only MSAnalysis has a class object and is
// creatable, and how its factory handles aggregation, unknown interfaces and server locks. Last,
// it checks which names and dispatch identifiers the type library publishes. aClasses drives most
// loops by pairing each class name with its CLSID. The ProgIDs are "Pelidor." plus the name, with
// ".1" added for the versioned form. Registry reads go through KeyExists and ValueOf.
struct SClass {
  const wchar_t* pszName;
  const CLSID* pclsid;
};

// Later loops compare pclsid by address with &CLSID_MSAnalysis, so each entry must point at the
// global CLSID itself, not at a copy.
const SClass aClasses[] = {
    {L"MSAnalysis", &CLSID_MSAnalysis},
    {L"MSSpectra", &CLSID_MSSpectra},
    {L"MSSpectrum", &CLSID_MSSpectrum},
    {L"MSSpectrumEnumerator", &CLSID_MSSpectrumEnumerator},
    {L"MSSpectrumParameters", &CLSID_MSSpectrumParameters},
    {L"MSSpectrumParameter", &CLSID_MSSpectrumParameter},
};

// Registry keys and values hold GUIDs in this braced text form; 40 characters hold the 38
// characters plus the terminator. The return value is ignored, so a failure yields the empty
// string left by the zeroed buffer.
std::wstring GuidText(REFGUID guid) {
  WCHAR sz[40] = {};
  StringFromGUID2(guid, sz, 40);
  return sz;
}

// Opens the key for reading only to prove it exists, then closes the handle at once.
bool KeyExists(const std::wstring& strKey) {
  HKEY hKey = nullptr;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, strKey.c_str(), 0, KEY_READ, &hKey) != ERROR_SUCCESS)
    return false;
  RegCloseKey(hKey);
  return true;
}

// The text of a value of a key below HKCR; "<missing>" when there is none.
std::wstring ValueOf(const std::wstring& strKey, const wchar_t* pszValue = nullptr) {
  // RegGetValueW takes the buffer size in bytes, hence sizeof rather than a count of characters.
  // RRF_RT_REG_SZ accepts only string values, so a value of any other type also reads as
  // "<missing>". A null pszValue reads the key's default value.
  WCHAR sz[1024] = {};
  DWORD nSize = sizeof(sz);
  if (RegGetValueW(HKEY_CLASSES_ROOT, strKey.c_str(), pszValue, RRF_RT_REG_SZ, nullptr, sz,
                   &nSize) != ERROR_SUCCESS)
    return L"<missing>";
  return sz;
}

// A copy of the server in a folder whose name holds an apostrophe.
std::wstring CopyServerToApostropheFolder() {
  WCHAR szTemp[MAX_PATH];
  GetTempPathW(MAX_PATH, szTemp);
  std::wstring strFolder = std::wstring(szTemp) + L"Pelidor's server";
  CreateDirectoryW(strFolder.c_str(), nullptr);
  std::wstring strCopy = strFolder + L"\\pelidor copy.dll";
  CopyFileW(ServerPath().c_str(), strCopy.c_str(), FALSE);
  return strCopy;
}

class RegistrationTest : public testing::Test {
protected:
  // Tests that re-register or unregister leave the run's own registration in place.
  void TearDown() override { CallServerExport(ServerModule(), "DllRegisterServer"); }
};

// For each class, both ProgIDs name the class and its CLSID, and CurVer leads from the
// version-independent ProgID to the versioned one. The CLSID key links back to both ProgIDs and to
// the type library, and names the loaded server with the Apartment threading model.
TEST_F(RegistrationTest, WritesProgIdsAndClassKeysOfEveryClass) {
  for (const SClass& c : aClasses) {
    SCOPED_TRACE(c.pszName);
    std::wstring strProgId = std::wstring(L"Pelidor.") + c.pszName;
    std::wstring strClassText = std::wstring(c.pszName) + L" Class";
    std::wstring strClsid = GuidText(*c.pclsid);
    std::wstring strClassKey = L"CLSID\\" + strClsid;
    EXPECT_EQ(strClassText, ValueOf(strProgId + L".1"));
    EXPECT_EQ(strClsid, ValueOf(strProgId + L".1\\CLSID"));
    EXPECT_EQ(strClassText, ValueOf(strProgId));
    EXPECT_EQ(strClsid, ValueOf(strProgId + L"\\CLSID"));
    EXPECT_EQ(strProgId + L".1", ValueOf(strProgId + L"\\CurVer"));
    EXPECT_EQ(strClassText, ValueOf(strClassKey));
    EXPECT_EQ(strProgId + L".1", ValueOf(strClassKey + L"\\ProgID"));
    EXPECT_EQ(strProgId, ValueOf(strClassKey + L"\\VersionIndependentProgID"));
    EXPECT_TRUE(KeyExists(strClassKey + L"\\Programmable"));
    EXPECT_EQ(ServerPath(), ValueOf(strClassKey + L"\\InprocServer32"));
    EXPECT_EQ(L"Apartment", ValueOf(strClassKey + L"\\InprocServer32", L"ThreadingModel"));
    EXPECT_EQ(GuidText(LIBID_PELIDORLib), ValueOf(strClassKey + L"\\TypeLib"));
  }
  EXPECT_TRUE(KeyExists(L"TypeLib\\" + GuidText(LIBID_PELIDORLib) + L"\\1.0"));
}

// Only the keys for these classes go; the shared CLSID root must survive. Afterwards creation
// fails both through CreateAnalysis, with CO_E_CLASSSTRING, and through CoCreateInstance by CLSID,
// with REGDB_E_CLASSNOTREG.
TEST_F(RegistrationTest, UnregisteringRemovesEveryKeyItWroteButKeepsTheClsidRoot) {
  ASSERT_EQ(S_OK, CallServerExport(ServerModule(), "DllUnregisterServer"));
  for (const SClass& c : aClasses) {
    SCOPED_TRACE(c.pszName);
    std::wstring strProgId = std::wstring(L"Pelidor.") + c.pszName;
    EXPECT_FALSE(KeyExists(strProgId));
    EXPECT_FALSE(KeyExists(strProgId + L".1"));
    EXPECT_FALSE(KeyExists(L"CLSID\\" + GuidText(*c.pclsid)));
  }
  EXPECT_TRUE(KeyExists(L"CLSID"));
  EXPECT_FALSE(KeyExists(L"TypeLib\\" + GuidText(LIBID_PELIDORLib) + L"\\1.0"));
  CRef<IMSAnalysis> analysis;
  EXPECT_EQ(CO_E_CLASSSTRING, CreateAnalysis(analysis.Out()));
  EXPECT_EQ(REGDB_E_CLASSNOTREG, CoCreateInstance(CLSID_MSAnalysis, nullptr, CLSCTX_INPROC_SERVER,
                                                  IID_IMSAnalysis, analysis.OutVoid()));
}

TEST_F(RegistrationTest, ServerInAFolderWithAnApostropheRegistersItsPathAndIsCreated) {
  std::wstring strCopy = CopyServerToApostropheFolder();
  HMODULE hCopy = LoadLibraryW(strCopy.c_str());
  ASSERT_NE(nullptr, hCopy);
  ASSERT_EQ(S_OK, CallServerExport(hCopy, "DllRegisterServer"));
  // The path holds an apostrophe and a space, and it must reach InprocServer32 exactly as the
  // copy's full path.
  EXPECT_EQ(strCopy, ValueOf(L"CLSID\\" + GuidText(CLSID_MSAnalysis) + L"\\InprocServer32"));

  CRef<IMSAnalysis> analysis;
  // Creation now loads the copy, because its registration rewrote the MSAnalysis InprocServer32
  // path.
  ASSERT_EQ(S_OK, CreateAnalysis(analysis.Out()));
  // The object comes from the copy: it holds a lock there, not in the run's own server.
  EXPECT_EQ(S_FALSE, CallServerExport(hCopy, "DllCanUnloadNow"));
  // Releasing the only object drops the copy's lock count to zero, so it may unload.
  analysis.Reset();
  EXPECT_EQ(S_OK, CallServerExport(hCopy, "DllCanUnloadNow"));

  // TearDown then registers the run's own server again, putting its path back.
  ASSERT_EQ(S_OK, CallServerExport(hCopy, "DllUnregisterServer"));
  EXPECT_FALSE(KeyExists(L"Pelidor.MSAnalysis"));
  EXPECT_FALSE(KeyExists(L"Pelidor.MSAnalysis.1"));
}

// DllGetClassObject is called straight from the loaded module, bypassing the registry. Only the
// MSAnalysis CLSID gets a factory, and CoGetClassObject passes the same refusal on for MSSpectrum.
TEST(ClassObjectTest, OnlyMSAnalysisHasAClassObject) {
  using DllGetClassObjectFn = HRESULT(WINAPI*)(REFCLSID, REFIID, void**);
  auto pfnGetClassObject = reinterpret_cast<DllGetClassObjectFn>(
      reinterpret_cast<void*>(GetProcAddress(ServerModule(), "DllGetClassObject")));
  ASSERT_NE(nullptr, pfnGetClassObject);
  for (const SClass& c : aClasses) {
    SCOPED_TRACE(c.pszName);
    CRef<IClassFactory> factory;
    HRESULT hr = pfnGetClassObject(*c.pclsid, IID_IClassFactory, factory.OutVoid());
    // Compares pointers, so it relies on aClasses holding &CLSID_MSAnalysis itself.
    EXPECT_EQ(c.pclsid == &CLSID_MSAnalysis ? S_OK : CLASS_E_CLASSNOTAVAILABLE, hr);
  }
  CRef<IClassFactory> factory;
  EXPECT_EQ(CLASS_E_CLASSNOTAVAILABLE,
            CoGetClassObject(CLSID_MSSpectrum, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                             factory.OutVoid()));
}

// A minimal outer object: it only hands its own identity to the inner one.
class COuter : public IUnknown {
public:
  // IUnknown is answered by the outer object itself; every other interface is forwarded to the
  // inner object. Before m_pInner is set, the answer is E_NOINTERFACE.
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    if (IsEqualIID(riid, IID_IUnknown)) {
      *ppv = this;
      AddRef();
      return S_OK;
    }
    return m_pInner ? m_pInner->QueryInterface(riid, ppv) : E_NOINTERFACE;
  }
  // The counts never delete the object, since it lives on the stack. Starting from 1, the count
  // returns to 1 only when every reference taken through it has been released.
  STDMETHODIMP_(ULONG) AddRef() override { return ++m_nRef; }
  STDMETHODIMP_(ULONG) Release() override { return --m_nRef; }
  // The inner object's own IUnknown, which CreateInstance fills in; the test releases it by hand.
  IUnknown* m_pInner = nullptr;
  ULONG m_nRef = 1;
};

// An aggregated object may only be created when IID_IUnknown is asked for. Asking for IMSAnalysis
// with an outer object is refused and leaves the out-pointer null.
TEST(ClassFactoryTest, AggregationOnlyThroughIUnknown) {
  CRef<IClassFactory> factory;
  ASSERT_EQ(S_OK, CoGetClassObject(CLSID_MSAnalysis, CLSCTX_INPROC_SERVER, nullptr,
                                   IID_IClassFactory, factory.OutVoid()));
  COuter outer;
  CRef<IMSAnalysis> refused;
  EXPECT_EQ(CLASS_E_NOAGGREGATION,
            factory->CreateInstance(&outer, IID_IMSAnalysis, refused.OutVoid()));
  EXPECT_EQ(nullptr, refused.Get());

  ASSERT_EQ(S_OK, factory->CreateInstance(&outer, IID_IUnknown,
                                          reinterpret_cast<void**>(&outer.m_pInner)));
  // Interfaces of the inner object answer with the outer object's identity.
  CRef<IMSAnalysis> analysis;
  // The inner IUnknown does not forward, so it hands out the inner IMSAnalysis. The QueryInterface
  // of that interface forwards to the outer object.
  ASSERT_EQ(S_OK, outer.m_pInner->QueryInterface(IID_IMSAnalysis, analysis.OutVoid()));
  IUnknown* pIdentity = nullptr;
  ASSERT_EQ(S_OK, analysis->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&pIdentity)));
  EXPECT_EQ(static_cast<IUnknown*>(&outer), pIdentity);
  pIdentity->Release();
  analysis.Reset();
  outer.m_pInner->Release();
  // References through the inner's interfaces count on the outer object, so the count is back at 1
  // only after pIdentity and analysis are both released.
  EXPECT_EQ(1u, outer.m_nRef);
}

// The object created for an unsupported interface must be destroyed inside CreateInstance. If it
// survived, DllCanUnloadNow would report S_FALSE after the factory is released.
TEST(ClassFactoryTest, ThrowsAwayTheObjectWhenTheInterfaceIsUnknown) {
  CRef<IClassFactory> factory;
  ASSERT_EQ(S_OK, CoGetClassObject(CLSID_MSAnalysis, CLSCTX_INPROC_SERVER, nullptr,
                                   IID_IClassFactory, factory.OutVoid()));
  CRef<IEnumVARIANT> wrong;
  EXPECT_EQ(E_NOINTERFACE, factory->CreateInstance(nullptr, IID_IEnumVARIANT, wrong.OutVoid()));
  factory.Reset();
  EXPECT_EQ(S_OK, CallServerExport(ServerModule(), "DllCanUnloadNow"));
}

// The factory is still held during both checks. So holding the factory does not keep the server
// loaded; only the LockServer count does.
TEST(ClassFactoryTest, LockServerKeepsTheLibraryLoaded) {
  CRef<IClassFactory> factory;
  ASSERT_EQ(S_OK, CoGetClassObject(CLSID_MSAnalysis, CLSCTX_INPROC_SERVER, nullptr,
                                   IID_IClassFactory, factory.OutVoid()));
  ASSERT_EQ(S_OK, factory->LockServer(TRUE));
  EXPECT_EQ(S_FALSE, CallServerExport(ServerModule(), "DllCanUnloadNow"));
  ASSERT_EQ(S_OK, factory->LockServer(FALSE));
  EXPECT_EQ(S_OK, CallServerExport(ServerModule(), "DllCanUnloadNow"));
}

TEST(TypeLibraryTest, PublishesTheMembersByTheirNamesAndDispatchIdentifiers) {
  CRef<ITypeLib> typeLib;
  // Loads version 1.0 of the registered library for locale 0x409; index -1 in GetDocumentation
  // asks for the library itself.
  ASSERT_EQ(S_OK, LoadRegTypeLib(LIBID_PELIDORLib, 1, 0, 0x409, typeLib.Out()));
  CText name, doc;
  ASSERT_EQ(S_OK, typeLib->GetDocumentation(-1, name.Out(), doc.Out(), nullptr, nullptr));
  EXPECT_EQ(L"PELIDORLib", name.Str());
  EXPECT_EQ(L"Pelidor 1.0 Type Library", doc.Str());

  struct SMember {
    const IID* piid;
    const wchar_t* pszMember;
    DISPID dispId;
    const wchar_t* pszParameter;  // second name asked for, with the member
  };
  const SMember aMembers[] = {
      {&IID_IMSAnalysis, L"MSSpectra", 1, nullptr},
      {&IID_IMSAnalysis, L"Open", 2, L"DataFilePath"},
      {&IID_IMSAnalysis, L"OperatorName", 3, nullptr},
      {&IID_IMSAnalysis, L"AnalysisName", 4, nullptr},
      {&IID_IMSAnalysis, L"AnalysisDateTime", 5, nullptr},
      {&IID_IMSAnalysis, L"SampleName", 6, nullptr},
      {&IID_IMSAnalysis, L"MethodName", 7, nullptr},
      {&IID_IMSSpectra, L"Count", 1, nullptr},
      {&IID_IMSSpectra, L"_NewEnum", DISPID_NEWENUM, nullptr},
      {&IID_IMSSpectra, L"Item", DISPID_VALUE, L"index"},
      {&IID_IMSSpectrum, L"GetXYValues", 1, L"bProfile"},
      {&IID_IMSSpectrum, L"MSMSLevel", 2, nullptr},
      {&IID_IMSSpectrum, L"RetentionTime", 3, nullptr},
      {&IID_IMSSpectrum, L"GetPrecursors", 4, L"PrecCount"},
      {&IID_IMSSpectrum, L"MSSpectrumParameters", 5, nullptr},
      {&IID_IMSSpectrumEnumerator, L"Next", 2, L"regelt"},
      {&IID_IMSSpectrumEnumerator, L"Skip", 3, L"celt"},
      {&IID_IMSSpectrumEnumerator, L"Reset", 4, nullptr},
      {&IID_IMSSpectrumEnumerator, L"Clone", 5, L"ppEnum"},
      {&IID_IMSSpectrumParameters, L"Count", 1, nullptr},
      {&IID_IMSSpectrumParameters, L"Item", DISPID_VALUE, L"index"},
      {&IID_IMSSpectrumParameter, L"GroupName", 1, nullptr},
      {&IID_IMSSpectrumParameter, L"ParameterName", 2, nullptr},
      {&IID_IMSSpectrumParameter, L"ParameterValue", 3, nullptr},
  };
  for (const SMember& m : aMembers) {
    SCOPED_TRACE(m.pszMember);
    CRef<ITypeInfo> typeInfo;
    ASSERT_EQ(S_OK, typeLib->GetTypeInfoOfGuid(*m.piid, typeInfo.Out()));
    // Asks for the member together with one parameter name, so success shows the parameter is
    // published under that name too. The count passed is 1 when there is no parameter, so the null
    // second entry is never read.
    LPOLESTR aNames[] = {const_cast<LPOLESTR>(m.pszMember), const_cast<LPOLESTR>(m.pszParameter)};
    MEMBERID aIds[2] = {};
    ASSERT_EQ(S_OK, typeInfo->GetIDsOfNames(aNames, m.pszParameter ? 2 : 1, aIds));
    EXPECT_EQ(m.dispId, aIds[0]);
  }

  // Only MSAnalysis can be created.
  for (const SClass& c : aClasses) {
    SCOPED_TRACE(c.pszName);
    CRef<ITypeInfo> typeInfo;
    // Each coclass is looked up by its CLSID. Every GetTypeAttr is matched by ReleaseTypeAttr.
    ASSERT_EQ(S_OK, typeLib->GetTypeInfoOfGuid(*c.pclsid, typeInfo.Out()));
    TYPEATTR* pAttr = nullptr;
    ASSERT_EQ(S_OK, typeInfo->GetTypeAttr(&pAttr));
    EXPECT_EQ(c.pclsid == &CLSID_MSAnalysis, (pAttr->wTypeFlags & TYPEFLAG_FCANCREATE) != 0);
    typeInfo->ReleaseTypeAttr(pAttr);
  }
}

}  // namespace
