#include "platform/HugePages.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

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

void PrepareHeap(std::size_t bytes) noexcept {
#ifdef MADV_POPULATE_WRITE
    // In blocks below the mapping threshold, so that they come from the heap and go back to it when freed;
    // freed in the reverse order they join the heap's free top, where the next allocations are cut from.
    constexpr std::size_t kBlock = std::size_t{8} << 20;
    constexpr std::size_t kMaxBlocks = 32;
    // A small run faults in a few pages; populating ahead would cost it more than it saves.
    constexpr std::size_t kMinBytes = std::size_t{1} << 20;
    const long pageBytes = ::sysconf(_SC_PAGESIZE);
    if (bytes < kMinBytes || pageBytes <= 0) return;
    const auto page = static_cast<std::uintptr_t>(pageBytes);
    std::array<void*, kMaxBlocks> blocks{};
    std::size_t count = 0;
    for (std::size_t done = 0; count < kMaxBlocks && done < bytes; ++count) {
        const std::size_t size = std::min(kBlock, bytes - done);
        done += size;
        void* block = std::malloc(size);
        if (!block) break;
        blocks[count] = block;
        const std::uintptr_t start = (reinterpret_cast<std::uintptr_t>(block) + page - 1) / page * page;
        const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(block) + size) / page * page;
        if (end <= start) continue;
        if (::madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE) != 0) {
            ++count;
            break;
        }
    }
    while (count > 0)
        std::free(blocks[--count]);
#else
    (void)bytes;
#endif
}

} // namespace qorv
