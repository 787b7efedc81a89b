// The kernels that differ from AVX2's for processors with AVX-512 (BW, VL and VBMI). A
// block's 32 bytes are read as 16-bit lanes and its flags kept in mask registers; the characters of
// one group of 128 are looked up in a table 32 at a time with permutes: upper and lower case look
// blocks of two-byte characters up in the mapping itself. Title case takes ASCII 64 bytes at a
// time. This file alone is compiled for AVX-512.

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
// carriage return, space, hyphen-minus), bit 6 for a small letter, bit 5 for a capital; and the
// byte with the case of a letter swapped. Read by byte permutes, which need no constants in
// registers beside these tables.
struct ascii_tables {
    alignas(64) unsigned char classes[128];  // NOLINT(*-avoid-c-arrays)
    alignas(64) unsigned char swapped[128];  // NOLINT(*-avoid-c-arrays)
};

inline constexpr ascii_tables title_ascii_tables = [] {
    ascii_tables tables{};
    for (unsigned byte = 0; byte < 128; ++byte) {
        const bool separator = (byte >= '\t' && byte <= '\r') || byte == ' ' || byte == '-';
        const bool small = byte >= 'a' && byte <= 'z';
        const bool capital = byte >= 'A' && byte <= 'Z';
        tables.classes[byte] = static_cast<unsigned char>(
            (separator ? 0x80U : 0U) | (small ? 0x40U : 0U) | (capital ? 0x20U : 0U));
        tables.swapped[byte] = static_cast<unsigned char>(small || capital ? byte ^ 0x20U : byte);
    }
    return tables;
}();

// Title case of a block of `width` bytes of ASCII, 64 or 32. A byte starts a word when the byte
// before it is a separator. A block of 32 is read into the low half of the vector, the rest left
// zero: bytes of no class, which nothing converts. So are the bytes of 80 or more, read as DEL,
// where the permutes would read them as the ASCII of their low seven bits.
template <unsigned width>
void title_ascii_block(const char* from, bool& upper, char* out) noexcept {
    static_assert(width == 64 || width == 32);
    const __m512i bytes =
        width == 64
            ? _mm512_loadu_si512(from)
            : _mm512_zextsi256_si512(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(from)));
    const auto look_up = [bytes](const unsigned char* table) {
        return _mm512_permutex2var_epi8(_mm512_load_si512(table), bytes,
                                        _mm512_load_si512(table + 64));
    };
    const __m512i classes =
        _mm512_permutex2var_epi8(_mm512_load_si512(title_ascii_tables.classes),
                                 _mm512_min_epu8(bytes, _mm512_set1_epi8(0x7F)),
                                 _mm512_load_si512(title_ascii_tables.classes + 64));
    const __m512i shifted = _mm512_add_epi8(classes, classes);
    const std::uint64_t separators = _mm512_movepi8_mask(classes);
    const std::uint64_t small = _mm512_movepi8_mask(shifted);
    const std::uint64_t capital = _mm512_movepi8_mask(_mm512_add_epi8(shifted, shifted));
    const std::uint64_t starts = separators << 1U | (upper ? 1U : 0U);
    const std::uint64_t flips = (starts & small) | (~starts & capital);
    const __m512i converted =
        _mm512_mask_mov_epi8(bytes, flips, look_up(title_ascii_tables.swapped));
    if constexpr (width == 64) {
        _mm512_storeu_si512(out, converted);
    } else {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm512_castsi512_si256(converted));
    }
    upper = (separators >> (width - 1) & 1U) != 0;
}

// The same work as title_ascii of the other instruction sets, 64 bytes at a time where it can
// be: see there.
std::size_t title_ascii_avx512(const char* from, std::size_t length, bool& upper,
                               char* out) noexcept {
    bool upper_next = upper;  // a local, which the stores below cannot be taken to change
    std::size_t done = 0;
    for (; length - done >= 64; done += 64) {
        title_ascii_block<64>(from + done, upper_next, out + done);
    }
    if (length - done >= 32) {
        title_ascii_block<32>(from + done, upper_next, out + done);
        done += 32;
    }
    upper = upper_next;
    return done;
}

// The same work as narrow_ascii of the other instruction sets: whole blocks of 32 characters of
// the list, while all are ASCII.
std::size_t narrow_ascii_avx512(const char32_t* chars, std::size_t count, char* out) noexcept {
    constexpr std::size_t width = 32;
    std::size_t done = 0;
    while (count - done >= width) {
        const __m512i first = _mm512_loadu_si512(chars + done);
        const __m512i second = _mm512_loadu_si512(chars + done + 16);
        if (_mm512_test_epi32_mask(_mm512_or_si512(first, second), _mm512_set1_epi32(~0x7F)) != 0) {
            break;
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + done), _mm512_cvtepi32_epi8(first));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + done + 16), _mm512_cvtepi32_epi8(second));
        done += width;
    }
    return done;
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
    {title_ascii_avx512, ascii_blocks_end<avx2>, narrow_ascii_avx512, plain_blocks_end<avx2>,
     title_plain<avx2>, two_byte_blocks_end<avx2>, title_two_byte<avx2>}};

}  // namespace text_case::detail::simd
