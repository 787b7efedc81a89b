// One instruction set's whole set of kernels, made from the generic ones. Each set's own file
// includes this with its vector type, and so compiles the kernels for that set alone.
#pragma once

#include <cstddef>
#include <string_view>

#include "../case_rules.hpp"
#include "case_blocks.hpp"
#include "kernels.hpp"
#include "title_blocks.hpp"
#include "vector.hpp"

namespace text_case::detail::simd {

// The scans of a short text for its first change, in blocks of 16 bytes.
struct short_scans {
    const char* (*upper)(const char* at, const char* end) noexcept;
    const char* (*lower)(const char* at, const char* end) noexcept;
};

template <vector_set V>
constexpr short_scans short_scans_of() {
    static_assert(V::width == smallest_block);
    return {first_to_look_at<V, upper_case>, first_to_look_at<V, lower_case>};
}

// The whole set of kernels for one instruction set. A short text is scanned in 16-byte blocks:
// those of the set's own vectors, or for a wider set those of a narrower one of the same
// processor, whose few constants cost less to set up.
template <vector_set V>
constexpr kernels kernel_set(std::string_view name, short_scans scans = short_scans_of<V>()) {
    return {name,
            V::width,
            {skip_unchanged<V, upper_case>, map<V, upper_case>, scans.upper},
            {skip_unchanged<V, lower_case>, map<V, lower_case>, scans.lower},
            {title_ascii<V>, title_ascii<V, ascii_blocks::tested>, title_ascii_stretch<V>,
             ascii_blocks_end<V>, malformed_blocks_end<V>, title_plain_run<V>, title_two_byte<V>,
             replace_malformed_of<V>()}};
}

}  // namespace text_case::detail::simd
