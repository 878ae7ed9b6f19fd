// Memory for large tables that are read at random (the indexes of a run over a million items): taken straight
// from the kernel in 2 MiB-aligned blocks and marked for transparent huge pages, so that looking up an entry
// does not also cost a miss in the address translation. Small requests go to the ordinary heap.
#pragma once

#include <cstddef>
#include <new>

namespace qorv {

// Raises std::bad_alloc when no memory is left.
void* AllocateLarge(std::size_t bytes);
// Frees what AllocateLarge gave for the same size.
void FreeLarge(void* memory, std::size_t bytes) noexcept;

// Makes about `bytes` more of the heap present at once, ahead of a run that will fill it with many small
// allocations. A first touch of each page is a fault of its own, and in a virtual machine a fault can cost more
// than the allocation it serves (qorvc's test run of 20 000 files ran a fifth faster without 4 000 of them);
// one call that makes the pages present costs a fraction. Only for a program that keeps freed heap memory
// (qorvc's main raises the trim and mapping thresholds): elsewhere what is made present here could go straight
// back to the system. Advice only: kernels without the call leave the pages to the faults.
void PrepareHeap(std::size_t bytes) noexcept;

// An allocator for std::vector that uses AllocateLarge.
template <typename T> struct THugePageAllocator {
    using value_type = T;

    THugePageAllocator() = default;
    template <typename U> THugePageAllocator(const THugePageAllocator<U>&) noexcept {}

    T* allocate(std::size_t count) {
        if (count > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(AllocateLarge(count * sizeof(T)));
    }
    void deallocate(T* memory, std::size_t count) noexcept { FreeLarge(memory, count * sizeof(T)); }

    template <typename U> bool operator==(const THugePageAllocator<U>&) const noexcept { return true; }
};

} // namespace qorv
