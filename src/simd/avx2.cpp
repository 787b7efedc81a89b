// The kernels for AVX2, where the processor has it: 32 bytes at a time. This file alone is compiled
// for AVX2.
#include "avx2_vector.hpp"
#include "case_kernel.hpp"
#include "kernels.hpp"

namespace text_case::detail::simd {

extern const kernels avx2_kernels;
constinit const kernels avx2_kernels = kernel_set<avx2>("avx2");

}  // namespace text_case::detail::simd
