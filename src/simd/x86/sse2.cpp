// The kernels for SSE2, the baseline of every x86-64 processor: 16 bytes at a time.
#include <emmintrin.h>

#include <cstdint>

#include "../kernel_set.hpp"
#include "../kernels.hpp"
#include "short_scans.hpp"

namespace text_case::detail::simd {
namespace {

struct sse2 {
    using vector = __m128i;
    using mask = std::uint32_t;
    static constexpr unsigned width = 16;

    static vector load(const char* at) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    }
    static void store(char* at, vector v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(at), v); }
    static vector zero() { return _mm_setzero_si128(); }
    static vector splat8(int value) { return _mm_set1_epi8(static_cast<char>(value)); }
    static vector splat16(int value) { return _mm_set1_epi16(static_cast<short>(value)); }
    static vector bit_and(vector a, vector b) { return _mm_and_si128(a, b); }
    static vector bit_or(vector a, vector b) { return _mm_or_si128(a, b); }
    static vector bit_xor(vector a, vector b) { return _mm_xor_si128(a, b); }
    static vector bit_andnot(vector mask, vector v) { return _mm_andnot_si128(mask, v); }
    // 0xFF in the first byte if `set`, 0 elsewhere.
    static vector first_byte(bool set) { return _mm_cvtsi32_si128(set ? 0xFF : 0); }
    static vector select(vector mask, vector a, vector b) {
        return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
    }
    static mask high_bits(vector v) { return static_cast<mask>(_mm_movemask_epi8(v)); }
    // 0xFF in every byte from `first` to `last`, as unsigned values.
    static vector in_range_u8(vector v, int first, int last) {
        // Moved so that the range starts at the least signed byte, -128, it is all that lies below
        // one bound: two instructions. (The range holds fewer than all 256 values.)
        const vector moved = _mm_sub_epi8(v, splat8(first - 0x80));
        return _mm_cmpgt_epi8(splat8(last - first - 0x7F), moved);
    }
    static vector in_range_i16(vector v, int first, int last) {
        // As for bytes: moved to start at -32768, below one bound.
        const vector moved = _mm_sub_epi16(v, splat16(first + 0x8000));
        return _mm_cmpgt_epi16(splat16(last - first - 0x7FFF), moved);
    }
    static vector greater16(vector v, int value) { return _mm_cmpgt_epi16(v, splat16(value)); }
    static vector equal8(vector a, vector b) { return _mm_cmpeq_epi8(a, b); }
    static vector add8(vector a, vector b) { return _mm_add_epi8(a, b); }
    static vector equal16(vector a, vector b) { return _mm_cmpeq_epi16(a, b); }
    static vector add16(vector a, vector b) { return _mm_add_epi16(a, b); }
    static vector shift_left16(vector v, int bits) { return _mm_slli_epi16(v, bits); }
    static vector shift_right16(vector v, int bits) { return _mm_srli_epi16(v, bits); }
    static vector widen_low(vector v) { return _mm_unpacklo_epi8(v, zero()); }
    static vector widen_high(vector v) { return _mm_unpackhi_epi8(v, zero()); }
    static vector narrow_masks(vector low, vector high) { return _mm_packs_epi16(low, high); }
    static vector narrow_values(vector low, vector high) { return _mm_packus_epi16(low, high); }
    // Every byte moves one place up (byte i becomes byte i + 1), or one place down.
    static vector shift_in_byte(vector v) { return _mm_slli_si128(v, 1); }
    static vector shift_out_byte(vector v) { return _mm_srli_si128(v, 1); }
};

static_assert(vector_set<sse2>);

}  // namespace

const char* first_to_look_at_in_upper_case(const char* at, const char* end) noexcept {
    return first_to_look_at<sse2, upper_case>(at, end);
}
const char* first_to_look_at_in_lower_case(const char* at, const char* end) noexcept {
    return first_to_look_at<sse2, lower_case>(at, end);
}

extern const kernels sse2_kernels;
constinit const kernels sse2_kernels = kernel_set<sse2>("sse2", sse2_short_scans);

}  // namespace text_case::detail::simd
