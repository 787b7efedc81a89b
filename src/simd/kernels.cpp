// Which kernels this build has, and which of them the processor can run.
#include "kernels.hpp"

#include <array>
#include <span>

namespace text_case::detail::simd {

#if defined(TEXT_CASE_X86_KERNELS)

extern const kernels sse2_kernels;  // every x86-64 processor runs these
extern const kernels avx2_kernels;
extern const title_kernel avx512_title;
extern const case_kernel avx512_upper;
extern const case_kernel avx512_lower;

std::span<const kernels> available() noexcept {
    static const std::array<kernels, 3> sets{
        sse2_kernels, avx2_kernels, kernels{"avx512", avx512_upper, avx512_lower, avx512_title}};
    static const std::size_t count = [] {
        if (!__builtin_cpu_supports("avx2")) {
            return 1;
        }
        const bool avx512 =
            __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl") &&
            __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512vbmi2");
        return avx512 ? 3 : 2;
    }();
    return {sets.data(), count};
}

#else

std::span<const kernels> available() noexcept { return {}; }

#endif

namespace {

// Until this is set, early in start-up, the portable code runs, which is always right.
const kernels* active = available().empty() ? nullptr : &available().back();

}  // namespace

const kernels* chosen() noexcept { return active; }

void choose(const kernels* set) noexcept { active = set; }

namespace {
bool at_once = false;
}  // namespace

bool retrying_at_once() noexcept { return at_once; }

void retry_at_once(bool set) noexcept { at_once = set; }

}  // namespace text_case::detail::simd
