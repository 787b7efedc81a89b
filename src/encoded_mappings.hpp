// The UTF-8 forms of the mappings of ASCII, two- and three-byte characters, looked up by the raw
// bytes of the character they map: a character mapped this way is neither decoded nor encoded.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "ascii_words.hpp"
#include "case_rules.hpp"
#include "sink.hpp"
#include "utf8.hpp"

namespace text_case::detail {

// The mapping of each ASCII byte, where a lone one is mapped among other characters.
template <class Case>
inline constexpr std::array<char, 0x80> encoded_ascii = [] {
    std::array<char, 0x80> table{};
    for (char32_t c = 0; c < 0x80; ++c) {
        table[c] = static_cast<char>(Case::map(c));
    }
    return table;
}();

// The UTF-8 form of each two-byte character's mapping, one to three bytes, its length in the
// fourth: all four are stored, and the fourth is written over next.
using encoded_character = std::array<char, 4>;

// The length given to the overlong pairs, C0 or C1 and a continuation, which have no mapping:
// four, so that the lengths of two characters together, ORed, come to two only where each is two.
inline constexpr char overlong_pair = 4;

// A malformed byte of one comes out as the three of U+FFFD, which is the most that any byte grows
// to: no mapping of a two-byte character is longer than three bytes.
static_assert(utf8::encoded_length(utf8::replacement_character) <= case_mapping_growth);

template <class Case>
constexpr std::array<encoded_character, 0x800> encoded_two_byte_mappings() {
    std::array<encoded_character, 0x800> table{};
    for (char32_t c = 0; c < 0x80; ++c) {
        table[c][3] = overlong_pair;
    }
    for (char32_t c = 0x80; c < 0x800; ++c) {
        encoded_character& each = table[c];
        each[3] =
            static_cast<char>(utf8::encode(Case::two_byte.mapped[c], each.data()) - each.data());
        if (static_cast<std::size_t>(each[3]) > 2 * case_mapping_growth) {
            throw "a two-byte character's mapping outgrows the scratch room";
        }
    }
    return table;
}

template <class Case>
inline constexpr std::array<encoded_character, 0x800> encoded_two_byte =
    encoded_two_byte_mappings<Case>();

// The UTF-8 form of each three-byte character's mapping, found through its row of 64 characters
// (the code point shifted right by six). Most rows hold nothing the mapping changes and are copied
// as they are; the overlong forms and the surrogates fill rows of their own. Only the rows that
// hold a change store their characters' mappings, the characters it leaves alone among them as
// they are. A row's kind is found by the bits of the sequence that name it, the lead's low four
// and the second byte's low six, as they stand in the bytes loaded: one mask, where packing them
// into the row's number would take five more instructions a character. The table of kinds is
// therefore sparse, 16 KiB, of which a text's characters touch a line for each lead and second
// byte they use.
struct three_byte_mappings {
    static constexpr std::uint8_t copied = 0;
    static constexpr std::uint8_t malformed = 1;
    static constexpr std::uint8_t first_stored = 2;
    static constexpr std::size_t row_size = 64;
    static constexpr std::size_t rows = 0x10000 / row_size;
    static constexpr std::uint32_t row_bits = 0x3F0FU;

    [[nodiscard]] static constexpr std::size_t key_of(std::uint32_t word) noexcept {
        return word & row_bits;
    }
    [[nodiscard]] static constexpr std::size_t key_of_row(std::size_t row) noexcept {
        return row >> 6U | (row & 0x3FU) << 8U;
    }
    [[nodiscard]] static constexpr bool malformed_row(std::size_t row) noexcept {
        const auto first = static_cast<char32_t>(row * row_size);
        return first < 0x800 || (first >= 0xD800 && first <= 0xDFFF);
    }
};

// Whether the mapping changes a character of the row: one of its blocks of sixteen does, which
// the table of changing blocks tells in four lookups where mapping every character would take
// sixty-four (and more steps than a compiler allows a constant).
template <class Case>
constexpr bool row_changes(std::size_t row) {
    constexpr std::size_t block = std::size_t{1} << changing_blocks_table::shift;
    static_assert(three_byte_mappings::row_size % block == 0);
    for (std::size_t i = 0; i < three_byte_mappings::row_size; i += block) {
        if (Case::changing.may_change(
                static_cast<char32_t>(row * three_byte_mappings::row_size + i))) {
            return true;
        }
    }
    return false;
}

template <class Case>
constexpr std::size_t changing_rows() {
    std::size_t count = 0;
    for (std::size_t row = 0; row < three_byte_mappings::rows; ++row) {
        count += !three_byte_mappings::malformed_row(row) && row_changes<Case>(row) ? 1 : 0;
    }
    return count;
}

template <class Case>
struct three_byte_table : three_byte_mappings {
    std::array<std::uint8_t, row_bits + 1> kind{};  // by key_of
    std::array<std::array<encoded_character, row_size>, changing_rows<Case>()> stored{};

    [[nodiscard]] std::uint8_t kind_of(std::uint32_t word) const noexcept {
        return kind[key_of(word)];
    }

    // The mapping of the character whose first four bytes, the lead lowest, are `word`, in a row
    // that stores them.
    [[nodiscard]] const encoded_character& mapping(std::uint8_t row_kind,
                                                   std::uint32_t word) const noexcept {
        return stored[row_kind - first_stored][word >> 16U & 0x3FU];
    }

    // Whether `word` starts with a well-formed three-byte character that the mapping leaves as it
    // is: in a row that is copied, or stored as its own bytes.
    [[nodiscard]] bool leaves(std::uint32_t word) const noexcept {
        if (!utf8::three_byte_sequence(word)) {
            return false;
        }
        const std::uint8_t row_kind = kind_of(word);
        constexpr std::uint32_t itself = std::uint32_t{3} << 24U;
        return row_kind == copied ||
               (row_kind >= first_stored &&
                ascii_words::load<std::uint32_t>(mapping(row_kind, word).data()) ==
                    ((word & 0xFFFFFFU) | itself));
    }
};

template <class Case>
constexpr three_byte_table<Case> three_byte_mappings_of() {
    three_byte_table<Case> table;
    static_assert(table.stored.size() <= 0x100 - three_byte_mappings::first_stored);
    std::size_t next = 0;
    for (std::size_t row = 0; row < three_byte_mappings::rows; ++row) {
        if (three_byte_mappings::malformed_row(row)) {
            table.kind[three_byte_mappings::key_of_row(row)] = three_byte_mappings::malformed;
            continue;
        }
        if (!row_changes<Case>(row)) {
            continue;
        }
        table.kind[three_byte_mappings::key_of_row(row)] =
            static_cast<std::uint8_t>(three_byte_mappings::first_stored + next);
        for (std::size_t i = 0; i < three_byte_mappings::row_size; ++i) {
            const auto c = static_cast<char32_t>(row * three_byte_mappings::row_size + i);
            encoded_character& each = table.stored[next][i];
            each[3] = static_cast<char>(utf8::encode(Case::map(c), each.data()) - each.data());
            if (static_cast<std::size_t>(each[3]) > 3) {
                throw "a three-byte character's mapping grows past its three bytes";
            }
        }
        ++next;
    }
    return table;
}

template <class Case>
inline constexpr three_byte_table<Case> encoded_three_byte = three_byte_mappings_of<Case>();

}  // namespace text_case::detail
