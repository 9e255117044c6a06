// Counts every allocation of a benchmark program, to show that steady play makes none. It replaces the global
// allocation functions, so exactly one source of each program includes it (each program is one source).
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace benchsupport {

inline std::atomic<std::uint64_t> allocationCount{0};

// Allocations made so far by the whole process.
inline std::uint64_t Allocations() { return allocationCount.load(std::memory_order_relaxed); }

// Out of line: GCC 12 takes an inlined malloc / free pair behind operator new and delete for a mismatch.
[[gnu::noinline]] inline void* CountedAllocate(std::size_t size) noexcept {
    allocationCount.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size == 0 ? 1 : size);
}

[[gnu::noinline]] inline void* CountedAllocateAligned(std::size_t size, std::align_val_t align) noexcept {
    allocationCount.fetch_add(1, std::memory_order_relaxed);
    const std::size_t alignment = static_cast<std::size_t>(align);
    const std::size_t rounded = (std::max<std::size_t>(size, 1) + alignment - 1) / alignment * alignment;
    return std::aligned_alloc(alignment, rounded);
}

[[gnu::noinline]] inline void CountedRelease(void* p) noexcept { std::free(p); }

inline void* CountedOrThrow(void* p) {
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

}  // namespace benchsupport

void* operator new(std::size_t size) { return benchsupport::CountedOrThrow(benchsupport::CountedAllocate(size)); }
void* operator new[](std::size_t size) { return benchsupport::CountedOrThrow(benchsupport::CountedAllocate(size)); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return benchsupport::CountedAllocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return benchsupport::CountedAllocate(size); }
void* operator new(std::size_t size, std::align_val_t align) {
    return benchsupport::CountedOrThrow(benchsupport::CountedAllocateAligned(size, align));
}
void* operator new[](std::size_t size, std::align_val_t align) {
    return benchsupport::CountedOrThrow(benchsupport::CountedAllocateAligned(size, align));
}
void operator delete(void* p) noexcept { benchsupport::CountedRelease(p); }
void operator delete[](void* p) noexcept { benchsupport::CountedRelease(p); }
void operator delete(void* p, std::size_t) noexcept { benchsupport::CountedRelease(p); }
void operator delete[](void* p, std::size_t) noexcept { benchsupport::CountedRelease(p); }
void operator delete(void* p, std::align_val_t) noexcept { benchsupport::CountedRelease(p); }
void operator delete[](void* p, std::align_val_t) noexcept { benchsupport::CountedRelease(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { benchsupport::CountedRelease(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { benchsupport::CountedRelease(p); }
