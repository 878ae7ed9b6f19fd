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
