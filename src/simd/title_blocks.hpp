// The title-case kernels, written once over a vector set: blocks of ASCII, and of ASCII and
// two-byte characters, listed as characters with their word state carried; and the list encoded
// back, a block of ASCII or eight characters of one and two bytes at a time.
#pragma once

#include <cstddef>
#include <cstdint>

#include "../case_rules.hpp"
#include "case_blocks.hpp"
#include "tables.hpp"
#include "vector.hpp"

namespace text_case::detail::simd {

// Title case of whole blocks of a run of ASCII: a byte starts a word when the byte before it is a
// separator (tab to carriage return, space, hyphen-minus), which no case mapping changes.
template <class V>
std::size_t title_ascii(const char* from, std::size_t length, bool& upper, char* out) noexcept {
    using vector = typename V::vector;
    bool upper_next = upper;  // a local, which the stores below cannot be taken to change
    std::size_t done = 0;
    for (; length - done >= V::width; done += V::width) {
        const vector bytes = V::load(from + done);
        const vector separators =
            V::bit_or(V::in_range_u8(bytes, '\t', '\r'),
                      V::bit_or(V::in_range_u8(bytes, ' ', ' '), V::in_range_u8(bytes, '-', '-')));
        const vector starts = V::bit_or(V::shift_in_byte(separators), V::first_byte(upper_next));
        const vector flips = V::bit_or(V::bit_and(V::in_range_u8(bytes, 'a', 'z'), starts),
                                       V::bit_andnot(starts, V::in_range_u8(bytes, 'A', 'Z')));
        V::store(out + done, V::bit_xor(bytes, V::bit_and(flips, V::splat8(0x20))));
        upper_next = (V::high_bits(separators) >> (V::width - 1) & 1U) != 0;
    }
    upper = upper_next;
    return done;
}

// Title case of blocks of ASCII and two-byte characters. The vectors read each character in the
// 16-bit lane of its last byte and find where words start (after a character that separates
// them: one byte back from an ASCII character, two from a two-byte one); each character is then
// listed through the title-case table, which holds both its mappings.
template <class V>
std::size_t title_words(const char* at, const char* limit, const char* end, bool& upper,
                        char32_t* chars, std::size_t& listed) noexcept {
    using vector = typename V::vector;
    const char* const start = at;
    listed = 0;
    while (at < limit && end - at >= static_cast<std::ptrdiff_t>(V::width)) {
        const vector bytes = V::load(at);
        const mask_of<V> non_ascii = V::high_bits(bytes);
        const vector is_lead = V::in_range_u8(bytes, 0xC2, 0xDF);
        const vector is_continuation = V::in_range_u8(bytes, 0x80, 0xBF);
        const mask_of<V> leads = V::high_bits(is_lead);
        const mask_of<V> continuations = V::high_bits(is_continuation);
        const unsigned usable = whole_two_byte_prefix<V>(non_ascii, leads, continuations);
        if (usable == 0) {
            break;
        }
        const mask_of<V> ends = (~non_ascii | continuations) & first_bytes<V>(usable);

        // In each lane: the byte of an ASCII character, the character a continuation byte ends.
        const vector previous = V::shift_in_byte(bytes);
        const auto value = [](vector previous16, vector bytes16) {
            return V::select(V::in_range_i16(bytes16, 0x80, 0xBF),
                             two_byte_characters<V>(previous16, bytes16), bytes16);
        };
        const vector low = value(V::widen_low(previous), V::widen_low(bytes));
        const vector high = value(V::widen_high(previous), V::widen_high(bytes));

        const auto separates = [](vector values) {
            vector found = V::bit_or(V::in_range_i16(values, '\t', '\r'),
                                     V::bit_or(V::equal16(values, V::splat16(' ')),
                                               V::equal16(values, V::splat16('-'))));
            for (const std::int16_t separator : two_byte_separators.items) {
                found = V::bit_or(found, V::equal16(values, V::splat16(separator)));
            }
            return found;
        };
        const vector separators = V::narrow_masks(separates(low), separates(high));
        const mask_of<V> separator_ends = V::high_bits(separators) & ends;
        const vector starts = V::bit_or(
            V::bit_or(
                V::bit_andnot(V::bit_or(is_lead, is_continuation), V::shift_in_byte(separators)),
                V::bit_and(is_continuation, V::shift_in_byte(V::shift_in_byte(separators)))),
            V::bit_or(V::first_byte(upper && (non_ascii & 1U) == 0),
                      V::shift_in_byte(V::first_byte(upper && (leads & 1U) != 0))));
        // Each lane's index into the title-case table: 0x800 more at the start of a word (a
        // widened mask byte is 0x00FF, of which bit 3 moves up to bit 11).
        const auto index = [](vector values, vector starts16) {
            return V::bit_or(values, V::shift_left16(V::bit_and(starts16, V::splat16(0x08)), 8));
        };

        alignas(32) std::uint16_t lanes[V::width];  // NOLINT(*-avoid-c-arrays)
        V::store_lanes16(lanes, index(low, V::widen_low(starts)),
                         index(high, V::widen_high(starts)));
        for (mask_of<V> left = ends; left != 0; left &= left - 1) {
            chars[listed++] = title_case_table.mapped[lanes[count_trailing_zeros<V>(left)]];
        }
        upper = (separator_ends >> (usable - 1) & 1U) != 0;
        at += usable;
    }
    return static_cast<std::size_t>(at - start);
}

template <class V>
std::size_t narrow_ascii(const char32_t* chars, std::size_t count, char* out) noexcept {
    std::size_t done = 0;
    while (count - done >= V::width && V::narrow_characters(chars + done, out + done)) {
        done += V::width;
    }
    return done;
}

// Encodes characters of the list below U+0800, ASCII and two-byte ones in any mix, eight at a
// time, where the vectors can shuffle bytes; returns how many it encoded and advances `out`.
template <class V>
std::size_t encode_words(const char32_t* chars, std::size_t count, char*& out) noexcept {
    std::size_t done = 0;
    if constexpr (shuffling_vector_set<V>) {
        typename V::half characters;
        while (count - done >= 8 && V::characters_below_0x800(chars + done, characters)) {
            const typename V::half two_bytes = V::greater16_half(characters, 0x7F);
            const std::uint32_t mask = V::lane_bits(two_bytes);
            V::store_shuffled(out, V::encoded_pairs(characters, two_bytes),
                              pair_shuffles.order[mask]);
            out += pair_shuffles.length[mask];
            done += 8;
        }
    }
    return done;
}

// Blocks of three-byte characters of the caseless leads and ASCII other than letters: CJK and
// kana prose with its digits, spaces and punctuation, which title case leaves as they are.
template <class V>
const char* title_copied(const char* at, const char* limit, const char* end) noexcept {
    caseless_blocks<V> blocks;
    while (block_left<V>(at, limit, end)) {
        const typename V::vector bytes = V::load(at);
        // Letters of either case: with bit 0x20 set, the lower-case ones.
        const bool letters =
            V::high_bits(V::in_range_u8(V::bit_or(bytes, V::splat8(0x20)), 'a', 'z')) != 0;
        if (letters || !blocks.hold_only_those(caseless_blocks<V>::marks_of(bytes), V::width)) {
            break;
        }
        blocks.take();
        at += V::width;
    }
    return at - blocks.cut();
}

}  // namespace text_case::detail::simd
