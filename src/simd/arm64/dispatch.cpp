// The dispatch table of 64-bit ARM, where NEON is always there.
#include <array>
#include <span>

#include "../kernels.hpp"

namespace text_case::detail::simd {

extern const kernels neon_kernels;

namespace {

bool always() noexcept { return true; }

constexpr std::array table{
    candidate{&neon_kernels, always},
};

}  // namespace

std::span<const candidate> dispatch_table() noexcept { return table; }

}  // namespace text_case::detail::simd
