// One instruction set's whole set of kernels, made from the generic ones. Each set's own file
// includes this with its vector type, and so compiles the kernels for that set alone.
#pragma once

#include <string_view>

#include "../case_rules.hpp"
#include "case_blocks.hpp"
#include "kernels.hpp"
#include "title_blocks.hpp"
#include "vector.hpp"

namespace text_case::detail::simd {

// The whole set of kernels for one instruction set.
template <vector_set V>
constexpr kernels kernel_set(std::string_view name) {
    return {name,
            V::width,
            {skip_unchanged<V, upper_case>, map<V, upper_case>},
            {skip_unchanged<V, lower_case>, map<V, lower_case>},
            {title_ascii<V>, title_words<V>, narrow_ascii<V>, encode_words<V>, title_copied<V>}};
}

}  // namespace text_case::detail::simd
