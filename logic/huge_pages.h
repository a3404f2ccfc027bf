#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#if __has_include(<sys/mman.h>)
#include <sys/mman.h>
#endif

// The whole 2 MB pages inside [address, address + bytes), as [first, last) addresses; empty
// (first == last) where none fits. Only those may be asked for: the rest belongs to neighbours.
inline std::pair<std::uintptr_t, std::uintptr_t> wholeHugePages(std::uintptr_t address,
                                                                std::size_t bytes) {
    constexpr std::uintptr_t huge = std::uintptr_t{2} << 20;
    const std::uintptr_t first = (address + huge - 1) & ~(huge - 1);
    const std::uintptr_t last = (address + bytes) & ~(huge - 1);
    return last > first ? std::pair{first, last} : std::pair{first, first};
}

// A buffer of tens of megabytes written once into fresh memory pays a fault of the kernel's for
// the first touch of each 4 KB page (10-25 µs each on this project's virtual machine); in 2 MB
// pages there are 512 times fewer. Asks for those where the kernel gives them on request
// (transparent huge pages set to "madvise"). A hint only, to be given before the first touch.
inline void preferHugePages(void* data, std::size_t bytes) {
#if defined(MADV_HUGEPAGE)
    const auto [first, last] = wholeHugePages(reinterpret_cast<std::uintptr_t>(data), bytes);
    if (last > first) {
        madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
    }
#else
    (void)data;
    (void)bytes;
#endif
}
