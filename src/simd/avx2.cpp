// The kernels for AVX2, where the processor has it: 32 bytes at a time. This file alone is compiled
// for AVX2.
#include "avx2_vector.hpp"
#include "case_kernel.hpp"
#include "kernels.hpp"

namespace text_case::detail::simd {

extern const kernels avx2_kernels;
const kernels avx2_kernels{
    "avx2",
    {skip_unchanged<avx2, upper_case>, map<avx2, upper_case>},
    {skip_unchanged<avx2, lower_case>, map<avx2, lower_case>},
    {title_ascii<avx2>, title_words<avx2>, narrow_ascii<avx2>, encode_words<avx2>},
};

}  // namespace text_case::detail::simd
