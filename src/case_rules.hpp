// The two simple case mappings as the fast paths read them: ASCII by range, the two-byte
// characters (U+0080 to U+07FF, where most alphabetic text outside ASCII lives) through one compact
// table each, everything else through the Unicode tables.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "ascii_words.hpp"
#include "unicode.hpp"
#include "utf8.hpp"

namespace text_case::detail {

struct two_byte_table {
    std::array<char16_t, 0x800> mapped{};  // every mapping of a two-byte character is below U+10000
    // A bit set says that the mapping changes the character.
    std::array<std::uint64_t, 0x800 / 64> changing{};
    // A bit set says that the character, once mapped, is a word separator.
    std::array<std::uint64_t, 0x800 / 64> separating{};

    [[nodiscard]] constexpr bool changes(char32_t c) const noexcept {
        return (changing[c / 64] >> (c % 64) & 1U) != 0;
    }
    [[nodiscard]] constexpr bool separates(char32_t c) const noexcept {
        return (separating[c / 64] >> (c % 64) & 1U) != 0;
    }
};

template <char32_t (*map)(char32_t)>
constexpr two_byte_table two_byte_mappings() {
    two_byte_table table;
    for (char32_t c = 0x80; c < 0x800; ++c) {
        const char32_t mapped = map(c);
        table.mapped[c] = static_cast<char16_t>(mapped);
        if (mapped != c) {
            table.changing[c / 64] |= std::uint64_t{1} << (c % 64);
        }
        if (unicode::is_word_separator(mapped)) {
            table.separating[c / 64] |= std::uint64_t{1} << (c % 64);
        }
    }
    return table;
}

// A bit for every block of sixteen code points below the end of the case table that holds a
// character the mapping changes; past the end nothing changes. One load answers for most
// characters, where the mapping itself reads three tables one after the other. The blocks are
// finer than the case table's own, so that small letters kept in a block apart from their
// capitals (Georgian, Greek with accents) are told apart.
struct changing_blocks_table {
    static constexpr unsigned shift = 4;
    static_assert(shift <= unicode_data::case_block_shift);
    std::array<std::uint64_t, ((unicode_data::case_limit >> shift) + 64) / 64> bits{};

    [[nodiscard]] constexpr bool may_change(char32_t c) const noexcept {
        if (c >= unicode_data::case_limit) {
            return false;
        }
        const std::uint32_t block = c >> shift;
        return (bits[block / 64] >> (block % 64) & 1U) != 0;
    }
};

template <std::int32_t unicode_data::case_entry::*delta>
constexpr changing_blocks_table changing_blocks() {
    using namespace unicode_data;
    constexpr unsigned shift = changing_blocks_table::shift;
    constexpr std::size_t block_size = std::size_t{1} << shift;
    // The case table's blocks hold several of these each, stored in order.
    constexpr unsigned finer = case_block_shift - shift;
    std::array<bool, case_blocks.size() / block_size> block_changes{};
    for (std::size_t i = 0; i < case_blocks.size(); ++i) {
        if (case_entries[case_blocks[i]].*delta != 0) {
            block_changes[i / block_size] = true;
        }
    }
    changing_blocks_table table;
    for (std::size_t block = 0; block < case_block_index.size() << finer; ++block) {
        const std::size_t stored = std::size_t{case_block_index[block >> finer]} << finer |
                                   (block & ((std::size_t{1} << finer) - 1));
        if (block_changes[stored]) {
            table.bits[block / 64] |= std::uint64_t{1} << (block % 64);
        }
    }
    return table;
}

// A bit for every block of sixteen three-byte characters that a mapping leaves as they are: no
// character of the block changes, and none of its forms is overlong (below U+0800) or a surrogate.
// Its index is made of the sequence's bits alone: the lead's low four, the second byte's low six
// and the top two of the third's, which is the code point shifted right by four.
struct copied_three_byte_table {
    std::array<std::uint64_t, 0x10000 / 16 / 64> bits{};

    [[nodiscard]] constexpr bool holds(std::uint32_t block) const noexcept {
        return (bits[block / 64] >> (block % 64) & 1U) != 0;
    }
};

constexpr copied_three_byte_table copied_three_byte_blocks(const changing_blocks_table& changing) {
    static_assert(changing_blocks_table::shift == 4);
    copied_three_byte_table table;
    for (std::uint32_t block = 0x800 / 16; block < 0x10000 / 16; ++block) {
        const char32_t first = block * 16;
        const bool surrogate = first >= 0xD800 && first <= 0xDFFF;
        if (!surrogate && !changing.may_change(first)) {
            table.bits[block / 64] |= std::uint64_t{1} << (block % 64);
        }
    }
    return table;
}

// Three-byte characters of the leads E3 to E9, EB, EC and EE (U+3000 to U+9FFF, U+B000 to
// U+CFFF, U+E000 to U+EFFF: CJK, kana, Hangul, private use) never change case, and none of their
// forms is overlong or a surrogate. Most text of East Asia is written in them, and its bytes alone
// show it. (The exhaustive test takes every one of them through each path that relies on this.)
inline constexpr unsigned caseless_leads = 0b0101'1011'1111'1000;  // bit n for the lead E0 + n

constexpr bool caseless_three_byte_lead(unsigned lead) noexcept {
    return lead >= 0xE0 && lead <= 0xEF && (caseless_leads >> (lead - 0xE0) & 1U) != 0;
}

// Whether the leads of two three-byte sequences are both caseless, by the low four bits of the
// first and, above them, of the second: one read where two shifts by a variable count would test
// the bits of `caseless_leads`.
inline constexpr std::array<bool, 0x100> caseless_lead_pairs = [] {
    std::array<bool, 0x100> pairs{};
    for (unsigned i = 0; i < pairs.size(); ++i) {
        pairs[i] = (caseless_leads >> (i & 0x0FU) & caseless_leads >> (i >> 4U) & 1U) != 0;
    }
    return pairs;
}();

// The same for the lead of a three-byte sequence's word (the lead lowest), whose form is checked
// apart: the lead's low four bits name it.
constexpr bool caseless_sequence_lead(std::uint32_t word) noexcept {
    return (caseless_leads >> (word & 0x0FU) & 1U) != 0;
}

// Whether the bytes of `word` (the lead lowest) start a three-byte character that the table's
// mapping leaves alone. Those of the caseless leads show it in their lead; for the others the
// sequence's own bits find its block in the table, where reading the character would take a
// decoding and three tables.
[[gnu::always_inline]] inline bool copied_three_byte(
    std::uint32_t word, const copied_three_byte_table& table) noexcept {
    return utf8::three_byte_sequence(word) &&
           (caseless_sequence_lead(word) || table.holds(utf8::three_byte_block(word)));
}

// Four-byte characters from U+12000 on (F0 92 80 80), where the first 4,096 wholly past the end of
// the case table start, neither change case nor separate words: emoji, most of all. Their lead and
// second byte show it, where decoding one would take three tests and a lookup.
inline constexpr unsigned first_copied_four_byte_second =
    0x80U | ((unicode_data::case_limit + 0xFFFU) >> 12U);
static_assert(first_copied_four_byte_second <= 0xBFU, "the case table ends in the first plane");

// Whether the bytes of `word` (the lead lowest) start a well-formed four-byte character of those.
constexpr bool copied_four_byte(std::uint32_t word) noexcept {
    const unsigned lead = word & 0xFFU;
    const unsigned second = word >> 8U & 0xFFU;
    const unsigned low = lead == 0xF0U ? first_copied_four_byte_second : 0x80U;
    const unsigned high = lead == 0xF4U ? 0x8FU : 0xBFU;
    return (word & 0xC0C0'0000U) == 0x8080'0000U && lead - 0xF0U <= 4U &&
           second - low <= high - low;
}

// Whether the bytes of `word` (the lead lowest) start a three-byte character that title case lists
// in a run with ASCII: one of the caseless leads, or of U+2000 to U+20BF (E2 80 to E2 82:
// dashes, quotation marks, the ellipsis, currency signs), none of which changes case.
[[gnu::always_inline]] inline bool plain_three_byte(std::uint32_t word) noexcept {
    return utf8::three_byte_sequence(word) &&
           (caseless_sequence_lead(word) ||
            ((word & 0xFFU) == 0xE2U && (word >> 8U & 0xFFU) <= 0x82U));
}

// The same for a character of [at, end), the last of a text included.
inline bool plain_three_byte_within(const char* at, const char* end) noexcept {
    const std::ptrdiff_t left = end - at;
    if (left >= 4) {
        return plain_three_byte(ascii_words::load<std::uint32_t>(at));
    }
    const auto byte = [at](unsigned i) { return std::uint32_t{static_cast<unsigned char>(at[i])}; };
    return left == 3 && plain_three_byte(byte(0) | byte(1) << 8U | byte(2) << 16U);
}

// Whether the bytes of a plain three-byte character separate words: the spaces U+2000 to U+200A,
// the hyphens U+2010 and U+2011, U+2028, U+2029, U+202F and U+205F (E2 80, E2 81), the
// ideographic space U+3000 and the katakana middle dot U+30FB (E3 80, E3 83); no other. A bit
// for each third byte under each of those leads and second bytes.
constexpr bool plain_separator(unsigned lead, unsigned second, unsigned third) noexcept {
    constexpr std::uint64_t general_punctuation =
        0x7FFU | 1ULL << 0x10U | 1ULL << 0x11U | 1ULL << 0x28U | 1ULL << 0x29U | 1ULL << 0x2FU;
    const std::uint64_t thirds = lead == 0xE2U   ? second == 0x80U   ? general_punctuation
                                                   : second == 0x81U ? 1ULL << 0x1FU
                                                                     : 0
                                 : lead == 0xE3U ? second == 0x80U   ? 1ULL
                                                   : second == 0x83U ? 1ULL << 0x3BU
                                                                     : 0
                                                 : 0;
    return (thirds >> (third & 0x3FU) & 1U) != 0;
}

// Whether the bytes of `word` (the lead lowest) start a plain three-byte character that separates
// no words, as a run of characters inside words may hold it.
[[gnu::always_inline]] inline bool plain_non_separator(std::uint32_t word) noexcept {
    return plain_three_byte(word) &&
           !plain_separator(word & 0xFFU, word >> 8U & 0xFFU, word >> 16U & 0xFFU);
}

// Whether the character of a plain run that ends just before `at` separates words.
[[gnu::always_inline]] inline bool plain_separates_before(const char* at) noexcept {
    const auto byte = [at](std::ptrdiff_t i) { return static_cast<unsigned char>(at[i]); };
    return byte(-1) < 0x80U ? unicode::ascii_separator(byte(-1))
                            : plain_separator(byte(-3), byte(-2), byte(-1));
}

// A bit for every pair of bytes, the first one high, that is a well-formed two-byte character the
// mapping leaves alone: one lookup by the raw bytes both checks the sequence and answers, where
// decoding it first would take as long again. The pair is read as one 16-bit word, its first byte
// low, so that the index is the load itself: the word of the table for a second byte 80 to BF
// holds a bit for each lead C0 to FF.
struct unchanged_pairs_table {
    std::array<std::uint64_t, 0x10000 / 64> bits{};

    [[nodiscard]] bool at(const char* pair) const noexcept {
        const std::uint32_t index = ascii_words::load<std::uint16_t>(pair);
        return (bits[index / 64] >> (index % 64) & 1U) != 0;
    }
};

constexpr unchanged_pairs_table unchanged_pairs_of(const two_byte_table& two_byte) {
    unchanged_pairs_table table;
    for (unsigned lead = 0xC2; lead <= 0xDF; ++lead) {
        for (unsigned second = 0x80; second <= 0xBF; ++second) {
            if ((two_byte.changing[lead & 0x1FU] >> (second & 0x3FU) & 1U) == 0) {
                const unsigned index = lead | second << 8U;
                table.bits[index / 64] |= std::uint64_t{1} << (index % 64);
            }
        }
    }
    return table;
}

// The bytes that may belong to a character the mapping changes, whatever stands around them: the
// ASCII letters it changes and every lead but those of the caseless three-byte blocks. Eight bytes
// with none of them, starting at a character, hold no change, wherever their characters end;
// where malformed bytes are kept as they are, that is all a scan for the first change needs, and
// CJK and kana pass it eight bytes at a time.
template <unsigned char first_letter>
constexpr std::array<std::uint8_t, 0x100> bytes_to_look_at() {
    std::array<std::uint8_t, 0x100> table{};
    for (unsigned byte = 0; byte < 0x100; ++byte) {
        const bool letter = byte >= first_letter && byte <= first_letter + ('z' - 'a');
        const bool lead = byte >= 0xC0;
        table[byte] = letter || (lead && !caseless_three_byte_lead(byte)) ? 1 : 0;
    }
    return table;
}

// One whole-text mapping as the conversions and kernels read it: the ASCII letters it changes,
// its two-byte table, its changing blocks, and the mapping of any character.
template <char32_t (*mapping)(char32_t), std::int32_t unicode_data::case_entry::*delta,
          unsigned char first_letter>
struct case_rules {
    static constexpr unsigned char first_changing_ascii = first_letter;
    static constexpr unsigned char last_changing_ascii = first_letter + ('z' - 'a');
    static constexpr two_byte_table two_byte = two_byte_mappings<mapping>();
    static constexpr unchanged_pairs_table unchanged_pairs = unchanged_pairs_of(two_byte);
    static constexpr changing_blocks_table changing = changing_blocks<delta>();
    static constexpr copied_three_byte_table copied_three_byte = copied_three_byte_blocks(changing);
    static constexpr std::array<std::uint8_t, 0x100> looked_at = bytes_to_look_at<first_letter>();
    static constexpr char32_t map(char32_t c) noexcept { return mapping(c); }
};

using upper_case = case_rules<unicode::simple_upper, &unicode_data::case_entry::upper_delta, 'a'>;
using lower_case = case_rules<unicode::simple_lower, &unicode_data::case_entry::lower_delta, 'A'>;

// The blocks of three-byte characters that both mappings leave as they are, so that title case
// does too, whatever a character's place in its word.
inline constexpr copied_three_byte_table copied_in_title_case = [] {
    copied_three_byte_table both;
    for (std::size_t i = 0; i < both.bits.size(); ++i) {
        both.bits[i] =
            upper_case::copied_three_byte.bits[i] & lower_case::copied_three_byte.bits[i];
    }
    return both;
}();

}  // namespace text_case::detail
