// Per-character Unicode 8.0.0 facts, read from the generated tables.
#pragma once

#include <cstdint>

#include "unicode_tables.hpp"

namespace text_case::unicode {

using unicode_data::case_entry;

// The case entry of any value: code points past the table, and values that are no code point at
// all, neither map nor separate.
[[nodiscard]] constexpr const case_entry& case_of(char32_t c) noexcept {
    using namespace unicode_data;
    if (c >= case_limit) {
        return case_entries[0];
    }
    constexpr std::uint32_t mask = (1U << case_block_shift) - 1U;
    const std::uint32_t block = case_block_index[c >> case_block_shift];
    return case_entries[case_blocks[block << case_block_shift | (c & mask)]];
}

// ASCII never leaves ASCII under the simple mappings, so it needs no table.
[[nodiscard]] constexpr char32_t ascii_upper(char32_t c) noexcept {
    return c - 'a' < 26U ? c - 0x20U : c;
}
[[nodiscard]] constexpr char32_t ascii_lower(char32_t c) noexcept {
    return c - 'A' < 26U ? c + 0x20U : c;
}

// The ASCII word separators: tab to carriage return, space and hyphen-minus, all below 64.
inline constexpr std::uint64_t ascii_separators = 0x3E00U | 1ULL << ' ' | 1ULL << '-';

[[nodiscard]] constexpr bool ascii_separator(char32_t c) noexcept {
    return c < 64U && (ascii_separators >> c & 1U) != 0;
}

[[nodiscard]] constexpr char32_t simple_upper(char32_t c) noexcept {
    return c < 0x80U ? ascii_upper(c) : c + static_cast<char32_t>(case_of(c).upper_delta);
}

[[nodiscard]] constexpr char32_t simple_lower(char32_t c) noexcept {
    return c < 0x80U ? ascii_lower(c) : c + static_cast<char32_t>(case_of(c).lower_delta);
}

// White_Space or Hyphen: the characters after which a new word begins.
[[nodiscard]] constexpr bool is_word_separator(char32_t c) noexcept {
    return c < 0x80U ? ascii_separator(c) : case_of(c).separator;
}

[[nodiscard]] constexpr bool is_printable(char32_t c) noexcept {
    using namespace unicode_data;
    if (c >= printable_limit) {
        return false;
    }
    const std::uint32_t word_number = c >> 6U;
    constexpr std::uint32_t mask = (1U << printable_block_shift) - 1U;
    const std::uint32_t block = printable_block_index[word_number >> printable_block_shift];
    const std::uint64_t word =
        printable_blocks[block << printable_block_shift | (word_number & mask)];
    return (word >> (c & 63U) & 1U) != 0;
}

}  // namespace text_case::unicode
