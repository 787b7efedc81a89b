// The dispatch table of x86 and x86-64: each set where the processor has its instructions.
// (SSE2 is the baseline of x86-64, but not of every 32-bit build.)
#include <array>
#include <span>

#include "../kernels.hpp"

namespace text_case::detail::simd {

extern const kernels sse2_kernels;
extern const kernels avx2_kernels;
#if defined(__x86_64__)
extern const kernels avx512_kernels;
#endif

namespace {

// The processor's features may be asked before the program's constructors have run.
bool has_sse2() noexcept {
    __builtin_cpu_init();
    return __builtin_cpu_supports("sse2");
}
bool has_avx2() noexcept {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}
[[maybe_unused]] bool has_avx512() noexcept {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl") &&
           __builtin_cpu_supports("avx512vbmi");
}

constexpr std::array table {
    candidate{&sse2_kernels, has_sse2}, candidate{&avx2_kernels, has_avx2},
#if defined(__x86_64__)  // the AVX-512 kernels use 64-bit masks and registers
        candidate{&avx512_kernels, has_avx512},
#endif
};

}  // namespace

std::span<const candidate> dispatch_table() noexcept { return table; }

}  // namespace text_case::detail::simd
