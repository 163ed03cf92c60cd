#pragma once
// Reference count, module lock and aggregation shared by every automation object. Each
// interface's IUnknown goes to the controlling unknown: the outer object when aggregated,
// otherwise the object's own inner unknown. At the last release FinalRelease drops what the
// object holds, then the object is deleted.

#include <windows.h>
#include <unknwn.h>

class CComObjectRoot {
public:
  explicit CComObjectRoot(IUnknown* pOuter);
  virtual ~CComObjectRoot();
  CComObjectRoot(const CComObjectRoot&) = delete;
  CComObjectRoot& operator=(const CComObjectRoot&) = delete;

  // The non-delegating unknown an aggregating outer object keeps.
  IUnknown* GetInnerUnknown() { return &m_inner; }

protected:
  HRESULT ControllingQueryInterface(REFIID riid, void** ppv) {
    return m_pControlling->QueryInterface(riid, ppv);
  }
  ULONG ControllingAddRef() { return m_pControlling->AddRef(); }
  ULONG ControllingRelease() { return m_pControlling->Release(); }

  // The interface pointer for riid (IUnknown is answered here), or null.
  virtual IUnknown* FindInterface(REFIID riid) = 0;
  // Runs once, with the count held above zero so that releases made here cannot re-enter.
  virtual void FinalRelease() {}

private:
  class CInnerUnknown : public IUnknown {
  public:
    explicit CInnerUnknown(CComObjectRoot* pOwner) : m_pOwner(pOwner) {}
    virtual ~CInnerUnknown() = default;
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;

  private:
    CComObjectRoot* m_pOwner;
  };

  CInnerUnknown m_inner;
  IUnknown* m_pControlling;
  volatile LONG m_nRef = 0;
};

// The three IUnknown members of a class, forwarded to the controlling unknown; needed once in
// every class that adds interfaces of its own beside those of its base.
#define PELIDOR_FORWARD_IUNKNOWN                                                   \
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {                  \
    return ControllingQueryInterface(riid, ppv);                                   \
  }                                                                                \
  STDMETHODIMP_(ULONG) AddRef() override { return ControllingAddRef(); }           \
  STDMETHODIMP_(ULONG) Release() override { return ControllingRelease(); }
