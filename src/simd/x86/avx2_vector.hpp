// The AVX2 vector type of the kernels: 32 bytes at a time. Included only by the files compiled
// for AVX2 or wider, each of which gets its own copy (internal linkage), so that no code built
// for one instruction set is shared with another.
#pragma once

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "../vector.hpp"

namespace text_case::detail::simd {
namespace {  // one copy per instruction set, on purpose

struct avx2 {
    using vector = __m256i;
    using mask = std::uint32_t;
    static constexpr unsigned width = 32;

    static vector load(const char* at) {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    }
    static void store(char* at, vector v) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), v);
    }
    static vector zero() { return _mm256_setzero_si256(); }
    static vector splat8(int value) { return _mm256_set1_epi8(static_cast<char>(value)); }
    static vector splat16(int value) { return _mm256_set1_epi16(static_cast<short>(value)); }
    static vector bit_and(vector a, vector b) { return _mm256_and_si256(a, b); }
    static vector bit_or(vector a, vector b) { return _mm256_or_si256(a, b); }
    static vector bit_xor(vector a, vector b) { return _mm256_xor_si256(a, b); }
    static vector bit_andnot(vector mask, vector v) { return _mm256_andnot_si256(mask, v); }
    // 0xFF in the first byte if `set`, 0 elsewhere.
    static vector first_byte(bool set) {
        return _mm256_zextsi128_si256(_mm_cvtsi32_si128(set ? 0xFF : 0));
    }
    // The masks are whole bytes, so their top bits alone choose.
    static vector select(vector mask, vector a, vector b) { return _mm256_blendv_epi8(b, a, mask); }
    static mask high_bits(vector v) { return static_cast<mask>(_mm256_movemask_epi8(v)); }
    // 0xFF in every byte from `first` to `last`, as unsigned values.
    static vector in_range_u8(vector v, int first, int last) {
        // Moved so that the range starts at the least signed byte, -128, it is all that lies below
        // one bound: two instructions. (The range holds fewer than all 256 values.)
        const vector moved = _mm256_sub_epi8(v, splat8(first - 0x80));
        return _mm256_cmpgt_epi8(splat8(last - first - 0x7F), moved);
    }
    static vector in_range_i16(vector v, int first, int last) {
        // As for bytes: moved to start at -32768, below one bound.
        const vector moved = _mm256_sub_epi16(v, splat16(first + 0x8000));
        return _mm256_cmpgt_epi16(splat16(last - first - 0x7FFF), moved);
    }
    static vector greater16(vector v, int value) { return _mm256_cmpgt_epi16(v, splat16(value)); }
    static vector equal8(vector a, vector b) { return _mm256_cmpeq_epi8(a, b); }
    static vector add8(vector a, vector b) { return _mm256_add_epi8(a, b); }
    static vector equal16(vector a, vector b) { return _mm256_cmpeq_epi16(a, b); }
    static vector add16(vector a, vector b) { return _mm256_add_epi16(a, b); }
    static vector shift_left16(vector v, int bits) { return _mm256_slli_epi16(v, bits); }
    static vector shift_right16(vector v, int bits) { return _mm256_srli_epi16(v, bits); }
    static vector widen_low(vector v) { return _mm256_unpacklo_epi8(v, zero()); }
    static vector widen_high(vector v) { return _mm256_unpackhi_epi8(v, zero()); }
    static vector narrow_masks(vector low, vector high) { return _mm256_packs_epi16(low, high); }
    static vector narrow_values(vector low, vector high) { return _mm256_packus_epi16(low, high); }
    // A byte of 0x80 or more gives 0.
    static vector lookup_low_nibble(const nibble_table& table, vector v) {
        return _mm256_shuffle_epi8(_mm256_broadcastsi128_si256(_mm_loadu_si128(
                                       reinterpret_cast<const __m128i*>(table.data()))),
                                   v);
    }
    static vector shuffle_first16(vector source, vector indices) {
        return _mm256_shuffle_epi8(_mm256_broadcastsi128_si256(_mm256_castsi256_si128(source)),
                                   indices);
    }
    // Every byte moves one place up (byte i becomes byte i + 1), or one place down.
    static vector shift_in_byte(vector v) {
        return _mm256_alignr_epi8(v, _mm256_permute2x128_si256(v, v, 0x08), 15);
    }
    static vector shift_out_byte(vector v) {
        return _mm256_alignr_epi8(_mm256_permute2x128_si256(v, v, 0x81), v, 1);
    }
};

}  // namespace
}  // namespace text_case::detail::simd
