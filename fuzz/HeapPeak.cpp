/*
 * Keeps a running count of the heap bytes held and the highest value it reached, so that a
 * HeapPeak can report how far the heap rose after its construction. Under AddressSanitizer the
 * count is fed by the sanitizer's malloc and free hooks; otherwise this code replaces the global
 * operator new and delete, and direct malloc calls are not counted. Both ways update the same two
 * atomics, shared by all threads. Constructing a HeapPeak resets the peak, so measurements must
 * follow one another, not overlap.
 */
#include "fuzz/HeapPeak.h"

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
// gcc defines the macro tested above, while clang answers through __has_feature. That test sits in
// an #if of its own because a compiler without __has_feature could not parse it as part of a
// larger condition.
#define VELT_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELT_ADDRESS_SANITIZER 1
#endif
#endif

namespace {

// Signed: a block allocated before the hooks were installed and freed
// after lowers the count below what it was.
std::atomic<std::int64_t> gHeld{0};
std::atomic<std::int64_t> gPeak{0};

void added(std::size_t n) {
    const std::int64_t held = gHeld += std::int64_t(n);
    // A failed exchange reloads peak with the current value, so the loop ends either when this
    // thread has stored its count or when another has stored one at least as high. With held 120
    // and peak 100 it tries to store 120, and gives up if it then finds 130.
    for (std::int64_t peak = gPeak; held > peak && !gPeak.compare_exchange_weak(peak, held);) {
    }
}

}  // namespace

#if defined(VELT_ADDRESS_SANITIZER)
// The sanitizer's allocator interface (gcc ships no header for it; both
// runtimes export the functions).
extern "C" {
std::size_t __sanitizer_get_allocated_size(const volatile void* p);
int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, std::size_t),
                                              void (*free_hook)(const volatile void*));
}

namespace {
void onAllocation(const volatile void*, std::size_t size) {
    added(size);
}
void onRelease(const volatile void* p) {
    // The hook runs before the block is released, so its size can still be asked for.
    gHeld -= std::int64_t(__sanitizer_get_allocated_size(const_cast<const void*>(p)));
}

// Installed before the first measurement; blocks allocated before then and
// freed later are not in the count, which then only lowers what is held.
void installHooks() {
    // The static makes the installation happen once, however many HeapPeak objects are made.
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(onAllocation, onRelease) != 0;
    if (!installed) std::abort();
}
}  // namespace

#else

namespace {
void* counted(void* p) {
    if (!p) throw std::bad_alloc();
    // Counts the usable size, not the requested one, because uncounted can find the same figure
    // from the pointer alone. The two sides then cancel out exactly.
    added(malloc_usable_size(p));
    return p;
}
void uncounted(void* p) noexcept {
    if (!p) return;
    // The size must be read before the free, after which the block may no longer be examined.
    gHeld -= std::int64_t(malloc_usable_size(p));
    std::free(p);
}
// The replaced operators work from program start, so there is nothing to install; this exists so
// that the constructor can be the same in both builds.
void installHooks() {}
}  // namespace

void* operator new(std::size_t n) {
    // malloc(0) may return null, which counted would take for a lack of memory, so an empty
    // request asks for one byte.
    return counted(std::malloc(n ? n : 1));
}
void* operator new[](std::size_t n) {
    return counted(std::malloc(n ? n : 1));
}
void* operator new(std::size_t n, std::align_val_t a) {
    const std::size_t align = std::size_t(a);
    // The size is rounded up to a multiple of the alignment, as aligned_alloc traditionally
    // requires: 20 bytes at alignment 16 become (20 + 15) / 16 * 16 = 32.
    return counted(std::aligned_alloc(align, (std::max<std::size_t>(n, 1) + align - 1) / align * align));
}
void* operator new[](std::size_t n, std::align_val_t a) {
    return operator new(n, a);
}
void operator delete(void* p) noexcept {
    uncounted(p);
}
void operator delete[](void* p) noexcept {
    uncounted(p);
}
void operator delete(void* p, std::size_t) noexcept {
    uncounted(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    uncounted(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    uncounted(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    uncounted(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    uncounted(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    uncounted(p);
}

// The forms that return null instead of throwing.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    void* p = std::malloc(n ? n : 1);
    // Null is handled before counted is called, since its exception would end the program in a
    // noexcept function.
    return p ? counted(p) : nullptr;
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept {
    return operator new(n, t);
}
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    try {
        return operator new(n, a);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t& t) noexcept {
    return operator new(n, a, t);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    uncounted(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    uncounted(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    uncounted(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    uncounted(p);
}

#endif

namespace velt::fuzz {

HeapPeak::HeapPeak() {
    // Must come before gHeld is read, so that allocations from then on are counted.
    installHooks();
    m_before = gHeld;
    gPeak = m_before;
}

std::size_t HeapPeak::bytes() const {
    const std::int64_t peak = gPeak;
    // With 1000 bytes held at the start and a peak of 1500 the result is 500; if the count never
    // rose above the start it is 0.
    return peak > m_before ? std::size_t(peak - m_before) : 0;
}

}  // namespace velt::fuzz
