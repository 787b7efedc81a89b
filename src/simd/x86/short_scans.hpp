// SSE2's scans of a short text for its first change, which every x86 set uses: the wider sets
// would take as many 16-byte blocks, and set up their constants at a greater cost.
#pragma once

#include "../kernel_set.hpp"

namespace text_case::detail::simd {

const char* first_to_look_at_in_upper_case(const char* at, const char* end) noexcept;
const char* first_to_look_at_in_lower_case(const char* at, const char* end) noexcept;

inline constexpr short_scans sse2_short_scans{first_to_look_at_in_upper_case,
                                              first_to_look_at_in_lower_case};

}  // namespace text_case::detail::simd
