#include "platform/HugePages.h"

#include <cstdint>
#include <cstdlib>
#include <sys/mman.h>

namespace qorv {

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
// Below this a table fits the caches well enough, and the heap wastes less.
constexpr std::size_t kLargeBytes = std::size_t{4} << 20;

std::size_t RoundedUp(std::size_t bytes) {
    return (bytes + kHugePage - 1) / kHugePage * kHugePage;
}

} // namespace

void* AllocateLarge(std::size_t bytes) {
    if (bytes < kLargeBytes) {
        void* memory = std::malloc(bytes == 0 ? 1 : bytes);
        if (!memory) throw std::bad_alloc();
        return memory;
    }
    const std::size_t size = RoundedUp(bytes);
    // One huge page more than needed, so that an aligned block of the size lies inside; the rest goes back.
    void* mapped = ::mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
    if (aligned > start) ::munmap(mapped, aligned - start);
    const std::uintptr_t end = start + size + kHugePage;
    if (end > aligned + size) ::munmap(reinterpret_cast<void*>(aligned + size), end - (aligned + size));
    // Advice only: without transparent huge pages the block works all the same.
    ::madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(aligned);
}

void FreeLarge(void* memory, std::size_t bytes) noexcept {
    if (!memory) return;
    if (bytes < kLargeBytes) {
        std::free(memory);
        return;
    }
    ::munmap(memory, RoundedUp(bytes));
}

} // namespace qorv
