/*
 * Finds a class id in the caller's table and returns a factory that creates objects through the
 * matching entry's function; the first match wins.
 */
#include "platform/com/ComObject.h"

namespace velt::com {

namespace {
class TableClassFactory final : public ComObject<IClassFactory, IID_IClassFactory> {
public:
    explicit TableClassFactory(HRESULT (*create)(const GUID&, void**)) : m_create(create) {}
    HRESULT CreateInstance(const GUID& iid, void** ppv) override { return m_create(iid, ppv); }

private:
    HRESULT (*m_create)(const GUID&, void**);
};
}  // namespace

HRESULT getClassObject(std::span<const ClassEntry> classes, const GUID& clsid, const GUID& iid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    for (const ClassEntry& entry : classes) {
        if (entry.clsid != clsid) continue;
        auto* factory = new (std::nothrow) TableClassFactory(entry.createInstance);
        if (!factory) return E_OUTOFMEMORY;
        const HRESULT hr = factory->QueryInterface(iid, ppv);
        // Drops the reference held here: after a successful QueryInterface the caller's own keeps
        // the factory alive, after a failed one the factory is freed.
        factory->Release();
        return hr;
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

}  // namespace velt::com
