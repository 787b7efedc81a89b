// The block kernels of whole-text upper, lower and title case, written once over a vector type and
// compiled for each instruction set in a file of its own. They read only constant tables (plain
// arrays) and call nothing outside themselves, so that no code compiled for a wider instruction
// set is ever shared with the portable code.
#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

#include "../case_rules.hpp"
#include "kernels.hpp"

namespace text_case::detail::simd {

// A stretch of two-byte characters whose mapping adds the same offset and stays two bytes long.
struct offset_range {
    std::int16_t first;
    std::int16_t last;
    std::int16_t offset;
};

inline constexpr std::size_t ranges_per_case = 12;
inline constexpr std::size_t ranges_per_group = 6;

// A plain array, read by index, so that the kernels call no library function at all.
template <std::size_t count>
struct offset_ranges_table {
    offset_range items[count];  // NOLINT(*-avoid-c-arrays)
};

// Where a new stretch of `length` characters goes among the longest kept so far: the place of the
// shortest one kept, if the new one is longer; none (`count`) otherwise.
template <std::size_t count>
constexpr std::size_t place_among_longest(std::array<std::size_t, count>& lengths,
                                          std::size_t length) {
    std::size_t shortest = 0;
    for (std::size_t i = 1; i < count; ++i) {
        if (lengths[i] < lengths[shortest]) {
            shortest = i;
        }
    }
    if (length <= lengths[shortest]) {
        return count;
    }
    lengths[shortest] = length;
    return shortest;
}

// The longest such stretches of a mapping among the characters from `first_character` to
// `last_character`. Places left over hold an empty range, which no character is in.
template <char32_t (*map)(char32_t), std::size_t count>
constexpr offset_ranges_table<count> longest_offset_ranges(char32_t first_character,
                                                           char32_t last_character) {
    offset_ranges_table<count> chosen{};
    std::array<std::size_t, count> lengths{};
    for (offset_range& range : chosen.items) {
        range = {1, 0, 0};
    }
    const auto offset_of = [](char32_t c) {
        return static_cast<std::int32_t>(map(c)) - static_cast<std::int32_t>(c);
    };
    const auto stays_two_bytes = [](char32_t c) { return map(c) >= 0x80 && map(c) < 0x800; };
    for (char32_t c = first_character; c <= last_character; ++c) {
        if (!stays_two_bytes(c)) {
            continue;
        }
        const char32_t first = c;
        while (c + 1 <= last_character && stays_two_bytes(c + 1) &&
               offset_of(c + 1) == offset_of(first)) {
            ++c;
        }
        if (const std::size_t place = place_among_longest(lengths, c - first + 1); place < count) {
            chosen.items[place] = {static_cast<std::int16_t>(first), static_cast<std::int16_t>(c),
                                   static_cast<std::int16_t>(offset_of(first))};
        }
    }
    return chosen;
}

// The longest stretches over all two-byte characters: they cover the alphabets that most text
// outside ASCII is written in.
template <class Case>
inline constexpr auto offset_ranges = longest_offset_ranges<Case::map, ranges_per_case>(0x80,
                                                                                        0x7FF);

// Most blocks hold characters of one script, whose leads differ in their lowest bit alone (D0
// and D1 for U+0400 to U+047F, say). Such a group of 128 characters has stretches of its own:
// fewer to test, and they serve more of its characters.
inline constexpr std::size_t lead_groups = 16;  // (lead & 1F) >> 1

struct group_ranges_table {
    offset_ranges_table<ranges_per_group> groups[lead_groups];  // NOLINT(*-avoid-c-arrays)
};

template <class Case>
inline constexpr group_ranges_table group_offset_ranges = [] {
    group_ranges_table table{};
    for (std::size_t group = 1; group < lead_groups; ++group) {
        table.groups[group] = longest_offset_ranges<Case::map, ranges_per_group>(
            static_cast<char32_t>(group * 128), static_cast<char32_t>(group * 128 + 127));
    }
    return table;
}();

// The offsets that map the characters of a block (two halves of 16-bit lanes), and which of
// them some range covers.
template <class V>
struct offsets {
    typename V::vector covered_low;
    typename V::vector covered_high;
    typename V::vector offset_low;
    typename V::vector offset_high;
};

template <class V, std::size_t count>
[[gnu::always_inline]] inline offsets<V> through_ranges(const offset_ranges_table<count>& ranges,
                                                        typename V::vector low,
                                                        typename V::vector high) noexcept {
    offsets<V> found{V::zero(), V::zero(), V::zero(), V::zero()};
    for (const offset_range& range : ranges.items) {
        const typename V::vector in_low = V::in_range_i16(low, range.first, range.last);
        const typename V::vector in_high = V::in_range_i16(high, range.first, range.last);
        found.covered_low = V::bit_or(found.covered_low, in_low);
        found.covered_high = V::bit_or(found.covered_high, in_high);
        found.offset_low =
            V::bit_or(found.offset_low, V::bit_and(in_low, V::splat16(range.offset)));
        found.offset_high =
            V::bit_or(found.offset_high, V::bit_and(in_high, V::splat16(range.offset)));
    }
    return found;
}

// One group's ranges, picked by a chain of comparisons, so that they stay constants in the code
// as the others do.
template <class V, class Case, std::size_t... group>
[[gnu::always_inline]] inline offsets<V> through_group_ranges(
    unsigned which, typename V::vector low, typename V::vector high,
    std::index_sequence<group...> /*groups*/) noexcept {
    offsets<V> found{V::zero(), V::zero(), V::zero(), V::zero()};
    (void)((which == group &&
            (found = through_ranges<V>(group_offset_ranges<Case>.groups[group], low, high),
             true)) ||
           ...);
    return found;
}

// One block: what the kernel makes of it, and how far that holds.
template <class V>
struct mapped_block {
    typename V::vector bytes;  // the block mapped; good up to `usable`
    unsigned usable;           // whole characters from the start that the kernel can map
    std::uint32_t changes;     // a bit at the first byte of every character that changes
};

template <class V>
constexpr unsigned count_trailing_zeros(std::uint32_t bits) {
    return bits == 0 ? V::width : static_cast<unsigned>(__builtin_ctz(bits));
}

// A bit for each of the first `count` bytes of a block.
template <class V>
constexpr std::uint32_t first_bytes(unsigned count) {
    return count >= 32 ? 0xFFFFFFFFU : (1U << count) - 1U;
}

// How many bytes from the start of a block are ASCII and whole characters of two and three bytes:
// each lead of those marked followed by as many continuation bytes as it wants, all inside the
// block.
template <class V>
[[gnu::always_inline]] inline unsigned whole_characters_prefix(
    std::uint32_t non_ascii, std::uint32_t two_byte_leads, std::uint32_t three_byte_leads,
    std::uint32_t continuations) noexcept {
    constexpr std::uint32_t all = first_bytes<V>(V::width);
    const std::uint32_t leads = two_byte_leads | three_byte_leads;
    const std::uint32_t expected = (leads << 1U | three_byte_leads << 2U) & all;
    const std::uint32_t misplaced =
        (non_ascii & ~(leads | continuations)) | (continuations ^ expected);
    const unsigned usable = count_trailing_zeros<V>(misplaced);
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
[[gnu::always_inline]] inline unsigned whole_two_byte_prefix(std::uint32_t non_ascii,
                                                             std::uint32_t leads,
                                                             std::uint32_t continuations) noexcept {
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
    std::uint32_t changes;
};

template <class V, class Case>
[[gnu::always_inline]] inline ascii_letters_mapped<V> map_ascii_letters(
    typename V::vector bytes) noexcept {
    const typename V::vector changing =
        V::in_range_u8(bytes, Case::first_changing_ascii, Case::last_changing_ascii);
    return {V::bit_xor(bytes, V::bit_and(changing, V::splat8(0x20))), V::high_bits(changing)};
}

// A block through the offset ranges.
template <class V, class Case>
[[gnu::always_inline]] inline mapped_block<V> map_block_in_ranges(const char* at) noexcept {
    using vector = typename V::vector;
    const vector bytes = V::load(at);

    const std::uint32_t non_ascii = V::high_bits(bytes);
    const ascii_letters_mapped<V> ascii = map_ascii_letters<V, Case>(bytes);
    vector mapped = ascii.bytes;
    std::uint32_t changes = ascii.changes;
    if (non_ascii == 0) {
        return {mapped, V::width, changes};
    }

    const vector is_lead = V::in_range_u8(bytes, 0xC2, 0xDF);
    const std::uint32_t leads = V::high_bits(is_lead);
    const vector is_continuation = V::in_range_u8(bytes, 0x80, 0xBF);
    const std::uint32_t continuations = V::high_bits(is_continuation);
    unsigned usable = whole_two_byte_prefix<V>(non_ascii, leads, continuations);
    if (usable + 1 < V::width) {
        // It may have stopped at punctuation of three bytes (U+2000 to U+20BF: dashes, quotation
        // marks, the ellipsis, currency signs), which no mapping changes and which the bytes alone
        // show: a lead E2 and a second byte 80 to 82.
        const std::uint32_t punctuation = V::high_bits(V::equal8(bytes, V::splat8(0xE2))) &
                                          V::high_bits(V::in_range_u8(bytes, 0x80, 0x82)) >> 1U;
        usable = whole_characters_prefix<V>(non_ascii, leads, punctuation, continuations);
    }
    const std::uint32_t usable_bytes = first_bytes<V>(usable);
    // The bytes that end a two-byte character.
    const std::uint32_t two_byte_ends = leads << 1U & usable_bytes;
    if (two_byte_ends == 0) {
        return {mapped, usable, changes};  // no two-byte character up to one it does not serve
    }

    // At each byte that ends a two-byte character, that character.
    const vector previous = V::shift_in_byte(bytes);
    const vector low_6 = V::splat16(0x3F);
    const vector characters_low =
        two_byte_characters<V>(V::widen_low(previous), V::widen_low(bytes));
    const vector characters_high =
        two_byte_characters<V>(V::widen_high(previous), V::widen_high(bytes));
    // Where every lead before `usable` is of the first one's group, that group's ranges serve.
    const unsigned first_lead = static_cast<unsigned char>(at[count_trailing_zeros<V>(leads)]);
    const std::uint32_t other_groups =
        V::high_bits(V::bit_andnot(V::equal8(V::bit_and(bytes, V::splat8(0xFE)),
                                             V::splat8(static_cast<int>(first_lead & 0xFEU))),
                                   is_lead)) &
        usable_bytes;
    const offsets<V> found =
        other_groups == 0 ? through_group_ranges<V, Case>((first_lead & 0x1FU) >> 1U,
                                                          characters_low, characters_high,
                                                          std::make_index_sequence<lead_groups>())
                          : through_ranges<V>(offset_ranges<Case>, characters_low, characters_high);
    const vector covered_low = found.covered_low;
    const vector covered_high = found.covered_high;
    const vector offset_low = found.offset_low;
    const vector offset_high = found.offset_high;
    const vector new_low = V::add16(characters_low, offset_low);
    const vector new_high = V::add16(characters_high, offset_high);

    const std::uint32_t covered = V::high_bits(V::narrow_masks(covered_low, covered_high));
    // Only the characters before `usable` count: past it a continuation byte may be a stray one,
    // whose "character" is made of whatever byte stands before it.
    const std::uint32_t uncovered = two_byte_ends & ~covered;
    if (uncovered != 0) {
        const unsigned first = count_trailing_zeros<V>(uncovered) - 1;  // at its lead
        usable = first < usable ? first : usable;
    }
    const std::uint32_t offset_nonzero =
        ~V::high_bits(V::narrow_masks(V::equal16(offset_low, V::zero()),
                                      V::equal16(offset_high, V::zero()))) &
        two_byte_ends;
    changes |= offset_nonzero >> 1U;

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
[[gnu::always_inline]] inline unsigned whole_three_byte_prefix(
    std::uint32_t non_ascii, std::uint32_t leads, std::uint32_t continuations) noexcept {
    return whole_characters_prefix<V>(non_ascii, 0, leads, continuations);
}

// How far a block runs that a kernel serves, and which of those bytes start a change. In a block
// of ASCII and three-byte characters only ASCII letters change.
struct block_extent {
    unsigned usable;
    std::uint32_t changes;
};

// 0xFF in each byte of a block that is one of those leads.
template <class V>
[[gnu::always_inline]] inline typename V::vector caseless_lead_bytes(
    typename V::vector bytes) noexcept {
    const typename V::vector between = V::in_range_u8(bytes, 0xE3, 0xEE);
    const typename V::vector excluded =
        V::bit_or(V::equal8(bytes, V::splat8(0xEA)), V::equal8(bytes, V::splat8(0xED)));
    return V::bit_andnot(excluded, between);
}

// A block of ASCII and three-byte characters of those leads.
template <class V, class Case>
[[gnu::always_inline]] inline block_extent caseless_three_byte_block(const char* at) noexcept {
    const typename V::vector bytes = V::load(at);
    const std::uint32_t continuations = V::high_bits(V::in_range_u8(bytes, 0x80, 0xBF));
    return {whole_three_byte_prefix<V>(V::high_bits(bytes),
                                       V::high_bits(caseless_lead_bytes<V>(bytes)), continuations),
            map_ascii_letters<V, Case>(bytes).changes};
}

// A stretch of three-byte characters that a mapping leaves alone, held as value - 0x8000 so that
// signed 16-bit comparisons order them as unsigned ones do.
struct unchanged_range {
    std::int16_t first;
    std::int16_t last;
};

inline constexpr std::size_t unchanged_ranges_per_case = 10;

struct unchanged_ranges_table {
    unchanged_range items[unchanged_ranges_per_case];  // NOLINT(*-avoid-c-arrays)
};

constexpr std::int16_t below_top_bit(char32_t c) {
    return static_cast<std::int16_t>(static_cast<std::int32_t>(c) - 0x8000);
}

// The longest stretches of three-byte characters that a mapping leaves alone. Between them they
// hold nearly all of these characters: besides the caseless leads, the Indic scripts, Georgian,
// general punctuation, arrows, mathematical signs and box drawing. Surrogates are in none.
template <class Case>
constexpr unchanged_ranges_table longest_unchanged_ranges() {
    unchanged_ranges_table chosen{};
    std::array<std::size_t, unchanged_ranges_per_case> lengths{};
    for (unchanged_range& range : chosen.items) {
        range = {1, 0};
    }
    const auto unchanged = [](char32_t c) {
        return (c < 0xD800 || c > 0xDFFF) && (!Case::changing.may_change(c) || Case::map(c) == c);
    };
    // Whole blocks that hold no change are stepped over at once: the compiler's budget for
    // evaluating this is too small to ask each of these sixty thousand characters alone.
    constexpr char32_t block = char32_t{1} << changing_blocks_table::shift;
    const auto next = [](char32_t c) {
        const bool block_start = c % block == 0;
        return block_start && !Case::changing.may_change(c) && (c + block <= 0xD800 || c > 0xDFFF)
                   ? c + block
                   : c + 1;
    };
    for (char32_t c = 0x800; c < 0x10000;) {
        if (!unchanged(c)) {
            ++c;
            continue;
        }
        const char32_t first = c;
        do {
            c = next(c);
        } while (c < 0x10000 && unchanged(c));
        const char32_t last = c - 1;
        if (const std::size_t place = place_among_longest(lengths, last - first + 1);
            place < unchanged_ranges_per_case) {
            chosen.items[place] = {below_top_bit(first), below_top_bit(last)};
        }
    }
    return chosen;
}

template <class Case>
inline constexpr unchanged_ranges_table unchanged_three_byte_ranges =
    longest_unchanged_ranges<Case>();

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
[[gnu::always_inline]] inline block_extent unchanged_three_byte_block(const char* at) noexcept {
    using vector = typename V::vector;
    const vector bytes = V::load(at);
    const std::uint32_t leads = V::high_bits(V::in_range_u8(bytes, 0xE0, 0xEF));
    const std::uint32_t continuations = V::high_bits(V::in_range_u8(bytes, 0x80, 0xBF));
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
    const std::uint32_t uncovered = (leads << 2U) & first_bytes<V>(usable) &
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
[[gnu::noinline]] block_extent three_byte_block(const char* at) noexcept {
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
        const block_extent block = read(at);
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

// Blocks of ASCII and three-byte characters of the caseless leads, taken whole. A character may
// straddle two blocks: the continuation bytes its lead expects are carried into the next one, so
// that text of East Asia goes through here without a stop at every block boundary, and each block
// costs a few instructions. With `write`, each block is stored at `written` with its ASCII letters
// mapped; without, the run also stops before a block with an ASCII letter that changes. From where
// it stops the blocks are read one at a time again. Apart from the loops, so that its constants
// stay in registers.
template <class V, class Case, bool write>
[[gnu::noinline]] run_end caseless_run(const char* at, const char* limit, const char* end,
                                       char* written) noexcept {
    constexpr std::uint64_t all = first_bytes<V>(V::width);
    std::uint64_t carried = 0;  // continuation bytes that the last block's lead expects in this one
    while (block_left<V>(at, limit, end)) {
        using vector = typename V::vector;
        const vector bytes = V::load(at);
        const vector is_lead = caseless_lead_bytes<V>(bytes);
        const vector is_continuation = V::in_range_u8(bytes, 0x80, 0xBF);
        const std::uint64_t leads = V::high_bits(is_lead);
        const std::uint64_t continuations = V::high_bits(is_continuation);
        // Bytes that are neither ASCII nor one of those, and continuation bytes out of place.
        const std::uint64_t others =
            V::high_bits(V::bit_andnot(V::bit_or(is_lead, is_continuation), bytes));
        const std::uint64_t expected = leads << 1U | leads << 2U | carried;
        const std::uint64_t misplaced = others | (continuations ^ (expected & all));
        const ascii_letters_mapped<V> ascii = map_ascii_letters<V, Case>(bytes);
        if (misplaced != 0 || (!write && ascii.changes != 0)) {
            break;
        }
        if constexpr (write) {
            V::store(written, ascii.bytes);
            written += V::width;
        }
        carried = expected >> V::width;
        at += V::width;
    }
    // Back to the lead of the character cut: 0b11 is carried after a lead in the last byte, 0b01
    // after one in the byte before it.
    const std::ptrdiff_t back = carried == 0 ? 0 : carried == 0b11U ? 1 : 2;
    return {at - back, write ? written - back : written};
}

template <class V, class Case>
stop skip_unchanged(const char* at, const char* limit, const char* end) noexcept {
    const auto two_byte_block = [](const char* block) {
        const mapped_block<V> mapped = map_block<V, Case>(block);
        return block_extent{mapped.usable, mapped.changes};
    };
    const auto no_run = [](const char* block) { return block; };
    const auto caseless = [limit, end](const char* block) {
        return caseless_three_byte_lead(static_cast<unsigned char>(*block))
                   ? caseless_run<V, Case, false>(block, limit, end, nullptr).at
                   : block;
    };
    while (block_left<V>(at, limit, end)) {
        if (skip_blocks<V>(at, limit, end, two_byte_block, no_run)) {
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
            const block_extent extent = three_byte_block<V, Case>(at);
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

// Title case of a block of ASCII: a byte starts a word when the byte before it is a separator
// (tab to carriage return, space, hyphen-minus), which no case mapping changes.
template <class V>
std::size_t title_ascii(const char* at, const char* limit, const char* end, bool& upper,
                        char32_t* chars) noexcept {
    using vector = typename V::vector;
    std::size_t taken = 0;
    while (at + taken < limit && end - (at + taken) >= static_cast<std::ptrdiff_t>(V::width)) {
        const vector bytes = V::load(at + taken);
        if (V::high_bits(bytes) != 0) {
            break;
        }
        const vector separators =
            V::bit_or(V::in_range_u8(bytes, '\t', '\r'),
                      V::bit_or(V::in_range_u8(bytes, ' ', ' '), V::in_range_u8(bytes, '-', '-')));
        const vector starts = V::bit_or(V::shift_in_byte(separators), V::first_byte(upper));
        const vector flips = V::bit_or(V::bit_and(V::in_range_u8(bytes, 'a', 'z'), starts),
                                       V::bit_andnot(starts, V::in_range_u8(bytes, 'A', 'Z')));
        V::widen_to_characters(V::bit_xor(bytes, V::bit_and(flips, V::splat8(0x20))),
                               chars + taken);
        upper = (V::high_bits(separators) >> (V::width - 1) & 1U) != 0;
        taken += V::width;
    }
    return taken;
}

// The two-byte characters that separate words (next line, no-break space, and the like).
// Whether a character separates is the same for both of its mappings and for itself.
constexpr std::size_t count_two_byte_separators() {
    std::size_t count = 0;
    for (char32_t c = 0x80; c < 0x800; ++c) {
        count += upper_case::two_byte.separates(c) ? 1 : 0;
    }
    return count;
}

struct two_byte_separators_table {
    std::int16_t items[count_two_byte_separators()];  // NOLINT(*-avoid-c-arrays)
};

inline constexpr two_byte_separators_table two_byte_separators = [] {
    two_byte_separators_table found{};
    std::size_t count = 0;
    for (char32_t c = 0x80; c < 0x800; ++c) {
        if (upper_case::two_byte.separates(c)) {
            found.items[count++] = static_cast<std::int16_t>(c);
        }
    }
    return found;
}();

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
        const std::uint32_t non_ascii = V::high_bits(bytes);
        const vector is_lead = V::in_range_u8(bytes, 0xC2, 0xDF);
        const vector is_continuation = V::in_range_u8(bytes, 0x80, 0xBF);
        const std::uint32_t leads = V::high_bits(is_lead);
        const std::uint32_t continuations = V::high_bits(is_continuation);
        const unsigned usable = whole_two_byte_prefix<V>(non_ascii, leads, continuations);
        if (usable == 0) {
            break;
        }
        const std::uint32_t ends = (~non_ascii | continuations) & first_bytes<V>(usable);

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
        const std::uint32_t separator_ends = V::high_bits(separators) & ends;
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
        for (std::uint32_t left = ends; left != 0; left &= left - 1) {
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

// For each way eight characters of one or two bytes can fall (bit k set: character k takes two),
// the bytes of their encodings, in order, out of the eight 16-bit lanes that hold them (a lane's
// low byte first); and how many bytes that is.
struct pair_shuffles_table {
    unsigned char order[256][16];  // NOLINT(*-avoid-c-arrays)
    unsigned char length[256];     // NOLINT(*-avoid-c-arrays)
};

inline constexpr pair_shuffles_table pair_shuffles = [] {
    pair_shuffles_table table{};
    for (unsigned mask = 0; mask < 256; ++mask) {
        unsigned char length = 0;
        for (unsigned lane = 0; lane < 8; ++lane) {
            table.order[mask][length++] = static_cast<unsigned char>(2 * lane);
            if ((mask >> lane & 1U) != 0) {
                table.order[mask][length++] = static_cast<unsigned char>(2 * lane + 1);
            }
        }
        for (unsigned char rest = length; rest < 16; ++rest) {
            table.order[mask][rest] = 0x80;  // a zero byte, written over next
        }
        table.length[mask] = length;
    }
    return table;
}();

// Encodes characters of the list below U+0800, ASCII and two-byte ones in any mix, eight at a
// time, where the vectors can shuffle bytes; returns how many it encoded and advances `out`.
template <class V>
std::size_t encode_words(const char32_t* chars, std::size_t count, char*& out) noexcept {
    std::size_t done = 0;
    if constexpr (V::can_shuffle) {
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

// The whole set of kernels for one instruction set.
template <class V>
constexpr kernels kernel_set(std::string_view name) {
    return {name,
            {skip_unchanged<V, upper_case>, map<V, upper_case>},
            {skip_unchanged<V, lower_case>, map<V, lower_case>},
            {title_ascii<V>, title_words<V>, narrow_ascii<V>, encode_words<V>}};
}

}  // namespace text_case::detail::simd
