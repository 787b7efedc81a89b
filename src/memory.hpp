// What the library asks of the operating system's memory, in one place.
#pragma once

#include <cstddef>

namespace text_case::detail {

// Asks that the room of a large text, not yet written, be backed by large pages where the system
// offers them on request. Filling a fresh result of hundreds of MiB otherwise costs one page
// fault per 4 KiB, which on some machines takes longer than the conversion itself. A hint only:
// where it is not understood nothing changes.
void prefer_large_pages(void* room, std::size_t size) noexcept;

// Room for a text of this size or more is worth the hint.
inline constexpr std::size_t large_text = std::size_t{8} << 20U;

}  // namespace text_case::detail
