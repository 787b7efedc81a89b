#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "text_case.hpp"

namespace {

struct conversion {
    std::string_view input;
    std::string_view expected;
};

void PrintTo(const conversion& c, std::ostream* out) { *out << '"' << c.input << '"'; }

class TitleCase : public testing::TestWithParam<conversion> {};

TEST_P(TitleCase, ConvertsAsExpected) {
    EXPECT_EQ(text_case::НачатьСПрописной(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Words, TitleCase, testing::Values(
    conversion{"", ""},
    conversion{"кемсур", "Кемсур"},
    conversion{"GO ", "Go "},
    conversion{"Qt", "Qt"},
    conversion{" программы на ", " Программы На "},
    conversion{" ПРОГРАММЫ НА ", " Программы На "},
    conversion{" a", " A"},
    conversion{"a  b", "A  B"},
    conversion{"ПРИВЕТ,\tМИР\n", "Привет,\tМир\n"},
    conversion{"hello world", "Hello World"}));

// Only White_Space and Hyphen begin a word; dashes, apostrophes and the like do not.
INSTANTIATE_TEST_SUITE_P(Separators, TitleCase, testing::Values(
    conversion{"жан-поль", "Жан-Поль"},
    conversion{"a\u00A0b", "A\u00A0B"},     // no-break space
    conversion{"a\u3000b", "A\u3000B"},     // ideographic space
    conversion{"a\u2028b", "A\u2028B"},     // line separator
    conversion{"a\u00ADb", "A\u00ADB"},     // soft hyphen
    conversion{"a\u2010b", "A\u2010B"},     // hyphen
    conversion{"a\u30FBb", "A\u30FBB"},     // katakana middle dot, a Hyphen in this version
    conversion{"a\u2013b", "A\u2013b"},     // en dash
    conversion{"a\u2014b", "A\u2014b"},     // em dash
    conversion{"a\u2212b", "A\u2212b"},     // minus sign
    conversion{"a\u200Bb", "A\u200Bb"},     // zero-width space
    conversion{"a\u180Eb", "A\u180Eb"},     // Mongolian vowel separator, no White_Space in 8.0.0
    conversion{"o'neil", "O'neil"},
    conversion{"a.b_c1d", "A.b_c1d"}));

// Unicode 8.0.0 simple mappings, where they differ from what one might expect.
INSTANTIATE_TEST_SUITE_P(Unicode8Mappings, TitleCase, testing::Values(
    conversion{"\u01C6emal", "\u01C4emal"},  // ǆ: upper case, not title case, starts a word
    conversion{"\u01C5emal", "\u01C4emal"},  // ǅ likewise
    conversion{"a\u01C4", "A\u01C6"},        // elsewhere it is lowered
    conversion{"\u00DFa", "\u00DFa"},        // ß has no one-to-one upper case
    conversion{"\u0131i", "Ii"},             // dotless ı: two bytes become one
    conversion{"\u0250x", "\u2C6Fx"},        // ɐ: two bytes become three
    conversion{"\u10D0\u10D1", "\u10D0\u10D1"},  // Georgian Mkhedruli has no capitals in 8.0.0
    conversion{"a\u13A0", "A\uAB70"},        // Cherokee capitals lower to the 8.0.0 small letters
    conversion{"\uAB70", "\u13A0"},
    conversion{"\U00010428\U00010400", "\U00010400\U00010428"},  // Deseret, four bytes each
    conversion{"ΣΊΣΥΦΟΣ", "Σίσυφοσ"}));    // simple mappings know no final sigma

// Each malformed byte becomes one U+FFFD, which is no separator.
INSTANTIATE_TEST_SUITE_P(MalformedInput, TitleCase, testing::Values(
    conversion{"\xFF" "ab", "\uFFFD" "ab"},
    conversion{"x\xFF" "AB", "X\uFFFD" "ab"},
    conversion{" \x80" "A", " \uFFFD" "a"},                          // stray continuation byte
    conversion{"\xD0", "\uFFFD"},                                     // cut short at the end
    conversion{"\xE2\x82" "a", "\uFFFD\uFFFD" "a"},                   // cut short before ASCII
    conversion{"\xC0\xAF", "\uFFFD\uFFFD"},                           // overlong slash
    conversion{"\xE0\x80\xAF", "\uFFFD\uFFFD\uFFFD"},                 // overlong, three bytes
    conversion{"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},                 // encoded surrogate
    conversion{"\xF4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},       // above U+10FFFF
    conversion{"\xF8\x88\x80\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
    conversion{"\xD0\xBA\xFF\xD0\x9C", "\u041A\uFFFD\u043C"},          // кЯМ around a bad byte
    conversion{std::string_view("a\0B", 3), std::string_view("A\0b", 3)}));  // NUL is a character

TEST(TitleCaseResult, LeavesItsInputAlone) {
    const std::string input = "ПРИВЕТ";
    (void)text_case::НачатьСПрописной(input);
    EXPECT_EQ(input, "ПРИВЕТ");
}

}  // namespace
