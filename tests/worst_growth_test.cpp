// Each conversion writes a slice of its input into scratch room sized for the most that any byte
// can grow to. Long runs of what grows most, over several slices and starting at every offset
// around a slice's end, must come out exactly as one character at a time gives them.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "kernel_sets.hpp"
#include "reference.hpp"
#include "sink.hpp"
#include "text_case.hpp"

namespace {

using text_case::detail::slice_size;

struct growing_run {
    std::string_view what;
    std::string_view unit;  // repeated for several slices
};

void PrintTo(const growing_run& run, std::ostream* out) { *out << run.what; }

constexpr auto growing_runs = std::to_array<growing_run>({
    {"DEL, quoted as \\u007f", "\x7F"},
    {"a control character, quoted as \\x01", "\x01"},
    {"a lone continuation byte", "\x80"},
    {"a lone lead byte", "\xC3"},
    {"a byte that starts nothing", "\xFF"},
    {"a sequence cut short", "\xE2\x82"},
    {"a no-break space, quoted as \\u00a0", "\u00A0"},
    {"a C1 control character", "\u0085"},
    {"private use of three bytes", "\uE000"},
    {"private use of four bytes", "\U000F0000"},
    {"Ⱥ, whose lower case is longer", "\u023A"},
    {"ɐ, whose upper case is longer", "\u0250"},
    {"ɐ starting every word, in title case a run of two-byte characters", " \u0250"},
    {"malformed bytes between changes",
     "a\xFF"
     "A\x80"},
    {"seven malformed bytes to each letter, in title case a run of ASCII that holds them",
     "\xFF\xFF\xFF\xFF\xFF\xFF\xFF"
     "a"},
});

class WorstGrowth : public testing::TestWithParam<growing_run> {};

TEST_P(WorstGrowth, AgreesWithOneCharacterAtATimeOnEveryKernelSet) {
    const std::string_view unit = GetParam().unit;
    for (std::size_t offset = 0; offset < 12; ++offset) {
        // A change first, so that upper and lower case write the rest anew.
        std::string text = "aA" + std::string(offset, 'x');
        while (text.size() < 3 * slice_size + 7) {
            text += unit;
        }
        SCOPED_TRACE(testing::Message() << "run from offset " << offset);
        const reference::three_cases expected = reference::expected_cases(text);
        kernel_sets::on_each([&](std::string_view) {
            EXPECT_EQ(text_case::quote(text), reference::quoted(text));
            EXPECT_EQ(reference::library_cases(text), expected);
        });
    }
}

// Texts of up to short_text bytes are mapped in one step into room of their own, by the
// whole-text functions and by the records in place: the same runs, filling such a text to its
// last byte.
TEST_P(WorstGrowth, FillsAShortTextsRoom) {
    const std::string_view unit = GetParam().unit;
    for (std::size_t size = 2; size <= text_case::detail::short_text; ++size) {
        std::string text = "aA";
        while (text.size() + unit.size() <= size) {
            text += unit;
        }
        text.resize(size, 'x');
        const reference::three_cases expected = reference::expected_cases(text);
        EXPECT_EQ(reference::library_cases(text), expected) << size;
        text_case::Part upper{1, text};
        upper.ВерхнийРегистр();
        EXPECT_EQ(upper.Name, expected.upper) << size;
        text_case::Part lower{1, text};
        lower.НижнийРегистр();
        EXPECT_EQ(lower.Name, expected.lower) << size;
        text_case::Part title{1, text};
        title.ПерваяПрописная();
        EXPECT_EQ(title.Name, expected.title) << size;
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, WorstGrowth, testing::ValuesIn(growing_runs));

}  // namespace
