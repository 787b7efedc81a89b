#include <gtest/gtest.h>

#include <string_view>

#include "text_case.hpp"

namespace {

struct quoting {
    std::string_view input;
    std::string_view quoted;
};

void PrintTo(const quoting& q, std::ostream* out) { *out << q.quoted; }

class Quote : public testing::TestWithParam<quoting> {};

TEST_P(Quote, EscapesWhatIsNotPrintable) {
    EXPECT_EQ(text_case::quote(GetParam().input), GetParam().quoted);
}

INSTANTIATE_TEST_SUITE_P(PrintableText, Quote, testing::Values(
    quoting{"", R"("")"},
    quoting{"Go ", R"("Go ")"},
    quoting{"Кемсур", R"("Кемсур")"},
    quoting{"it's", R"("it's")"},
    quoting{"\u00A1\u00E9\u00FF", "\"\u00A1\u00E9\u00FF\""},
    quoting{"\uFFFD", "\"\uFFFD\""},                 // a well-formed U+FFFD is a symbol
    quoting{"\U0001F600", "\"\U0001F600\""},         // emoji of 8.0.0
    quoting{"\u0301\u0663\u2013", "\"\u0301\u0663\u2013\""}));  // mark, number, punctuation

INSTANTIATE_TEST_SUITE_P(Escapes, Quote, testing::Values(
    quoting{R"(a"b\c)", R"("a\"b\\c")"},
    quoting{"\a\b\t\n\v\f\r", R"("\a\b\t\n\v\f\r")"},
    quoting{std::string_view("\0\x01\x1B\x1F", 4), R"("\x00\x01\x1b\x1f")"},
    quoting{"\x7F", R"("\u007f")"},
    quoting{"\u0085\u00A0\u00AD", R"("\u0085\u00a0\u00ad")"},
    quoting{"\u2000\u2028\u2029\u3000", R"("\u2000\u2028\u2029\u3000")"},
    quoting{"\u200B\uFEFF", R"("\u200b\ufeff")"},     // format characters
    quoting{"\uE000\uFFFF", R"("\ue000\uffff")"},     // private use, noncharacter
    quoting{"\u0378\u1C90", R"("\u0378\u1c90")"},     // unassigned in 8.0.0
    quoting{"\U0001F920\U000E0001\U0010FFFF", R"("\U0001f920\U000e0001\U0010ffff")"}));

// Malformed bytes come out one at a time, so the quoted form keeps every byte.
INSTANTIATE_TEST_SUITE_P(MalformedInput, Quote, testing::Values(
    quoting{"\xFF", R"("\xff")"},
    quoting{"a\xC0\xAF" "b", R"("a\xc0\xafb")"},
    quoting{"\xE2\x82", R"("\xe2\x82")"},
    quoting{"\xED\xA0\x80", R"("\xed\xa0\x80")"},
    quoting{"\xF4\x90\x80\x80\xD0\x9A", R"("\xf4\x90\x80\x80К")"}));

}  // namespace
