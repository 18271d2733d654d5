/*
 * Creates component objects by class id from the libraries registered in this process.
 * Registration fills one mutex-guarded list; CoCreateInstance copies its function pointers, asks
 * them in turn for a class factory and lets the first one found make the object. The list is
 * shared by all threads, while the initialisation count that creation requires belongs to the
 * calling thread.
 */
#include "platform/com/Runtime.h"

#include <algorithm>
#include <mutex>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/com/ErrorInfo.h"

namespace velt::com {

namespace {
thread_local int tInitCount = 0;

struct Server {
    std::string name;
    DllGetClassObjectFunction getClassObject;
};

std::mutex gServersMutex;
// Built on first use, so registering from another file's static initialiser works too. Callers
// hold gServersMutex.
std::vector<Server>& servers() {
    static std::vector<Server> list;
    return list;
}
}  // namespace

HRESULT CoInitialize() {
    return tInitCount++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize() {
    if (tInitCount == 0) return;
    if (--tInitCount == 0) ClearErrorInfo();
}

void registerServer(std::string name, DllGetClassObjectFunction getClassObject) {
    if (!getClassObject) throw std::invalid_argument("registerServer: no DllGetClassObject for " + name);
    std::lock_guard lock(gServersMutex);
    auto& list = servers();
    auto it = std::find_if(list.begin(), list.end(), [&](const Server& s) { return s.name == name; });
    if (it != list.end()) {
        // Replacing in place keeps the library's turn in the asking order.
        it->getClassObject = getClassObject;
    } else {
        list.push_back({std::move(name), getClassObject});
    }
}

void unregisterServer(std::string_view name) {
    std::lock_guard lock(gServersMutex);
    std::erase_if(servers(), [&](const Server& s) { return s.name == name; });
}

HRESULT CoCreateInstance(const GUID& clsid, const GUID& iid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (tInitCount == 0) return CO_E_NOTINITIALIZED;

    // Ask the libraries without holding the lock: creating an object may
    // create others.
    std::vector<DllGetClassObjectFunction> candidates;
    {
        std::lock_guard lock(gServersMutex);
        for (const Server& s : servers()) candidates.push_back(s.getClassObject);
    }
    for (DllGetClassObjectFunction getClassObject : candidates) {
        void* raw = nullptr;
        const HRESULT hr = getClassObject(clsid, IID_IClassFactory, &raw);
        // Only this result passes the question on; any other failure ends the search, even if a
        // later library knows the class.
        if (hr == CLASS_E_CLASSNOTAVAILABLE) continue;
        if (FAILED(hr)) return hr;
        if (!raw) return E_UNEXPECTED;  // a library that claims success but hands out nothing
        auto* factory = static_cast<IClassFactory*>(raw);
        const HRESULT created = factory->CreateInstance(iid, ppv);
        factory->Release();
        // Keeps the null-on-failure promise even if the factory left something there.
        if (FAILED(created)) *ppv = nullptr;
        return created;
    }
    return REGDB_E_CLASSNOTREG;
}

}  // namespace velt::com
