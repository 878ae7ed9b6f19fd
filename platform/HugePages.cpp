#include "platform/HugePages.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <malloc.h>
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

void ReserveHugePageHeap(std::size_t bytes) {
#if !defined(__SANITIZE_ADDRESS__)
    // The heap's top part is grown through one request that its free top cannot serve, with the padding of the
    // growth set to the room wanted; the request is freed at once, and the room stays the heap's free top.
    constexpr std::size_t kLargestHeapRequest = std::size_t{32} << 20; // the C library's highest mmap threshold
    constexpr std::size_t kKeptPadding = std::size_t{16} << 20;
    if (bytes < kHugePage) return;
    std::size_t top = mallinfo2().keepcost;
    if (top >= bytes) return;
    // Requests up to the threshold come from the heap, and a free top is never trimmed: a process that reserves
    // room means to use it.
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(kLargestHeapRequest));
    mallopt(M_TRIM_THRESHOLD, -1);
    // A free top too large for one heap request is mostly taken first.
    void* taken = nullptr;
    if (top + kHugePage > kLargestHeapRequest) {
        taken = std::malloc(top - kHugePage);
        top = mallinfo2().keepcost;
    }
    mallopt(M_TOP_PAD, static_cast<int>(std::min<std::size_t>(bytes, std::size_t{1} << 30)));
    const auto before = reinterpret_cast<std::uintptr_t>(::sbrk(0));
    void* request = top + kHugePage <= kLargestHeapRequest ? std::malloc(top + kHugePage) : nullptr;
    const auto after = reinterpret_cast<std::uintptr_t>(::sbrk(0));
    std::free(request);
    std::free(taken);
    mallopt(M_TOP_PAD, static_cast<int>(kKeptPadding));
    // The new part only: the heap below may hold pages a huge page would have to be assembled from.
    const std::uintptr_t start = (before + kHugePage - 1) / kHugePage * kHugePage;
    const std::uintptr_t end = after / kHugePage * kHugePage;
    if (request && end > start) ::madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
#else
    (void)bytes;
#endif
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
