// The kernels for SSE2, the baseline of every x86-64 processor: 16 bytes at a time.
#include <emmintrin.h>

#include "case_kernel.hpp"
#include "kernels.hpp"

namespace text_case::detail::simd {
namespace {

struct sse2 {
    using vector = __m128i;
    static constexpr unsigned width = 16;

    // Blocks start wherever a character does, so the address need not be aligned; all 16 bytes
    // must be readable.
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
    // Chooses bit by bit, so each lane of the mask must be all ones (takes `a`) or all zeros
    // (takes `b`).
    static vector select(vector mask, vector a, vector b) {
        return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
    }
    // Bit i is the top bit of byte i and bits 16 to 31 are clear, so zero means the block is all
    // ASCII.
    static std::uint32_t high_bits(vector v) {
        return static_cast<std::uint32_t>(_mm_movemask_epi8(v));
    }
    // 0xFF in every byte from `first` to `last`, as unsigned values.
    static vector in_range_u8(vector v, int first, int last) {
        // SSE2 compares bytes only as signed, hence the wrapping subtraction and unsigned minimum:
        // for C2 to DF, C5 becomes 03, within 1D, while 41 wraps to 7F and fails.
        const vector shifted = _mm_sub_epi8(v, splat8(first));
        return _mm_cmpeq_epi8(_mm_min_epu8(shifted, splat8(last - first)), shifted);
    }
    static vector in_range_i16(vector v, int first, int last) {
        // Both comparisons are strict, so `first - 1` and `last + 1` must fit in 16 signed bits.
        // The empty range 1 to 0 matches nothing.
        return _mm_and_si128(_mm_cmpgt_epi16(v, splat16(first - 1)),
                             _mm_cmpgt_epi16(splat16(last + 1), v));
    }
    static vector equal16(vector a, vector b) { return _mm_cmpeq_epi16(a, b); }
    static vector add16(vector a, vector b) { return _mm_add_epi16(a, b); }
    static vector shift_left16(vector v, int bits) { return _mm_slli_epi16(v, bits); }
    static vector shift_right16(vector v, int bits) { return _mm_srli_epi16(v, bits); }
    // Interleaving with zeros keeps bytes unsigned: D0 becomes 00D0.
    static vector widen_low(vector v) { return _mm_unpacklo_epi8(v, zero()); }
    static vector widen_high(vector v) { return _mm_unpackhi_epi8(v, zero()); }
    // Signed saturation keeps a mask lane of FFFF (-1) as FF; the unsigned pack below would turn
    // it into 0.
    static vector narrow_masks(vector low, vector high) { return _mm_packs_epi16(low, high); }
    static vector narrow_values(vector low, vector high) { return _mm_packus_epi16(low, high); }
    // Every byte moves one place up (byte i becomes byte i + 1), or one place down.
    static vector shift_in_byte(vector v) { return _mm_slli_si128(v, 1); }
    // The vacated last byte becomes zero.
    static vector shift_out_byte(vector v) { return _mm_srli_si128(v, 1); }
};

}  // namespace

// A const object has internal linkage by default; this declaration lets other files refer to the
// set.
extern const kernels sse2_kernels;
const kernels sse2_kernels{
    "sse2",
    {skip_unchanged<sse2, upper_case>, map<sse2, upper_case>},
    {skip_unchanged<sse2, lower_case>, map<sse2, lower_case>},
};

}  // namespace text_case::detail::simd
