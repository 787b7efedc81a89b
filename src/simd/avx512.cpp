// The title-case kernels for processors with AVX-512 (BW, VL and VBMI2): those of AVX2, but the
// characters are looked up in the title table 32 at a time and packed into the list in one step.
// This file alone is compiled for AVX-512.

// GCC 12's AVX-512 intrinsics start some results from a vector left undefined on purpose, and
// then warn that it may be used so (mended in GCC 13).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include "avx2_vector.hpp"
#include "case_kernel.hpp"
#include "kernels.hpp"

namespace text_case::detail::simd {
namespace {

struct avx512 : avx2 {
    static constexpr bool can_look_up_title = true;

    // Lists, in order, the title case of the characters that end at the bytes marked in `ends`.
    // Each is in the 16-bit lane of its last byte (`index_low` and `index_high`, as widen_low and
    // widen_high make them) as its index into `table`: the character, plus 0x800 at the start of
    // a word. Every character is ASCII or of the group of 128 characters numbered `group`.
    // Writes 32 characters, of which the first `ends` count are the list's; returns that count.
    static std::size_t list_title(const char16_t* table, unsigned group, vector index_low,
                                  vector index_high, std::uint32_t ends, char32_t* out) {
        const __m512i index = _mm512_inserti64x4(
            _mm512_castsi256_si512(_mm256_permute2x128_si256(index_low, index_high, 0x20)),
            _mm256_permute2x128_si256(index_low, index_high, 0x31), 1);
        const __m512i characters = _mm512_and_si512(index, _mm512_set1_epi16(0x7FF));
        const __mmask32 starts = _mm512_test_epi16_mask(index, _mm512_set1_epi16(0x800));

        // A group's 128 entries are four vectors; the permutes take the low six bits of each
        // lane, and bit 6 chooses between the two pairs.
        const __mmask32 second_pair = _mm512_test_epi16_mask(index, _mm512_set1_epi16(0x40));
        const auto look_up = [&](const char16_t* entries) {
            const auto at = [entries](std::size_t offset) {
                return _mm512_loadu_si512(entries + offset);
            };
            return _mm512_mask_blend_epi16(second_pair,
                                           _mm512_permutex2var_epi16(at(0), index, at(32)),
                                           _mm512_permutex2var_epi16(at(64), index, at(96)));
        };
        const char16_t* const entries = table + std::size_t{128} * group;
        const __m512i two_byte =
            _mm512_mask_blend_epi16(starts, look_up(entries), look_up(entries + 0x800));

        // ASCII: a letter of the case the word's place does not want flips bit 0x20.
        const auto in_range = [&characters](int first, int last) {
            return _mm512_cmple_epu16_mask(
                _mm512_sub_epi16(characters, _mm512_set1_epi16(static_cast<short>(first))),
                _mm512_set1_epi16(static_cast<short>(last - first)));
        };
        const __mmask32 flips = (starts & in_range('a', 'z')) | (~starts & in_range('A', 'Z'));
        const __m512i ascii = _mm512_mask_mov_epi16(
            characters, flips, _mm512_xor_si512(characters, _mm512_set1_epi16(0x20)));
        const __m512i mapped = _mm512_mask_mov_epi16(
            two_byte, _mm512_cmplt_epu16_mask(characters, _mm512_set1_epi16(0x80)), ascii);

        const __m512i packed = _mm512_maskz_compress_epi16(ends, mapped);
        _mm512_storeu_si512(out, _mm512_cvtepu16_epi32(_mm512_castsi512_si256(packed)));
        _mm512_storeu_si512(out + 16, _mm512_cvtepu16_epi32(_mm512_extracti64x4_epi64(packed, 1)));
        return static_cast<std::size_t>(__builtin_popcount(ends));
    }
};

}  // namespace

// Upper and lower case keep the AVX2 kernels, which run faster than the same code built for
// AVX-512 here.
extern const title_kernel avx512_title;
const title_kernel avx512_title{title_ascii<avx512>, title_words<avx512>, narrow_ascii<avx512>,
                                encode_words<avx512>};

}  // namespace text_case::detail::simd
