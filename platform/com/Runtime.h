#pragma once
#include <string>
#include <string_view>

#include "platform/com/Unknown.h"

namespace velt::com {

// Per-thread initialisation, counted: the first call on a thread gives S_OK,
// further calls S_FALSE, and each needs its own CoUninitialize. When the count
// drops to zero the thread's error description is dropped too. An unbalanced
// CoUninitialize does nothing.
HRESULT CoInitialize();
void CoUninitialize();

// Initialises for one scope, as each call site of the data manager does.
class ScopedCoInitialize {
public:
    ScopedCoInitialize() : m_hr(CoInitialize()) {}
    ~ScopedCoInitialize() {
        if (SUCCEEDED(m_hr)) CoUninitialize();
    }
    ScopedCoInitialize(const ScopedCoInitialize&) = delete;
    ScopedCoInitialize& operator=(const ScopedCoInitialize&) = delete;
    HRESULT result() const { return m_hr; }

private:
    HRESULT m_hr;
};

// The class-object entry point every component library exports.
using DllGetClassObjectFunction = HRESULT (*)(const GUID& clsid, const GUID& iid, void** ppv);

// Makes a library's classes creatable in this process: a program calls this
// once at start for each library it uses, e.g.
//   velt::com::registerServer("Velt2Mgr", &DllGetClassObject);
// Registering a name again replaces its entry. Process-wide and thread-safe.
// Throws std::invalid_argument for a null function.
void registerServer(std::string name, DllGetClassObjectFunction getClassObject);
void unregisterServer(std::string_view name);

// Creates one new object of class `clsid` and hands out its interface `iid` in
// *ppv (one reference, for the caller to release). The registered libraries are
// asked in registration order; the first that knows the class makes it.
// Returns CO_E_NOTINITIALIZED when the calling thread has not called
// CoInitialize, REGDB_E_CLASSNOTREG when no library knows the class,
// E_NOINTERFACE when the object lacks `iid`, or the library's own failure.
// *ppv is null after any failure.
HRESULT CoCreateInstance(const GUID& clsid, const GUID& iid, void** ppv);

}  // namespace velt::com
