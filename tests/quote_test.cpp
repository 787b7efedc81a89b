/*
 * Runs text_case::quote over tables of input and expected output, one test for each row, with
 * separate suites for readable text, escapes and malformed bytes.
 */
#include <gtest/gtest.h>

#include <array>
#include <string_view>

#include "text_case.hpp"

namespace {

struct quoting {
    std::string_view input;
    std::string_view quoted;
};

// googletest calls this to show a row; the quoted form keeps control characters and malformed
// bytes legible.
void PrintTo(const quoting& q, std::ostream* out) { *out << q.quoted; }

class Quote : public testing::TestWithParam<quoting> {};

TEST_P(Quote, EscapesWhatIsNotPrintable) {
    EXPECT_EQ(text_case::quote(GetParam().input), GetParam().quoted);
}

constexpr auto printable_text_cases = std::to_array<quoting>({
    {"", R"("")"},
    {"Go ", R"("Go ")"},
    {"Кемсур", R"("Кемсур")"},
    {"it's", R"("it's")"},
    {"\u00A1\u00E9\u00FF", "\"\u00A1\u00E9\u00FF\""},
    {"\uFFFD", "\"\uFFFD\""},                          // a well-formed U+FFFD is a symbol
    {"\U0001F600", "\"\U0001F600\""},                  // emoji of 8.0.0
    {"\u0301\u0663\u2013", "\"\u0301\u0663\u2013\""},  // mark, number, punctuation
});
INSTANTIATE_TEST_SUITE_P(PrintableText, Quote, testing::ValuesIn(printable_text_cases));

constexpr auto escapes_cases = std::to_array<quoting>({
    {R"(a"b\c)", R"("a\"b\\c")"},
    {"\a\b\t\n\v\f\r", R"("\a\b\t\n\v\f\r")"},
    {std::string_view("\0\x01\x1B\x1F", 4), R"("\x00\x01\x1b\x1f")"},
    {"\x7F", R"("\u007f")"},
    {"\u0085\u00A0\u00AD", R"("\u0085\u00a0\u00ad")"},
    {"\u2000\u2028\u2029\u3000", R"("\u2000\u2028\u2029\u3000")"},
    {"\u200B\uFEFF", R"("\u200b\ufeff")"},  // format characters
    {"\uE000\uFFFF", R"("\ue000\uffff")"},  // private use, noncharacter
    {"\u0378\u1C90", R"("\u0378\u1c90")"},  // unassigned in 8.0.0
    {"\U0001F920\U000E0001\U0010FFFF", R"("\U0001f920\U000e0001\U0010ffff")"},
});
INSTANTIATE_TEST_SUITE_P(Escapes, Quote, testing::ValuesIn(escapes_cases));

// Malformed bytes come out one at a time, so the quoted form keeps every byte.
constexpr auto malformed_input_cases = std::to_array<quoting>({
    {"\xFF", R"("\xff")"},
    {"a\xC0\xAF\x62", R"("a\xc0\xafb")"},
    {"\xE2\x82", R"("\xe2\x82")"},
    {"\xED\xA0\x80", R"("\xed\xa0\x80")"},
    {"\xF4\x90\x80\x80\xD0\x9A", R"("\xf4\x90\x80\x80К")"},
});
// \x62 is spelled out because a plain b would be read as another digit of \xAF.
INSTANTIATE_TEST_SUITE_P(MalformedInput, Quote, testing::ValuesIn(malformed_input_cases));

}  // namespace
