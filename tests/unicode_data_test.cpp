// Facts of Unicode 8.0.0 that the generated tables must carry.
#include <gtest/gtest.h>

#include <cstddef>
#include <initializer_list>

#include "unicode.hpp"
#include "unicode_tables.hpp"

namespace {

using namespace text_case::unicode;

TEST(UnicodeData, WordSeparatorsAreWhiteSpaceAndHyphen) {
    // Samples of White_Space, from the ASCII controls to the ideographic space.
    for (const char32_t c : std::initializer_list<char32_t>{
             0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x20, 0x85, 0xA0, 0x1680, 0x2000, 0x2005, 0x200A, 0x2028,
             0x2029, 0x202F, 0x205F, 0x3000}) {
        // The cast is needed because C++20 deletes the narrow stream operator for char32_t.
        EXPECT_TRUE(is_word_separator(c)) << std::hex << static_cast<unsigned>(c);
    }
    // Hyphen also covers the soft hyphen (0xAD) and the katakana middle dots (0x30FB, 0xFF65), so
    // these start a word too.
    for (const char32_t c : std::initializer_list<char32_t>{
             0x2D, 0xAD, 0x58A, 0x1806, 0x2010, 0x2011, 0x2E17, 0x30FB, 0xFE63, 0xFF0D, 0xFF65}) {
        EXPECT_TRUE(is_word_separator(c)) << std::hex << static_cast<unsigned>(c);
    }
    // Near misses: dashes, the minus sign and zero-width characters look like separators but are
    // none. The last two values lie beyond U+10FFFF and must still get a plain false.
    for (const char32_t c : std::initializer_list<char32_t>{
             0x00, 0x1F, 0x27, 0x2E, 0x30, 0x5F, 0x180E, 0x200B, 0x2012, 0x2013, 0x2014, 0x2015,
             0x2212, 0xFEFF, 0xFFFD, 0x10FFFF, 0x110000, 0xFFFFFFFF}) {
        EXPECT_FALSE(is_word_separator(c)) << std::hex << static_cast<unsigned>(c);
    }
}

TEST(UnicodeData, PrintableBelowU0100FollowsTheFixedRule) {
    for (char32_t c = 0; c < 0x100; ++c) {
        // The gap from 0x7F to 0xA0 takes in DEL, the C1 controls and the no-break space; above it
        // only the soft hyphen is left out.
        const bool expected = (c >= 0x20 && c <= 0x7E) || (c >= 0xA1 && c != 0xAD);
        EXPECT_EQ(is_printable(c), expected) << std::hex << static_cast<unsigned>(c);
    }
}

TEST(UnicodeData, ValuesBeyondUnicodeNeitherMapNorPrint) {
    // char32_t can hold values past U+10FFFF, so the lookups must answer for them as well,
    // starting with the first such value and ending with the largest.
    for (const char32_t c : std::initializer_list<char32_t>{0x110000U, 0x7FFFFFFFU, 0xFFFFFFFFU}) {
        EXPECT_EQ(simple_upper(c), c);
        EXPECT_EQ(simple_lower(c), c);
        EXPECT_FALSE(is_printable(c));
    }
}

// Small enough to sit in cache: no flat array over all code points.
static_assert(sizeof(text_case::unicode_data::case_block_index) +
                  sizeof(text_case::unicode_data::case_blocks) +
                  sizeof(text_case::unicode_data::case_entries) +
                  sizeof(text_case::unicode_data::printable_block_index) +
                  sizeof(text_case::unicode_data::printable_blocks) <
              std::size_t{32} * 1024);

}  // namespace
