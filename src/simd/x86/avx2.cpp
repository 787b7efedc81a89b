// The kernels for AVX2, where the processor has it: 32 bytes at a time. This file alone is compiled
// for AVX2.
#include "../kernel_set.hpp"
#include "../kernels.hpp"
#include "avx2_vector.hpp"
#include "short_scans.hpp"

namespace text_case::detail::simd {

static_assert(nibble_lookup_set<avx2>);

extern const kernels avx2_kernels;
constinit const kernels avx2_kernels = kernel_set<avx2>("avx2", sse2_short_scans);

}  // namespace text_case::detail::simd
