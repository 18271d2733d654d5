#pragma once
#include "platform/com/Guid.h"
#include "platform/com/HResult.h"

namespace velt::com {

inline constexpr GUID IID_IUnknown = "{00000000-0000-0000-C000-000000000046}"_guid;
inline constexpr GUID IID_IClassFactory = "{00000001-0000-0000-C000-000000000046}"_guid;

// Base of every component interface. An object lives while references to it
// are held: AddRef takes one, Release gives one back and destroys the object
// when none are left. QueryInterface answers an interface id with a pointer of
// that interface type (and a reference the caller must release), or
// E_NOINTERFACE and a null pointer. `ppv` null gives E_POINTER.
// Objects follow the apartment rule: they are used on the thread that made them.
struct IUnknown {
    virtual HRESULT QueryInterface(const GUID& iid, void** ppv) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    // Objects are destroyed through Release only.
    virtual ~IUnknown() = default;
};

// Makes objects of one class. A library hands one out from its
// DllGetClassObject; CoCreateInstance uses it and releases it.
// Aggregation is not supported, so there is no outer object argument.
struct IClassFactory : IUnknown {
    virtual HRESULT CreateInstance(const GUID& iid, void** ppv) = 0;
};

}  // namespace velt::com
