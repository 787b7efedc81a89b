// The library's one platform-specific file.
#include "memory.hpp"

#include <cstddef>
#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace text_case::detail {

void prefer_large_pages([[maybe_unused]] void* room, [[maybe_unused]] std::size_t size) noexcept {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // Only whole large pages inside the room: madvise wants page-aligned ranges, and the bytes
    // around them belong to the allocator.
    constexpr std::uintptr_t large_page = std::uintptr_t{2} << 20U;
    const auto begin = reinterpret_cast<std::uintptr_t>(room);
    const std::uintptr_t skip = (large_page - begin % large_page) % large_page;
    if (skip < size) {
        const std::size_t whole = (size - skip) / large_page * large_page;
        if (whole != 0) {
            (void)madvise(static_cast<char*>(room) + skip, whole, MADV_HUGEPAGE);
        }
    }
#endif
}

}  // namespace text_case::detail
