// The case kernels, written once over a vector set: blocks of ASCII and two-byte characters
// mapped through stretches of one offset, blocks of ASCII and three-byte characters that the
// mapping leaves alone, and the loops that go from block to block. Each returns where it stopped;
// the portable code goes on from there.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "../case_rules.hpp"
#include "kernels.hpp"
#include "tables.hpp"
#include "vector.hpp"

namespace text_case::detail::simd {

// At each character of a block (two halves of 16-bit lanes), its offset plus `offset_bias`, or a
// value of `covered_below` or more where no stretch holds it.
template <class V>
struct biased_offsets {
    typename V::vector low;
    typename V::vector high;
};

// One step: past `step.after`, each lane adds `step.change`. A template argument, so that both are
// constants in the code and a step that changes nothing costs nothing.
template <class V, offset_step step>
[[gnu::always_inline]] inline void add_step(biased_offsets<V>& found, typename V::vector low,
                                            typename V::vector high) noexcept {
    if constexpr (step.change != 0) {
        const typename V::vector change = V::splat16(step.change);
        found.low = V::add16(found.low, V::bit_and(V::greater16(low, step.after), change));
        found.high = V::add16(found.high, V::bit_and(V::greater16(high, step.after), change));
    }
}

template <class V, auto steps, std::size_t... step>
[[gnu::always_inline]] inline biased_offsets<V> through_steps(
    typename V::vector low, typename V::vector high,
    std::index_sequence<step...> /*steps*/) noexcept {
    biased_offsets<V> found{V::splat16(steps.start), V::splat16(steps.start)};
    (add_step<V, steps.items[step]>(found, low, high), ...);
    return found;
}

template <class V, auto steps>
[[gnu::always_inline]] inline biased_offsets<V> through_steps(typename V::vector low,
                                                              typename V::vector high) noexcept {
    return through_steps<V, steps>(low, high, std::make_index_sequence<steps.size>());
}

// Calls `use` with the group `which` as a constant (a std::integral_constant), so that the
// group's steps and stretch stay constants in the code; `fallback` where no group is `which`.
template <class Result, class Use, std::size_t... group>
[[gnu::always_inline]] inline Result with_group(unsigned which, Result fallback, Use use,
                                                std::index_sequence<group...> /*groups*/) noexcept {
    Result result = fallback;
    (void)((which == group && (result = use(std::integral_constant<std::size_t, group>()), true)) ||
           ...);
    return result;
}

template <class Result, class Use>
[[gnu::always_inline]] inline Result with_group(unsigned which, Result fallback, Use use) noexcept {
    return with_group(which, fallback, use, std::make_index_sequence<lead_groups>());
}

// 0xFF at each byte that, as the continuation byte after one of the group's two leads (the byte
// before it, in `previous`), ends a character of the stretch. The group's 128 characters are one
// range of bytes once the continuation bytes (80 to BF) after its second lead are ORed with 0x40,
// as C0 to FF: so is the stretch. Where the byte before is no lead of the group, the answer means
// nothing; the callers check the leads.
template <class V, unchanged_stretch stretch, std::size_t group>
[[gnu::always_inline]] inline typename V::vector in_stretch(typename V::vector bytes,
                                                            typename V::vector previous) noexcept {
    constexpr int second_lead = 0xC1 | static_cast<int>(2 * group);
    constexpr int base = static_cast<int>(group) * 128;
    const typename V::vector placed =
        V::bit_or(bytes, V::bit_and(V::equal8(previous, V::splat8(second_lead)), V::splat8(0x40)));
    return V::in_range_u8(placed, 0x80 + stretch.first - base, 0x80 + stretch.last - base);
}

// Whether every two-byte character that ends at a byte of `ends` lies in the stretch (or is a
// Latin-1 sign, where the stretch says so), tested on the bytes before any lane is widened.
template <class V, unchanged_stretch stretch, std::size_t group>
[[gnu::always_inline]] inline bool all_in_stretch(typename V::vector bytes,
                                                  typename V::vector previous,
                                                  mask_of<V> ends) noexcept {
    if constexpr (stretch.first > stretch.last) {
        return false;
    } else {
        typename V::vector in = in_stretch<V, stretch, group>(bytes, previous);
        if constexpr (stretch.with_signs) {
            in = V::bit_or(in, V::equal8(previous, V::splat8(0xC2)));
        }
        return (ends & ~V::high_bits(in)) == 0;
    }
}

// The same for the group `which`, picked by a chain of comparisons with no lambda between: GCC
// weighs a lambda's inlining anew whenever the code around it grows, and a call for each block
// cost lower case of Russian prose with AVX2 a tenth more instructions.
template <class V, const auto& stretches, std::size_t... group>
[[gnu::always_inline]] inline bool all_in_group_stretch(
    unsigned which, typename V::vector bytes, typename V::vector previous, mask_of<V> ends,
    std::index_sequence<group...> /*groups*/) noexcept {
    bool all = false;
    (void)((which == group &&
            (all = all_in_stretch<V, stretches.groups[group], group>(bytes, previous, ends),
             true)) ||
           ...);
    return all;
}

template <class V, const auto& stretches>
[[gnu::always_inline]] inline bool all_in_group_stretch(unsigned which, typename V::vector bytes,
                                                        typename V::vector previous,
                                                        mask_of<V> ends) noexcept {
    return all_in_group_stretch<V, stretches>(which, bytes, previous, ends,
                                              std::make_index_sequence<lead_groups>());
}

// Which of the leads of a block's `usable_bytes` (of `is_lead`) are of one group. Latin-1
// signs of the lead C2 (« », the no-break space) stand among the words of any script in
// typographic text; they are told apart, so that the group's steps that also cover them serve.
template <class V>
struct block_leads {
    mask_of<V> signs;   // the leads C2
    mask_of<V> others;  // the leads of another group than the first letter's, signs aside
    unsigned group;     // the first letter's group (that of the signs where there is none)
};

template <class V>
[[gnu::always_inline]] inline block_leads<V> leads_of_block(const char* at,
                                                            typename V::vector bytes,
                                                            typename V::vector is_lead,
                                                            mask_of<V> usable_bytes) noexcept {
    const mask_of<V> leads = V::high_bits(is_lead) & usable_bytes;
    const mask_of<V> signs = V::high_bits(V::equal8(bytes, V::splat8(0xC2))) & usable_bytes;
    const mask_of<V> letter_leads = leads & ~signs;
    const unsigned first_lead =
        letter_leads == 0 ? 0xC2U
                          : static_cast<unsigned char>(at[count_trailing_zeros<V>(letter_leads)]);
    const mask_of<V> others =
        V::high_bits(V::bit_andnot(V::equal8(V::bit_and(bytes, V::splat8(0xFE)),
                                             V::splat8(static_cast<int>(first_lead & 0xFEU))),
                                   is_lead)) &
        usable_bytes & ~signs;
    return {signs, others, (first_lead & 0x1FU) >> 1U};
}

// Whether the mapping leaves alone every two-byte character that ends at a byte of `ends`, all
// of one group and its signs: tested on the bytes before any lane is widened.
template <class V, class Case>
[[gnu::always_inline]] inline bool all_unchanged_in_group(const block_leads<V>& groups,
                                                          typename V::vector bytes,
                                                          typename V::vector previous,
                                                          mask_of<V> ends) noexcept {
    return groups.others == 0 &&
           (groups.signs == 0 ? all_in_group_stretch<V, group_unchanged_stretches<Case>>(
                                    groups.group, bytes, previous, ends)
                              : all_in_group_stretch<V, group_and_sign_unchanged_stretches<Case>>(
                                    groups.group, bytes, previous, ends));
}

// One group's steps, picked by a chain of comparisons, so that they stay constants in the code as
// the others do. (Through with_group, GCC takes a few more instructions a block with AVX2.)
template <class V, const auto& table, std::size_t... group>
[[gnu::always_inline]] inline biased_offsets<V> through_group_steps(
    unsigned which, typename V::vector low, typename V::vector high,
    std::index_sequence<group...> /*groups*/) noexcept {
    biased_offsets<V> found{V::zero(), V::zero()};
    (void)((which == group && (found = through_steps<V, table.groups[group]>(low, high), true)) ||
           ...);
    return found;
}

// One block: what the kernel makes of it, and how far that holds.
template <class V>
struct mapped_block {
    typename V::vector bytes;  // the block mapped; good up to `usable`
    unsigned usable;           // whole characters from the start that the kernel can map
    mask_of<V> changes;        // a bit at the first byte of every character that changes
    // Where not 0, the group whose unchanged stretch holds every two-byte character of the block
    // (its Latin-1 signs aside).
    unsigned stretch_group = 0;
};

// The bytes of a block out of place: those neither ASCII, nor a lead, nor a continuation, and each
// byte where a continuation is `expected` and none stands, or one stands and none is expected.
template <class V>
[[gnu::always_inline]] inline mask_of<V> misplaced_bytes(mask_of<V> non_ascii, mask_of<V> leads,
                                                         mask_of<V> continuations,
                                                         mask_of<V> expected) noexcept {
    return (non_ascii & ~(leads | continuations)) | (continuations ^ expected);
}

// How many bytes from the start of a block are ASCII and whole characters of two and three bytes:
// each lead of those marked followed by as many continuation bytes as it wants, all inside the
// block.
template <class V>
[[gnu::always_inline]] inline unsigned whole_characters_prefix(mask_of<V> non_ascii,
                                                               mask_of<V> two_byte_leads,
                                                               mask_of<V> three_byte_leads,
                                                               mask_of<V> continuations) noexcept {
    constexpr mask_of<V> all = first_bytes<V>(V::width);
    const mask_of<V> leads = two_byte_leads | three_byte_leads;
    const mask_of<V> expected = (leads << 1U | three_byte_leads << 2U) & all;
    const unsigned usable =
        count_trailing_zeros<V>(misplaced_bytes<V>(non_ascii, leads, continuations, expected));
    // A lead whose continuations are not all in the block.
    if (usable >= 1 && (leads >> (usable - 1) & 1U) != 0) {
        return usable - 1;
    }
    if (usable >= 2 && (three_byte_leads >> (usable - 2) & 1U) != 0) {
        return usable - 2;
    }
    return usable;
}

// The same for ASCII and two-byte characters alone: a lead C2 to DF, then a continuation byte.
template <class V>
[[gnu::always_inline]] inline unsigned whole_two_byte_prefix(mask_of<V> non_ascii, mask_of<V> leads,
                                                             mask_of<V> continuations) noexcept {
    return whole_characters_prefix<V>(non_ascii, leads, 0, continuations);
}

// At each byte (a 16-bit lane), the character that a two-byte sequence ending there would be:
// ((byte before & 1F) << 6) | (byte & 3F).
template <class V>
[[gnu::always_inline]] inline typename V::vector two_byte_characters(
    typename V::vector previous16, typename V::vector bytes16) noexcept {
    return V::bit_or(V::shift_left16(V::bit_and(previous16, V::splat16(0x1F)), 6),
                     V::bit_and(bytes16, V::splat16(0x3F)));
}

// A block with the ASCII letters of the case that changes mapped (they differ from their
// mapping in bit 0x20 alone) and marked; its other bytes are as they were.
template <class V>
struct ascii_letters_mapped {
    typename V::vector bytes;
    mask_of<V> changes;
};

// 0xFF in each byte that is an ASCII letter the mapping changes.
template <class V, class Case>
[[gnu::always_inline]] inline typename V::vector changing_ascii_letters(
    typename V::vector bytes) noexcept {
    return V::in_range_u8(bytes, Case::first_changing_ascii, Case::last_changing_ascii);
}

template <class V, class Case>
[[gnu::always_inline]] inline ascii_letters_mapped<V> map_ascii_letters(
    typename V::vector bytes) noexcept {
    const typename V::vector changing = changing_ascii_letters<V, Case>(bytes);
    return {V::bit_xor(bytes, V::bit_and(changing, V::splat8(0x20))), V::high_bits(changing)};
}

// The leads E2 of a block, `e2_leads`, that start punctuation of U+2000 to U+20BF (E2 80 to E2 82:
// dashes, quotation marks, the ellipsis, currency signs), which no mapping changes and which the
// bytes alone show.
template <class V>
[[gnu::always_inline]] inline mask_of<V> punctuation_leads(typename V::vector bytes,
                                                           mask_of<V> e2_leads) noexcept {
    return V::high_bits(V::in_range_u8(bytes, 0x80, 0x82)) >> 1U & e2_leads;
}

// A block through the offset ranges.
template <class V, class Case>
[[gnu::always_inline]] inline mapped_block<V> map_block_in_ranges(const char* at) noexcept {
    using vector = typename V::vector;
    const vector bytes = V::load(at);

    const mask_of<V> non_ascii = V::high_bits(bytes);
    const ascii_letters_mapped<V> ascii = map_ascii_letters<V, Case>(bytes);
    vector mapped = ascii.bytes;
    mask_of<V> changes = ascii.changes;
    if (non_ascii == 0) {
        return {mapped, V::width, changes};
    }

    const vector is_lead = V::in_range_u8(bytes, 0xC2, 0xDF);
    const mask_of<V> leads = V::high_bits(is_lead);
    const vector is_continuation = V::in_range_u8(bytes, 0x80, 0xBF);
    const mask_of<V> continuations = V::high_bits(is_continuation);
    unsigned usable = whole_two_byte_prefix<V>(non_ascii, leads, continuations);
    if (usable + 1 < V::width) {
        // It may have stopped at punctuation of three bytes (U+2000 to U+20BF: dashes, quotation
        // marks, the ellipsis, currency signs), which no mapping changes and which the bytes alone
        // show: a lead E2 and a second byte 80 to 82; or at a letterlike symbol (E2 84: №, ™),
        // all of which but a few that the mapping changes it leaves alone.
        const mask_of<V> e2_leads = V::high_bits(V::equal8(bytes, V::splat8(0xE2)));
        const mask_of<V> punctuation = punctuation_leads<V>(bytes, e2_leads);
        mask_of<V> letterlike = V::high_bits(V::equal8(bytes, V::splat8(0x84))) >> 1U & e2_leads;
        if (letterlike != 0) {
            for (const unsigned char third : letterlike_changes<Case>) {
                letterlike &= ~(V::high_bits(V::equal8(bytes, V::splat8(third))) >> 2U);
            }
        }
        usable =
            whole_characters_prefix<V>(non_ascii, leads, punctuation | letterlike, continuations);
    }
    const mask_of<V> usable_bytes = first_bytes<V>(usable);
    // The bytes that end a two-byte character.
    const mask_of<V> two_byte_ends = leads << 1U & usable_bytes;
    if (two_byte_ends == 0) {
        return {mapped, usable, changes};  // no two-byte character up to one it does not serve
    }

    const vector previous = V::shift_in_byte(bytes);
    const block_leads<V> block_groups = leads_of_block<V>(at, bytes, is_lead, usable_bytes);
    // A block whose two-byte characters all lie in the group's stretch that the mapping leaves
    // alone, as most blocks of lower case prose do, is found so on its bytes.
    if (all_unchanged_in_group<V, Case>(block_groups, bytes, previous, two_byte_ends)) {
        return {mapped, usable, changes, block_groups.group};
    }
    const mask_of<V> other_groups = block_groups.others;
    const mask_of<V> sign_leads = block_groups.signs;
    const unsigned group = block_groups.group;

    // At each byte that ends a two-byte character, that character.
    const vector low_6 = V::splat16(0x3F);
    const vector characters_low =
        two_byte_characters<V>(V::widen_low(previous), V::widen_low(bytes));
    const vector characters_high =
        two_byte_characters<V>(V::widen_high(previous), V::widen_high(bytes));
    constexpr auto groups = std::make_index_sequence<lead_groups>();
    const biased_offsets<V> found =
        other_groups != 0 ? through_steps<V, offset_steps<Case>>(characters_low, characters_high)
        : sign_leads == 0 ? through_group_steps<V, group_offset_steps<Case>>(
                                group, characters_low, characters_high, groups)
                          : through_group_steps<V, group_and_sign_steps<Case>>(
                                group, characters_low, characters_high, groups);
    // The bias does not show in the encoding: see offset_bias.
    const vector new_low = V::add16(characters_low, found.low);
    const vector new_high = V::add16(characters_high, found.high);

    const mask_of<V> uncovered_lanes = V::high_bits(V::narrow_masks(
        V::greater16(found.low, covered_below - 1), V::greater16(found.high, covered_below - 1)));
    // Only the characters before `usable` count: past it a continuation byte may be a stray one,
    // whose "character" is made of whatever byte stands before it.
    const mask_of<V> uncovered = two_byte_ends & uncovered_lanes;
    if (uncovered != 0) {
        const unsigned first = count_trailing_zeros<V>(uncovered) - 1;  // at its lead
        usable = first < usable ? first : usable;
    }
    const vector unshifted = V::splat16(offset_bias);
    const mask_of<V> offset_nonzero =
        ~V::high_bits(
            V::narrow_masks(V::equal16(found.low, unshifted), V::equal16(found.high, unshifted))) &
        two_byte_ends;
    changes |= offset_nonzero >> 1U;
    if (offset_nonzero == 0) {
        // No two-byte character changes (capitals in upper case, say): nothing to encode.
        return {mapped, usable, changes};
    }

    // Encode again: the continuation byte in place, the lead one byte before it.
    const vector new_continuations =
        V::narrow_values(V::bit_or(V::bit_and(new_low, low_6), V::splat16(0x80)),
                         V::bit_or(V::bit_and(new_high, low_6), V::splat16(0x80)));
    const vector new_leads = V::shift_out_byte(
        V::narrow_values(V::bit_or(V::shift_right16(new_low, 6), V::splat16(0xC0)),
                         V::bit_or(V::shift_right16(new_high, 6), V::splat16(0xC0))));
    mapped = V::select(V::bit_and(is_continuation, V::shift_in_byte(is_lead)), new_continuations,
                       mapped);
    mapped = V::select(is_lead, new_leads, mapped);
    return {mapped, usable, changes};
}

// An instruction set that can look characters up in a table, lane by lane, maps blocks of
// two-byte characters its own way.
template <class V, class Case>
concept maps_by_lookup = requires(const char* at) {
    { V::template map_block<Case>(at) } -> std::same_as<mapped_block<V>>;
};

template <class V, class Case>
[[gnu::always_inline]] inline mapped_block<V> map_block(const char* at) noexcept {
    if constexpr (maps_by_lookup<V, Case>) {
        return V::template map_block<Case>(at);
    } else {
        return map_block_in_ranges<V, Case>(at);
    }
}

// The same for ASCII and three-byte characters alone, of the leads marked.
template <class V>
[[gnu::always_inline]] inline unsigned whole_three_byte_prefix(mask_of<V> non_ascii,
                                                               mask_of<V> leads,
                                                               mask_of<V> continuations) noexcept {
    return whole_characters_prefix<V>(non_ascii, 0, leads, continuations);
}

// How far a block runs that a kernel serves, and which of those bytes start a change. In a block
// of ASCII and three-byte characters only ASCII letters change.
template <class V>
struct block_extent {
    unsigned usable;
    mask_of<V> changes;
};

// Each of those leads at the place of its low four bits, for bytes moved down by E0 so that the
// leads come to 00 to 0F: a byte is one where it equals its entry. The other entries are 0, and FF
// at the place of E0, which no byte with those low bits is (the NUL byte, moved to 20, reads it).
inline constexpr nibble_table caseless_lead_by_low_bits = [] {
    nibble_table table{};
    for (unsigned low = 0; low < table.size(); ++low) {
        const unsigned lead = 0xE0U + low;
        table[low] = static_cast<std::uint8_t>(caseless_three_byte_lead(lead) ? lead
                                               : low == 0                     ? 0xFFU
                                                                              : 0U);
    }
    return table;
}();

// 0xFF in each byte of a block that is one of those leads.
template <class V>
[[gnu::always_inline]] inline typename V::vector caseless_lead_bytes(
    typename V::vector bytes) noexcept {
    if constexpr (nibble_lookup_set<V>) {
        const typename V::vector moved = V::add8(bytes, V::splat8(0x20));
        return V::equal8(V::lookup_low_nibble(caseless_lead_by_low_bits, moved), bytes);
    } else {
        const typename V::vector between = V::in_range_u8(bytes, 0xE3, 0xEE);
        const typename V::vector excluded =
            V::bit_or(V::equal8(bytes, V::splat8(0xEA)), V::equal8(bytes, V::splat8(0xED)));
        return V::bit_andnot(excluded, between);
    }
}

// A block of ASCII and three-byte characters of those leads.
template <class V, class Case>
[[gnu::always_inline]] inline block_extent<V> caseless_three_byte_block(const char* at) noexcept {
    const typename V::vector bytes = V::load(at);
    const mask_of<V> continuations = V::high_bits(V::in_range_u8(bytes, 0x80, 0xBF));
    return {whole_three_byte_prefix<V>(V::high_bits(bytes),
                                       V::high_bits(caseless_lead_bytes<V>(bytes)), continuations),
            map_ascii_letters<V, Case>(bytes).changes};
}

// Whether the three bytes make a character in one of those stretches.
template <class Case>
[[gnu::always_inline]] inline bool in_unchanged_stretch(unsigned lead, unsigned second,
                                                        unsigned third) noexcept {
    if ((second & 0xC0U) != 0x80U || (third & 0xC0U) != 0x80U) {
        return false;
    }
    const auto character =
        static_cast<std::int32_t>((lead & 0x0FU) << 12U | (second & 0x3FU) << 6U | (third & 0x3FU));
    bool found = false;
    for (const unchanged_range& range : unchanged_three_byte_ranges<Case>.items) {
        found |= character - 0x8000 >= range.first && character - 0x8000 <= range.last;
    }
    return found;
}

// A block of ASCII and three-byte characters of any lead, as far as they lie in those stretches.
template <class V, class Case>
[[gnu::always_inline]] inline block_extent<V> unchanged_three_byte_block(const char* at) noexcept {
    using vector = typename V::vector;
    const vector bytes = V::load(at);
    const mask_of<V> leads = V::high_bits(V::in_range_u8(bytes, 0xE0, 0xEF));
    const mask_of<V> continuations = V::high_bits(V::in_range_u8(bytes, 0x80, 0xBF));
    unsigned usable = whole_three_byte_prefix<V>(V::high_bits(bytes), leads, continuations);

    // At each third byte, its character less 0x8000. An overlong form comes out below U+0800
    // and a surrogate as such, and no stretch holds either.
    const vector previous = V::shift_in_byte(bytes);
    const vector lead_bytes = V::shift_in_byte(previous);
    const auto characters = [](vector lead16, vector previous16, vector bytes16) {
        const vector low_6 = V::splat16(0x3F);
        return V::bit_xor(V::bit_or(V::bit_or(V::shift_left16(lead16, 12),
                                              V::shift_left16(V::bit_and(previous16, low_6), 6)),
                                    V::bit_and(bytes16, low_6)),
                          V::splat16(0x8000));
    };
    const vector characters_low =
        characters(V::widen_low(lead_bytes), V::widen_low(previous), V::widen_low(bytes));
    const vector characters_high =
        characters(V::widen_high(lead_bytes), V::widen_high(previous), V::widen_high(bytes));
    vector covered_low = V::zero();
    vector covered_high = V::zero();
    for (const unchanged_range& range : unchanged_three_byte_ranges<Case>.items) {
        covered_low =
            V::bit_or(covered_low, V::in_range_i16(characters_low, range.first, range.last));
        covered_high =
            V::bit_or(covered_high, V::in_range_i16(characters_high, range.first, range.last));
    }
    const mask_of<V> uncovered = (leads << 2U) & first_bytes<V>(usable) &
                                 ~V::high_bits(V::narrow_masks(covered_low, covered_high));
    if (uncovered != 0) {
        usable = count_trailing_zeros<V>(uncovered) - 2;  // at its lead
    }
    return {usable, map_ascii_letters<V, Case>(bytes).changes};
}

// Where the two-byte kernel cannot start a block: how far it runs as one of three-byte characters,
// of the caseless leads, which the bytes alone show, else of those stretches. Apart from the
// loops, so that they keep their vectors in registers.
template <class V, class Case>
[[gnu::noinline]] block_extent<V> three_byte_block(const char* at) noexcept {
    const auto lead = static_cast<unsigned char>(*at);
    if (lead < 0xE0 || lead > 0xEF) {
        return {0, 0};
    }
    if (caseless_three_byte_lead(lead)) {
        return caseless_three_byte_block<V, Case>(at);
    }
    // The block is read in lanes only if its first character is in a stretch: where it is not
    // (a Greek letter with accents, a broken sequence) the work would be wasted.
    if (!in_unchanged_stretch<Case>(lead, static_cast<unsigned char>(at[1]),
                                    static_cast<unsigned char>(at[2]))) {
        return {0, 0};
    }
    return unchanged_three_byte_block<V, Case>(at);
}

// Both loops go block after block through the two-byte kernel, which the compiler keeps in
// registers; only where it cannot start do they leave its loop, for one of three-byte blocks,
// which goes on while those blocks are served (text of East Asia may be all of them).
template <class V>
[[gnu::always_inline]] inline bool block_left(const char* at, const char* limit,
                                              const char* end) noexcept {
    return at < limit && end - at >= static_cast<std::ptrdiff_t>(V::width);
}

// Goes block after block, each read by `read` into how far it serves and which of its bytes
// change, while blocks are served and unchanged; before each, `run_ahead` may take whole blocks
// at once. True if it stopped at a change.
template <class V, class Read, class RunAhead>
[[gnu::always_inline]] inline bool skip_blocks(const char*& at, const char* limit, const char* end,
                                               Read read, RunAhead run_ahead) noexcept {
    while (block_left<V>(at, limit, end)) {
        at = run_ahead(at);
        if (!block_left<V>(at, limit, end)) {
            break;
        }
        const block_extent<V> block = read(at);
        const unsigned first_change = count_trailing_zeros<V>(block.changes);
        if (first_change < block.usable) {
            at += first_change;
            return true;
        }
        if (block.usable == 0) {
            break;
        }
        at += block.usable;
    }
    return false;
}

// Where a caseless run stopped: the start of the character it stopped in, and the place for that
// character in the output.
struct run_end {
    const char* at;
    char* written;
};

// Reads blocks of ASCII and three-byte characters of the caseless leads one after another, one or
// two at a time. A character may straddle two blocks: the continuation bytes its lead expects are
// carried into the next, so that text of East Asia goes on without a stop at every block boundary.
template <class V>
class caseless_blocks {
public:
    // Which of a block's bytes are leads of those, continuation bytes, and neither nor ASCII.
    struct marks {
        std::uint64_t leads;
        std::uint64_t continuations;
        std::uint64_t others;
    };

    [[nodiscard]] static marks marks_of(typename V::vector bytes) noexcept {
        return marks_with_leads(bytes, caseless_lead_bytes<V>(bytes));
    }

    // The same where `is_lead` (0xFF in each) names the leads that may stand in the run.
    [[nodiscard]] static marks marks_with_leads(typename V::vector bytes,
                                                typename V::vector is_lead) noexcept {
        const typename V::vector is_continuation = V::in_range_u8(bytes, 0x80, 0xBF);
        return {V::high_bits(is_lead), V::high_bits(is_continuation),
                V::high_bits(V::bit_andnot(V::bit_or(is_lead, is_continuation), bytes))};
    }

    // Two blocks read as one, the second's marks above the first's.
    [[nodiscard]] static marks joined(const marks& first, const marks& second) noexcept {
        return {first.leads | second.leads << V::width,
                first.continuations | second.continuations << V::width,
                first.others | second.others << V::width};
    }

    // Whether `count` bytes (a block or two) so marked hold nothing but ASCII and characters of
    // those leads, the first perhaps begun before them; if so, `take` goes on past them.
    [[nodiscard]] bool hold_only_those(const marks& read, unsigned count) noexcept {
        // A lead in the last byte expects both of the next two; one in the byte before, the first.
        next_ = (read.leads >> (count - 1) & 1U) * 0b11U | (read.leads >> (count - 2) & 1U);
        return misplaced(read, count) == 0;
    }

    // Of `count` bytes so marked that do not hold only those: how many of them from the first do,
    // whole characters, up to the first byte out of its place, and back from it to the start of a
    // character that it cuts; -1 or -2 where that character was begun before them.
    [[nodiscard]] std::ptrdiff_t whole_prefix(const marks& read, unsigned count) const noexcept {
        const int first = std::countr_zero(misplaced(read, count));
        const auto lead_at = [&](int place) {
            return place >= 0 ? (read.leads >> place & 1U) != 0
                              : carried_ == (place == -1 ? 0b11U : 0b01U);
        };
        return lead_at(first - 1) ? first - 1 : lead_at(first - 2) ? first - 2 : first;
    }

    // The bytes just read are taken: what they carry goes into the next.
    void take() noexcept { carried_ = next_; }

    // Whether the next block must start with continuation bytes, of a character the last one cut.
    [[nodiscard]] bool carries() const noexcept { return carried_ != 0; }

    // How far back from the end of the blocks taken the character they cut starts: 0b11 is
    // carried after a lead in the last byte, 0b01 after one in the byte before it.
    [[nodiscard]] std::ptrdiff_t cut() const noexcept {
        return carried_ == 0 ? 0 : carried_ == 0b11U ? 1 : 2;
    }

private:
    // The bytes of `count` so marked that are out of their place: neither ASCII, a lead nor a
    // continuation, or a continuation where none is expected or none where one is, the characters
    // carried from the blocks before included.
    [[nodiscard]] std::uint64_t misplaced(const marks& read, unsigned count) const noexcept {
        const std::uint64_t all = count == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1;
        const std::uint64_t expected = read.leads << 1U | read.leads << 2U | carried_;
        return read.others | (read.continuations ^ (expected & all));
    }

    std::uint64_t carried_ = 0;
    std::uint64_t next_ = 0;
};

// Blocks of ASCII and three-byte characters of the caseless leads, taken whole, two at a time and
// then one, each for a few instructions. With `write`, each block is stored at `written` with its
// ASCII letters mapped; without, the run also stops before a block with an ASCII letter that
// changes. From where it stops the blocks are read one at a time again. Apart from the loops, so
// that its constants stay in registers.
template <class V, class Case, bool write>
[[gnu::noinline]] run_end caseless_run(const char* at, const char* limit, const char* end,
                                       char* written) noexcept {
    using blocks_read = caseless_blocks<V>;
    blocks_read blocks;
    // Two blocks share one test of their characters' bounds, and one turn of the loop.
    if constexpr (2 * V::width <= 64) {
        while (block_left<V>(at + V::width, limit, end)) {
            const typename V::vector first = V::load(at);
            const typename V::vector second = V::load(at + V::width);
            const ascii_letters_mapped<V> first_ascii = map_ascii_letters<V, Case>(first);
            const ascii_letters_mapped<V> second_ascii = map_ascii_letters<V, Case>(second);
            const typename blocks_read::marks read =
                blocks_read::joined(blocks_read::marks_of(first), blocks_read::marks_of(second));
            if (!blocks.hold_only_those(read, 2 * V::width) ||
                (!write && (first_ascii.changes | second_ascii.changes) != 0)) {
                break;
            }
            if constexpr (write) {
                V::store(written, first_ascii.bytes);
                V::store(written + V::width, second_ascii.bytes);
                written += 2 * V::width;
            }
            blocks.take();
            at += 2 * V::width;
        }
    }
    while (block_left<V>(at, limit, end)) {
        const typename V::vector bytes = V::load(at);
        const ascii_letters_mapped<V> ascii = map_ascii_letters<V, Case>(bytes);
        if (!blocks.hold_only_those(blocks_read::marks_of(bytes), V::width) ||
            (!write && ascii.changes != 0)) {
            break;
        }
        if constexpr (write) {
            V::store(written, ascii.bytes);
            written += V::width;
        }
        blocks.take();
        at += V::width;
    }
    return {at - blocks.cut(), write ? written - blocks.cut() : written};
}

// Lower case of prose: most blocks hold ASCII and small letters of one script, which the mapping
// leaves as they are. A run of such blocks is taken by a loop of its own for the script's group,
// whose stretch is a constant there, and whose test of a block is a few operations on its bytes:
// no group is picked, no lane widened, block by block.

// Whether the mapping has a stretch for any group: lower case has, upper case none.
template <class Case>
constexpr bool has_unchanged_stretches() {
    for (const unchanged_stretch& stretch : group_unchanged_stretches<Case>.groups) {
        if (stretch.first <= stretch.last) {
            return true;
        }
    }
    return false;
}

// How far a block holds ASCII and whole characters of the stretch, of the group's two leads: its
// width, or a byte less where its last byte is one of the leads; 0 where it holds anything else.
template <class V, unchanged_stretch stretch, std::size_t group>
[[gnu::always_inline]] inline unsigned stretch_prefix(typename V::vector bytes) noexcept {
    constexpr int first_lead = 0xC0 | static_cast<int>(2 * group);
    constexpr mask_of<V> all = first_bytes<V>(V::width);
    const mask_of<V> leads =
        V::high_bits(V::equal8(V::bit_and(bytes, V::splat8(0xFE)), V::splat8(first_lead)));
    const mask_of<V> continuations =
        V::high_bits(V::bit_and(V::in_range_u8(bytes, 0x80, 0xBF),
                                in_stretch<V, stretch, group>(bytes, V::shift_in_byte(bytes))));
    if ((V::high_bits(bytes) & ~(leads | continuations)) != 0 ||
        (continuations ^ (leads << 1U & all)) != 0) {
        return 0;
    }
    return (leads >> (V::width - 1) & 1U) != 0 ? V::width - 1 : V::width;
}

// Blocks from `at` while they hold ASCII and characters of the group's stretch alone, each stored
// at `written` with its ASCII letters mapped.
template <class V, class Case, std::size_t group>
[[gnu::always_inline]] inline run_end stretch_blocks(const char* at, const char* limit,
                                                     const char* end, char* written) noexcept {
    constexpr unchanged_stretch stretch = group_unchanged_stretches<Case>.groups[group];
    if constexpr (stretch.first <= stretch.last) {
        while (block_left<V>(at, limit, end)) {
            const typename V::vector bytes = V::load(at);
            // Mapped before the test, so that the compiler keeps its constants out of the loop.
            const typename V::vector mapped = map_ascii_letters<V, Case>(bytes).bytes;
            const unsigned usable = stretch_prefix<V, stretch, group>(bytes);
            if (usable == 0) {
                break;
            }
            V::store(written, mapped);
            written += usable;
            at += usable;
        }
    }
    return {at, written};
}

// The blocks from `at` that the stretch of the group `group` serves. Apart from the loops, so that
// each group's loop keeps its constants in registers: a call inside a loop would have them made
// again at every block.
template <class V, class Case>
[[gnu::noinline]] run_end stretch_run(unsigned group, const char* at, const char* limit,
                                      const char* end, char* written) noexcept {
    return with_group(group, run_end{at, written}, [&](auto each) {
        return stretch_blocks<V, Case, decltype(each)::value>(at, limit, end, written);
    });
}

// A block of ASCII and two-byte characters, as far as the kernel maps it. Inlined, as the other
// blocks' readers are: a call for each block, with its constants made anew and the vector
// registers cleared on the way back, took AVX2's scan of unchanged ASCII at 2.5 times SSE2's time.
template <class V, class Case>
[[gnu::always_inline]] inline block_extent<V> two_byte_block(const char* at) noexcept {
    const mapped_block<V> mapped = map_block<V, Case>(at);
    return {mapped.usable, mapped.changes};
}

template <class V, class Case>
stop skip_unchanged(const char* at, const char* limit, const char* end) noexcept {
    const auto no_run = [](const char* block) { return block; };
    const auto caseless = [limit, end](const char* block) {
        return caseless_three_byte_lead(static_cast<unsigned char>(*block))
                   ? caseless_run<V, Case, false>(block, limit, end, nullptr).at
                   : block;
    };
    while (block_left<V>(at, limit, end)) {
        if (skip_blocks<V>(at, limit, end, two_byte_block<V, Case>, no_run)) {
            return {at, false};
        }
        if (!block_left<V>(at, limit, end)) {
            break;
        }
        const char* const three_byte_start = at;
        if (skip_blocks<V>(at, limit, end, three_byte_block<V, Case>, caseless)) {
            return {at, false};
        }
        if (at == three_byte_start) {
            return {at, true};
        }
    }
    return {at, false};
}

template <class V, class Case>
stop map(const char* at, const char* limit, const char* end, char*& out) noexcept {
    char* written = out;  // a local, which the stores below cannot be taken to change
    while (block_left<V>(at, limit, end)) {
        for (; block_left<V>(at, limit, end);) {
            const mapped_block<V> block = map_block<V, Case>(at);
            if (block.usable == 0) {
                break;
            }
            // All of a block is stored; what lies past `usable` is written again later.
            V::store(written, block.bytes);
            at += block.usable;
            written += block.usable;
            if constexpr (has_unchanged_stretches<Case>()) {
                // Small letters of one script, most likely followed by more of them.
                if (block.stretch_group != 0) {
                    const run_end run =
                        stretch_run<V, Case>(block.stretch_group, at, limit, end, written);
                    at = run.at;
                    written = run.written;
                }
            }
        }
        if (!block_left<V>(at, limit, end)) {
            break;
        }
        const char* const three_byte_start = at;
        do {
            if (caseless_three_byte_lead(static_cast<unsigned char>(*at))) {
                const run_end run = caseless_run<V, Case, true>(at, limit, end, written);
                at = run.at;
                written = run.written;
                if (!block_left<V>(at, limit, end)) {
                    break;
                }
            }
            const block_extent<V> extent = three_byte_block<V, Case>(at);
            if (extent.usable == 0) {
                break;
            }
            V::store(written, map_ascii_letters<V, Case>(V::load(at)).bytes);
            at += extent.usable;
            written += extent.usable;
        } while (block_left<V>(at, limit, end));
        if (at == three_byte_start) {
            out = written;
            return {at, true};
        }
    }
    out = written;
    return {at, false};
}

// The first byte that could belong to a change, a block at a time. The last block ends at `end`
// and may overlap the one before, which held none: a text of 16 to 32 bytes takes two.
template <vector_set V, class Case>
const char* first_to_look_at(const char* at, const char* const end) noexcept {
    const auto looked_at = [](const char* block) {
        const typename V::vector bytes = V::load(block);
        const typename V::vector letters = changing_ascii_letters<V, Case>(bytes);
        const typename V::vector leads =
            V::bit_andnot(caseless_lead_bytes<V>(bytes), V::in_range_u8(bytes, 0xC0, 0xFF));
        return V::high_bits(V::bit_or(letters, leads));
    };
    for (; end - at > static_cast<std::ptrdiff_t>(V::width); at += V::width) {
        if (const mask_of<V> found = looked_at(at); found != 0) {
            return at + std::countr_zero(found);
        }
    }
    const char* const last = end - V::width;
    const mask_of<V> found = looked_at(last);
    return found == 0 ? end : last + std::countr_zero(found);
}

}  // namespace text_case::detail::simd
