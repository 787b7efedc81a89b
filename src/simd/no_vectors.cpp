// The dispatch table of a build without vector kernels: the portable code serves every text.
#include <span>

#include "kernels.hpp"

namespace text_case::detail::simd {

std::span<const candidate> dispatch_table() noexcept { return {}; }

}  // namespace text_case::detail::simd
