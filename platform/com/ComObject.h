#pragma once
#include <atomic>
#include <new>
#include <span>

#include "platform/com/Unknown.h"

namespace velt::com {

// Reference counting and QueryInterface for a class that implements one
// interface. `InterfaceIds` are the ids answered with that interface: its own
// id and any alias ids of earlier versions; IID_IUnknown is always answered.
//
//   class VeltTreeMgr : public ComObject<_VeltTreeMgr, IID__VeltTreeMgr> { ... };
//
// A new object starts with one reference, owned by whoever called `new`;
// createObject() below hands that reference on correctly.
template <class Interface, GUID... InterfaceIds>
class ComObject : public Interface {
public:
    HRESULT QueryInterface(const GUID& iid, void** ppv) override {
        if (!ppv) return E_POINTER;
        if (iid == IID_IUnknown) {
            *ppv = static_cast<IUnknown*>(static_cast<Interface*>(this));
        } else if (((iid == InterfaceIds) || ...)) {
            *ppv = static_cast<Interface*>(this);
        } else {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }

    ULONG AddRef() override { return m_refs.fetch_add(1, std::memory_order_relaxed) + 1; }

    ULONG Release() override {
        const ULONG left = m_refs.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (left == 0) delete this;
        return left;
    }

protected:
    ComObject() = default;
    ~ComObject() override = default;

private:
    std::atomic<ULONG> m_refs{1};
};

// Makes a T (default-constructed) and hands out its interface `iid` in *ppv.
// On failure *ppv is null and the object is gone again. Fits a class table
// entry: {CLSID_X, &createObject<X>}.
template <class T>
HRESULT createObject(const GUID& iid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    T* object = new (std::nothrow) T();
    if (!object) return E_OUTOFMEMORY;
    const HRESULT hr = object->QueryInterface(iid, ppv);
    object->Release();  // the creation reference; *ppv holds its own on success
    return hr;
}

// One creatable class of a library.
struct ClassEntry {
    GUID clsid;
    HRESULT (*createInstance)(const GUID& iid, void** ppv);
};

// The body of a library's DllGetClassObject: a class factory for `clsid` from
// the library's table, or CLASS_E_CLASSNOTAVAILABLE when the table lacks it.
HRESULT getClassObject(std::span<const ClassEntry> classes, const GUID& clsid, const GUID& iid, void** ppv);

}  // namespace velt::com
