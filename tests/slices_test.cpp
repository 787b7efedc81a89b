// Long texts are converted a slice at a time; nothing may show where one slice ends, on any
// kernel set.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "kernel_sets.hpp"
#include "reference.hpp"
#include "sink.hpp"
#include "text_case.hpp"

namespace {

using text_case::detail::slice_size;

// What may fall on either side of a slice's end: separators of one, two and three bytes,
// characters whose mapping changes their length, four-byte characters, malformed and cut-short
// bytes.
constexpr std::array<std::string_view, 16> around_the_boundary{
    " ",          "-",    "\u00A0",   "\u3000",       "\u00AD",
    "я",          "Я",    "\u0131",   "\u0250",       "\u2C6F",
    "\U00010428", "\xFF", "\xE2\x82", "\xF0\x90\x80", "\xED\xA0\x80",
    "\u00DF",
};

// Texts that need a change early, so that the later slices are written anew; and texts of
// capitals, so that title case lowers across the boundary.
std::string text_around(std::size_t before_boundary, std::string_view middle, char filler) {
    std::string text(slice_size - before_boundary, filler);
    text[0] = 'a';  // a change for upper case
    text[1] = 'A';  // and one for lower case
    text += middle;
    text += "Next Word кИРИЛЛИЦА" + std::string(2 * slice_size, filler) + "end";
    return text;
}

TEST(Slices, ConversionsAgreeWithOneCharacterAtATime) {
    kernel_sets::on_each([](std::string_view) {
        for (std::size_t before = 0; before <= 9; ++before) {
            for (const std::string_view middle : around_the_boundary) {
                for (const char filler : {'x', 'X', ' '}) {
                    const std::string text = text_around(before, middle, filler);
                    SCOPED_TRACE(testing::Message() << before << " bytes before the boundary, then "
                                                    << testing::PrintToString(std::string(middle)));
                    ASSERT_EQ(reference::library_cases(text), reference::expected_cases(text));
                }
            }
        }
    });
}

// A word that begins in one slice goes on in the next: its later letters stay lower case, and a
// separator at the end of a slice starts a word at the beginning of the next.
TEST(Slices, WordStateCarriesAcrossTheBoundary) {
    std::string text(slice_size - 1, 'a');
    text += "AB CD";
    std::string expected(slice_size - 1, 'a');
    expected.front() = 'A';
    expected += "ab Cd";
    EXPECT_EQ(text_case::НачатьСПрописной(text), expected);

    std::string spaced(slice_size - 1, 'q');
    spaced += " q";
    EXPECT_EQ(text_case::НачатьСПрописной(spaced).substr(slice_size - 1), " Q");
}

// Before the first change the bytes pass as they are, malformed ones included, even when the
// change comes slices later; from the change on, a malformed byte becomes U+FFFD.
TEST(Slices, UpperCaseKeepsMalformedBytesBeforeALateChange) {
    std::string text(3 * slice_size, 'X');
    text[5] = '\xFF';
    text += "a\xFF";
    std::string expected(3 * slice_size, 'X');
    expected[5] = '\xFF';
    expected += "A\uFFFD";
    EXPECT_EQ(text_case::to_upper(text), expected);
}

}  // namespace
