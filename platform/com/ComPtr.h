#pragma once
#include <cstddef>
#include <utility>

#include "platform/com/Unknown.h"

namespace velt::com {

// Holds one reference to an interface and releases it when it goes. Made from
// a raw pointer it takes a reference of its own (the pointer's owner keeps
// theirs); attach() adopts a reference instead, as out-parameters hand over.
template <class T>
class ComPtr {
public:
    ComPtr() = default;
    ComPtr(std::nullptr_t) {}
    explicit ComPtr(T* p) : m_p(p) {
        if (m_p) m_p->AddRef();
    }
    ComPtr(const ComPtr& other) : ComPtr(other.m_p) {}
    ComPtr(ComPtr&& other) noexcept : m_p(std::exchange(other.m_p, nullptr)) {}
    ~ComPtr() { reset(); }

    ComPtr& operator=(ComPtr other) noexcept {
        std::swap(m_p, other.m_p);
        return *this;
    }

    // Adopts a reference already owned by the caller.
    static ComPtr attach(T* p) {
        ComPtr result;
        result.m_p = p;
        return result;
    }
    // Gives up the reference without releasing it.
    T* detach() { return std::exchange(m_p, nullptr); }

    void reset() {
        if (T* p = std::exchange(m_p, nullptr)) p->Release();
    }

    T* get() const { return m_p; }
    T* operator->() const { return m_p; }
    T& operator*() const { return *m_p; }
    explicit operator bool() const { return m_p != nullptr; }

    // For an out-parameter that hands over a reference: releases what is held
    // and gives an address to write to, adopted when the full expression ends:
    //   CoCreateInstance(CLSID_VeltTreeMgr, IID__VeltTreeMgr, tree.put());
    class PutRef {
    public:
        explicit PutRef(ComPtr& owner) : m_owner(owner) {}
        ~PutRef() { m_owner.m_p = static_cast<T*>(m_raw); }
        PutRef(const PutRef&) = delete;
        PutRef& operator=(const PutRef&) = delete;
        operator void**() { return &m_raw; }

    private:
        ComPtr& m_owner;
        void* m_raw = nullptr;
    };
    PutRef put() {
        reset();
        return PutRef(*this);
    }

    // Asks the object for another of its interfaces.
    template <class U>
    HRESULT as(const GUID& iid, ComPtr<U>& out) const {
        if (!m_p) return E_POINTER;
        return m_p->QueryInterface(iid, out.put());
    }

    friend bool operator==(const ComPtr& a, const ComPtr& b) { return a.m_p == b.m_p; }
    friend bool operator==(const ComPtr& a, std::nullptr_t) { return a.m_p == nullptr; }

private:
    T* m_p = nullptr;
};

}  // namespace velt::com
