// The kernels that differ from AVX2's for processors with AVX-512 (BW, VL and VBMI). A
// block's 32 bytes are read as 16-bit lanes and its flags kept in mask registers; the characters of
// one group of 128 are looked up in a table 32 at a time with permutes: upper and lower case look
// blocks of two-byte characters up in the mapping itself. Title case takes ASCII 64 bytes at a
// time, every step in vector registers. This file alone is compiled for AVX-512.

// GCC 12's AVX-512 intrinsics start some results from a vector left undefined on purpose, and
// then warn that it may be used so (mended in GCC 13).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include <immintrin.h>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "../../unicode.hpp"
#include "../kernel_set.hpp"
#include "../kernels.hpp"
#include "avx2_vector.hpp"
#include "short_scans.hpp"

namespace text_case::detail::simd {
namespace {

using lanes = __m512i;  // 32 lanes of 16 bits, one for each byte of a block

lanes splat(int value) { return _mm512_set1_epi16(static_cast<short>(value)); }

__mmask32 in_range(lanes values, int first, int last) {
    return _mm512_cmple_epu16_mask(_mm512_sub_epi16(values, splat(first)), splat(last - first));
}

// Each lane takes the value of the lane `by` places before it (after it, where `by` is negative);
// a lane with none there becomes zero.
template <int by>
lanes shift_lanes(lanes values) {
    const lanes lane_numbers =
        _mm512_set_epi16(31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13,
                         12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
    constexpr __mmask32 with_one = by > 0 ? ~0U << by : ~0U >> -by;
    return _mm512_maskz_permutexvar_epi16(with_one, _mm512_sub_epi16(lane_numbers, splat(by)),
                                          values);
}

// The entry of each lane's character in a group of 128 entries, which are four vectors: the
// permutes take the low six bits of each lane, and bit 6 chooses between the two pairs.
lanes look_up_group(const char16_t* entries, lanes characters) {
    const auto at = [entries](std::size_t offset) { return _mm512_loadu_si512(entries + offset); };
    return _mm512_mask_blend_epi16(_mm512_test_epi16_mask(characters, splat(0x40)),
                                   _mm512_permutex2var_epi16(at(0), characters, at(32)),
                                   _mm512_permutex2var_epi16(at(64), characters, at(96)));
}

// For each ASCII byte, what title case needs to know of it: bit 7 set for a separator (tab to
// carriage return, space, hyphen-minus), bit 6 for a capital, bit 5 for a small letter. Read by
// byte permutes, which need no constants in registers beside the table.
struct ascii_classes {
    alignas(64) unsigned char low[64];   // NOLINT(*-avoid-c-arrays)
    alignas(64) unsigned char high[64];  // NOLINT(*-avoid-c-arrays)
};

inline constexpr ascii_classes title_ascii_classes = [] {
    ascii_classes tables{};
    for (unsigned byte = 0; byte < 128; ++byte) {
        const bool separator = (byte >= '\t' && byte <= '\r') || byte == ' ' || byte == '-';
        const bool capital = byte >= 'A' && byte <= 'Z';
        const bool small = byte >= 'a' && byte <= 'z';
        (byte < 64 ? tables.low[byte] : tables.high[byte - 64]) = static_cast<unsigned char>(
            (separator ? 0x80U : 0U) | (capital ? 0x40U : 0U) | (small ? 0x20U : 0U));
    }
    return tables;
}();

// The classes of a vector of bytes. Bytes of 80 or more are read as DEL, of no class, where the
// permute would read them as the ASCII of their low seven bits.
__m512i classes_of(__m512i bytes) noexcept {
    return _mm512_permutex2var_epi8(_mm512_load_si512(title_ascii_classes.low),
                                    _mm512_min_epu8(bytes, _mm512_set1_epi8(0x7F)),
                                    _mm512_load_si512(title_ascii_classes.high));
}

// Title case of 64 bytes of ASCII, given the byte before each: a byte starts a word when the byte
// before it is a separator. The case of a letter is its bit 0x20, and so is each class once moved
// down: the flips are chosen bit by bit, with no mask leaving the vector registers and nothing
// carried from one block to the next.
__m512i title_cased_block(__m512i bytes, __m512i before) noexcept {
    constexpr int select = 0xCA;          // a ? b : c
    constexpr int xor_where_both = 0x78;  // a ^ (b & c)
    const __m512i classes = classes_of(bytes);
    const __m512i starts = _mm512_srli_epi16(classes_of(before), 2);
    const __m512i capitals = _mm512_srli_epi16(classes, 1);
    // A small letter flips where a word starts, a capital where none does.
    const __m512i flips = _mm512_ternarylogic_epi32(starts, classes, capitals, select);
    return _mm512_ternarylogic_epi32(bytes, flips, _mm512_set1_epi8(0x20), xor_where_both);
}

// Each byte's predecessor in the block, the first byte's a space where `upper` says that it starts
// a word, so that the bytes before the run are never read.
__m512i bytes_before_first(__m512i bytes, bool upper) noexcept {
    const __m512i one_back = _mm512_set_epi8(
        62, 61, 60, 59, 58, 57, 56, 55, 54, 53, 52, 51, 50, 49, 48, 47, 46, 45, 44, 43, 42, 41, 40,
        39, 38, 37, 36, 35, 34, 33, 32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17,
        16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 64);
    return _mm512_permutex2var_epi8(bytes, one_back, _mm512_set1_epi8(upper ? ' ' : 0));
}

// The same work as title_ascii of the other instruction sets, 64 bytes at a time where it can
// be, and a last block of 32: masked loads and stores take the first block and that one.
std::size_t title_ascii_avx512(const char* from, std::size_t length, bool& upper,
                               char* out) noexcept {
    if (length < 32) {
        return 0;
    }
    constexpr __mmask64 half = 0xFFFF'FFFFU;
    const __mmask64 first_block = length >= 64 ? ~__mmask64{0} : half;
    const __m512i first = _mm512_maskz_loadu_epi8(first_block, from);
    _mm512_mask_storeu_epi8(out, first_block,
                            title_cased_block(first, bytes_before_first(first, upper)));
    std::size_t done = length >= 64 ? 64 : 32;
    for (; length - done >= 64; done += 64) {
        _mm512_storeu_si512(out + done, title_cased_block(_mm512_loadu_si512(from + done),
                                                          _mm512_loadu_si512(from + done - 1)));
    }
    if (length - done >= 32) {
        _mm512_mask_storeu_epi8(out + done, half,
                                title_cased_block(_mm512_maskz_loadu_epi8(half, from + done),
                                                  _mm512_maskz_loadu_epi8(half, from + done - 1)));
        done += 32;
    }
    upper = unicode::ascii_separator(static_cast<unsigned char>(from[done - 1]));
    return done;
}

// The same work as ascii_blocks_end of the other instruction sets: four vectors of 64 bytes to a
// test while they lie before `limit`, and AVX2's blocks of 32 to finish.
const char* ascii_blocks_end_avx512(const char* at, const char* limit, const char* end) noexcept {
    constexpr std::ptrdiff_t step = std::ptrdiff_t{4} * 64;
    constexpr int any = 0xFE;  // a | b | c
    const auto load = [](const char* from) { return _mm512_loadu_si512(from); };
    while (limit - at >= step && end - at >= step) {
        const __m512i three =
            _mm512_ternarylogic_epi32(load(at), load(at + 64), load(at + 128), any);
        if (_mm512_movepi8_mask(_mm512_or_si512(three, load(at + 192))) != 0) {
            break;
        }
        at += step;
    }
    return ascii_blocks_end<avx2>(at, limit, end);
}

// A mapping's characters below U+0800, as the case rules hold them.
template <class Case>
const char16_t* two_byte_mapped() {
    return Case::two_byte.mapped.data();
}

// Whether each lane ends a three-byte character that the mapping leaves alone: one in the longest
// such stretches. Overlong forms come out below U+0800, and surrogates as such; neither is in one.
template <class Case>
__mmask32 unchanged_three_byte_ends(lanes bytes) {
    const lanes low_6 = splat(0x3F);
    const lanes characters = _mm512_or_si512(
        _mm512_or_si512(_mm512_slli_epi16(shift_lanes<2>(bytes), 12),
                        _mm512_slli_epi16(_mm512_and_si512(shift_lanes<1>(bytes), low_6), 6)),
        _mm512_and_si512(bytes, low_6));
    __mmask32 unchanged = 0;
    for (const unchanged_range& range : unchanged_three_byte_ranges<Case>.items) {
        unchanged |= in_range(characters, range.first + 0x8000, range.last + 0x8000);
    }
    return unchanged;
}

// Upper and lower case with the AVX2 kernels, but for one step: a block of ASCII, two-byte and
// three-byte characters in any mix is read into 16-bit lanes. Its two-byte characters are looked
// up in the mapping's own table, a group of 128 at a time (most blocks hold one group), instead of
// tested against ranges of constant offset: every one whose mapping is two bytes long is served.
// Its three-byte characters are served where they lie in the stretches that the mapping leaves
// alone. Prose with typographic quotation marks and dashes, and text that mixes alphabets with
// Georgian or Indic words, so goes through in whole blocks.
struct avx512_case : avx2 {
    template <class Case>
    static mapped_block<avx512_case> map_block(const char* at) noexcept {
        // Blocks of ASCII, and those that start with a character of another length, need no lanes.
        const __m256i raw = avx2::load(at);
        const ascii_letters_mapped<avx2> ascii_mapped = map_ascii_letters<avx2, Case>(raw);
        const std::uint32_t non_ascii = avx2::high_bits(raw);
        if (non_ascii == 0) {
            return {ascii_mapped.bytes, width, ascii_mapped.changes};
        }
        const std::uint32_t two_byte_leads = avx2::high_bits(avx2::in_range_u8(raw, 0xC2, 0xDF));
        const std::uint32_t continuations = avx2::high_bits(avx2::in_range_u8(raw, 0x80, 0xBF));
        unsigned usable = whole_two_byte_prefix<avx2>(non_ascii, two_byte_leads, continuations);
        // Where that stops before the block's last character, it may be at a three-byte one,
        // which the block takes as well; those are looked for only then, so that a block of one
        // alphabet costs no more for them.
        std::uint32_t three_byte_leads = 0;
        if (usable + 1 < width) {
            // A block that starts with a character of the caseless leads is left to the run that
            // takes text of East Asia whole blocks at a time.
            if (caseless_three_byte_lead(static_cast<unsigned char>(*at))) {
                return {ascii_mapped.bytes, 0, ascii_mapped.changes};
            }
            three_byte_leads = avx2::high_bits(avx2::in_range_u8(raw, 0xE0, 0xEF));
            usable = whole_characters_prefix<avx2>(non_ascii, two_byte_leads, three_byte_leads,
                                                   continuations);
        }
        const std::uint32_t usable_bytes = first_bytes<avx2>(usable);
        // The lanes where a character of two or of three bytes ends; none at the first.
        const std::uint32_t two_byte_ends = two_byte_leads << 1U & usable_bytes;
        std::uint32_t three_byte_ends = three_byte_leads << 2U & usable_bytes;
        if (three_byte_ends != 0) {
            // Typographic punctuation shows in the bytes alone, as AVX2 finds it: prose in
            // English with dashes and quotation marks needs no lanes.
            const std::uint32_t e2_leads = avx2::high_bits(avx2::equal8(raw, avx2::splat8(0xE2)));
            three_byte_ends &= ~(punctuation_leads<avx2>(raw, e2_leads) << 2U);
        }
        if ((two_byte_ends | three_byte_ends) == 0) {
            return {ascii_mapped.bytes, usable, ascii_mapped.changes};
        }

        const lanes bytes = _mm512_cvtepu8_epi16(raw);
        if (three_byte_ends != 0) {
            const std::uint32_t unserved =
                three_byte_ends & ~unchanged_three_byte_ends<Case>(bytes);
            if (unserved != 0) {
                usable = std::min(usable, static_cast<unsigned>(std::countr_zero(unserved)) - 2);
            }
        }
        if (two_byte_ends == 0) {
            return {ascii_mapped.bytes, usable, ascii_mapped.changes};
        }

        const lanes characters = _mm512_or_si512(
            _mm512_slli_epi16(_mm512_and_si512(shift_lanes<1>(bytes), splat(0x1F)), 6),
            _mm512_and_si512(bytes, splat(0x3F)));
        const lanes groups = _mm512_srli_epi16(characters, 7);
        lanes mapped = characters;
        for (std::uint32_t left = two_byte_ends; left != 0;) {
            const unsigned group =
                (static_cast<unsigned char>(at[std::countr_zero(left) - 1]) & 0x1FU) >> 1U;
            const __mmask32 in_group =
                _mm512_mask_cmpeq_epi16_mask(left, groups, splat(static_cast<int>(group)));
            mapped = _mm512_mask_mov_epi16(
                mapped, in_group,
                look_up_group(two_byte_mapped<Case>() + std::size_t{128} * group, characters));
            left &= ~in_group;
        }
        const std::uint32_t unserved = two_byte_ends & ~in_range(mapped, 0x80, 0x7FF);
        if (unserved != 0) {
            usable = std::min(usable, static_cast<unsigned>(std::countr_zero(unserved)) - 1);
        }
        const std::uint32_t changes =
            ascii_mapped.changes |
            _mm512_mask_cmpneq_epi16_mask(two_byte_ends, mapped, characters) >> 1U;

        // Encode again: the continuation byte in place, the lead one lane before it.
        const lanes continuation_bytes =
            _mm512_or_si512(_mm512_and_si512(mapped, splat(0x3F)), splat(0x80));
        const lanes lead_bytes =
            shift_lanes<-1>(_mm512_or_si512(_mm512_srli_epi16(mapped, 6), splat(0xC0)));
        const lanes ascii = _mm512_cvtepu8_epi16(ascii_mapped.bytes);
        lanes result = _mm512_mask_mov_epi16(ascii, two_byte_ends, continuation_bytes);
        result = _mm512_mask_mov_epi16(result, two_byte_ends >> 1U, lead_bytes);
        return {_mm512_cvtepi16_epi8(result), usable, changes};
    }
};

}  // namespace

extern const kernels avx512_kernels;
constinit const kernels avx512_kernels{
    "avx512",
    avx2::width,
    {skip_unchanged<avx512_case, upper_case>, map<avx512_case, upper_case>, sse2_short_scans.upper},
    {skip_unchanged<avx512_case, lower_case>, map<avx512_case, lower_case>, sse2_short_scans.lower},
    {title_ascii_avx512, nullptr, title_ascii_stretch<avx2>, ascii_blocks_end_avx512,
     malformed_blocks_end<avx2>, title_plain_run<avx2>, title_two_byte<avx2>,
     replace_malformed<avx2>}};

}  // namespace text_case::detail::simd
