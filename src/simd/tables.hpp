// The constant tables of the vector kernels, which no instruction set shapes: stretches of
// characters that a mapping shifts by one offset or leaves alone. Plain arrays, read by index, so
// that the kernels call no library function at all. All are computed at compile time from the
// case rules.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <type_traits>

#include "../case_rules.hpp"

namespace text_case::detail::simd {

// A stretch of two-byte characters whose mapping adds the same offset and stays two bytes long.
struct offset_range {
    std::int16_t first;
    std::int16_t last;
    std::int16_t offset;
};

inline constexpr std::size_t ranges_per_case = 12;
inline constexpr std::size_t ranges_per_group = 6;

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

// One table for each group but the first (C0 and C1 lead nothing), each made by `make(group)`.
template <class Table>
struct per_group {
    Table groups[lead_groups];  // NOLINT(*-avoid-c-arrays)
};

template <class Table, class Make>
constexpr per_group<Table> for_each_group(Make make) {
    per_group<Table> table{};
    for (std::size_t group = 1; group < lead_groups; ++group) {
        table.groups[group] = make(group);
    }
    return table;
}

// A stretch of one character in a series where every other character takes the same offset
// (Latin Extended-A, the historic Cyrillic letters: capitals and small letters alternate) serves
// a few characters of many, and costs every block of the script its steps: it is left out. One
// that stands alone, as final sigma between the other Greek small letters, is kept.
template <char32_t (*map)(char32_t)>
constexpr bool alternates(const offset_range& range) {
    const auto offset_of = [](std::int32_t c) {
        return static_cast<std::int32_t>(map(static_cast<char32_t>(c))) - c;
    };
    const std::int32_t c = range.first;
    return range.first == range.last &&
           (offset_of(c - 2) == offset_of(c) || offset_of(c + 2) == offset_of(c));
}

template <class Case>
inline constexpr auto group_offset_ranges =
    for_each_group<offset_ranges_table<ranges_per_group>>([](std::size_t group) {
        auto ranges = longest_offset_ranges<Case::map, ranges_per_group>(
            static_cast<char32_t>(group * 128), static_cast<char32_t>(group * 128 + 127));
        for (offset_range& range : ranges.items) {
            if (alternates<Case::map>(range)) {
                range = {1, 0, 0};
            }
        }
        return ranges;
    });

// The same stretches as a step function over the characters, which a block tests with one
// comparison per step where a stretch took two and a selection: each lane starts at `start` and,
// past each step's `after`, adds its `change`. What a lane ends with is its character's offset plus
// `offset_bias`, or `uncovered` where no stretch holds the character. The bias keeps every offset
// above zero and below `uncovered`, so that one comparison tells the two apart; and it is a
// multiple of 64 that sets no bit outside C0, so that a character shifted by a biased offset still
// encodes as the one shifted by the offset itself.
inline constexpr std::int16_t offset_bias = 0x1000;
inline constexpr std::int16_t covered_below = 0x4000;
inline constexpr std::int16_t uncovered = 0x5000;
static_assert(offset_bias % 64 == 0 && (offset_bias >> 6 | 0xC0) == 0xC0);
static_assert(offset_bias - 0x7FF > 0 && offset_bias + 0x7FF < covered_below &&
              uncovered >= covered_below);

struct offset_step {
    std::int16_t after;
    std::int16_t change;
};

template <std::size_t count>
struct offset_steps_table {
    static constexpr std::size_t size = 2 * count;
    std::int16_t start;
    offset_step items[size];  // NOLINT(*-avoid-c-arrays)
};

// The characters a table of steps serves: one stretch, and perhaps the Latin-1 signs besides. The
// kernel sends no other character through it, so no step is spent on what lies outside.
struct step_domain {
    std::int32_t first;
    std::int32_t last;
    bool with_signs = false;

    [[nodiscard]] constexpr bool meets(std::int32_t from, std::int32_t to) const {
        const bool meets_signs = with_signs && from <= 0xBF && to >= 0x80;
        return meets_signs || (from <= last && to >= first);
    }
};

template <std::size_t count>
constexpr offset_steps_table<count> steps_of(offset_ranges_table<count> ranges,
                                             step_domain domain) {
    // In order of their first characters, the empty places last.
    std::sort(std::begin(ranges.items), std::end(ranges.items),
              [](const offset_range& a, const offset_range& b) {
                  const bool a_empty = a.first > a.last;
                  const bool b_empty = b.first > b.last;
                  return a_empty != b_empty ? b_empty : a.first < b.first;
              });
    offset_steps_table<count> table{uncovered, {}};
    std::size_t steps = 0;
    bool started = false;
    std::int32_t current = uncovered;
    // The value from `first` on; the first value the domain meets is where every lane starts.
    const auto step_to = [&](std::int32_t first, std::int32_t value) {
        if (!started) {
            table.start = static_cast<std::int16_t>(value);
            started = true;
        } else if (value != current) {
            table.items[steps++] = {static_cast<std::int16_t>(first - 1),
                                    static_cast<std::int16_t>(value - current)};
        }
        current = value;
    };
    std::int32_t gap_first = 0;  // the first character past the ranges so far
    for (const offset_range& range : ranges.items) {
        if (range.first > range.last) {
            break;
        }
        if (range.first > gap_first && domain.meets(gap_first, range.first - 1)) {
            step_to(gap_first, uncovered);
        }
        step_to(range.first, range.offset + offset_bias);
        gap_first = range.last + 1;
    }
    if (domain.meets(gap_first, 0x7FFF)) {
        step_to(gap_first, uncovered);
    }
    for (; steps < 2 * count; ++steps) {
        table.items[steps] = {0x7FFF, 0};  // no character is past it, and it changes nothing
    }
    return table;
}

template <class Case>
inline constexpr auto offset_steps = steps_of(offset_ranges<Case>, {0x80, 0x7FF});

// A group of 128 characters, with or without the signs.
constexpr step_domain group_domain(std::size_t group, bool with_signs) {
    const auto first = static_cast<std::int32_t>(group * 128);
    return {first, first + 127, with_signs};
}

template <class Case>
inline constexpr auto group_offset_steps =
    for_each_group<offset_steps_table<ranges_per_group>>([](std::size_t group) {
        return steps_of(group_offset_ranges<Case>.groups[group], group_domain(group, false));
    });

// The same with the stretches of the Latin-1 signs (U+0080 to U+00BF, of the lead C2) besides:
// all of them where the mapping leaves them alone, and where it changes one (upper case changes µ),
// the longest stretches around it. The group of C2 itself holds them already.
inline constexpr std::size_t sign_ranges = 3;

template <class Case>
inline constexpr auto group_and_sign_steps =
    for_each_group<offset_steps_table<ranges_per_group + sign_ranges>>([](std::size_t group) {
        constexpr auto signs = longest_offset_ranges<Case::map, sign_ranges>(0x80, 0xBF);
        offset_ranges_table<ranges_per_group + sign_ranges> ranges{};
        std::size_t count = 0;
        for (const offset_range& range : group_offset_ranges<Case>.groups[group].items) {
            ranges.items[count++] = range;
        }
        for (const offset_range& range : signs.items) {
            ranges.items[count++] = group == 1 ? offset_range{1, 0, 0} : range;
        }
        return steps_of(ranges, group_domain(group, true));
    });

// The longest stretch of each group that the mapping leaves alone (the small letters of a script,
// in lower case), and whether the Latin-1 signs are all left alone too: a block whose two-byte
// characters all lie there changes none of them, which a test of two comparisons shows where the
// steps took several. Empty (first past last) where a group has none worth the test; the signs
// are never part of one.
struct unchanged_stretch {
    std::int16_t first = 1;
    std::int16_t last = 0;
    bool with_signs = false;
};

template <class Case>
constexpr bool signs_unchanged() {
    for (char32_t c = 0x80; c <= 0xBF; ++c) {
        if (Case::map(c) != c) {
            return false;
        }
    }
    return true;
}

// Only lower case has them tested: most text is written in small letters, so that in upper case
// nearly every block changes and the test would only cost.
template <class Case>
constexpr unchanged_stretch longest_unchanged_stretch(std::size_t group, bool with_signs) {
    unchanged_stretch longest{};
    if (!std::is_same_v<Case, lower_case> || (with_signs && !signs_unchanged<Case>())) {
        return longest;
    }
    // The signs are tested apart; a short stretch would fail the test more often than it saved
    // the steps.
    constexpr char32_t shortest = 16;
    const auto first = static_cast<char32_t>(group * 128);
    char32_t longest_length = shortest - 1;
    for (char32_t c = std::max(first, char32_t{0xC0}); c < first + 128; ++c) {
        if (Case::map(c) != c) {
            continue;
        }
        const char32_t start = c;
        while (c + 1 < first + 128 && Case::map(c + 1) == c + 1) {
            ++c;
        }
        if (c - start + 1 > longest_length) {
            longest_length = c - start + 1;
            longest = {static_cast<std::int16_t>(start), static_cast<std::int16_t>(c), with_signs};
        }
    }
    return longest;
}

template <class Case>
inline constexpr auto group_unchanged_stretches = for_each_group<unchanged_stretch>(
    [](std::size_t group) { return longest_unchanged_stretch<Case>(group, false); });

template <class Case>
inline constexpr auto group_and_sign_unchanged_stretches = for_each_group<unchanged_stretch>(
    [](std::size_t group) { return longest_unchanged_stretch<Case>(group, true); });

// The letterlike symbols U+2100 to U+213F (E2 84, then a third byte) that a mapping changes, by
// their third bytes: lower case changes Ω, K, Å and Ⅎ, upper case none. The rest (№, ™, ℃ and
// the like) it leaves alone.
template <class Case>
constexpr std::size_t count_letterlike_changes() {
    std::size_t count = 0;
    for (char32_t c = 0x2100; c <= 0x213F; ++c) {
        count += Case::map(c) != c ? 1 : 0;
    }
    return count;
}

template <class Case>
inline constexpr auto letterlike_changes = [] {
    std::array<unsigned char, count_letterlike_changes<Case>()> third_bytes{};
    std::size_t found = 0;
    for (char32_t c = 0x2100; c <= 0x213F; ++c) {
        if (Case::map(c) != c) {
            third_bytes[found++] = static_cast<unsigned char>(0x80U | (c & 0x3FU));
        }
    }
    return third_bytes;
}();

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

}  // namespace text_case::detail::simd
