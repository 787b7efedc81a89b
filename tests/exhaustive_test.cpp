// Every code point against the Unicode 8.0.0 data that the tables were generated from, read from
// the plain listing committed beside them: through the lookups themselves, and through every path
// of the conversions (alone, inside a run of ASCII, inside a run of two-byte characters, after a
// run of three-byte ones, at the start and at the end of a word or vector block).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "simd/kernels.hpp"
#include "text_case.hpp"
#include "unicode.hpp"
#include "utf8.hpp"

namespace {

constexpr char32_t code_points = 0x110000;

// Flat, one entry per code point: the test asks hundreds of millions of times.
struct unicode_data {
    std::vector<char32_t> upper = identity();
    std::vector<char32_t> lower = identity();
    std::vector<bool> separator = std::vector<bool>(code_points);
    std::vector<bool> printable = std::vector<bool>(code_points);
    std::size_t mappings = 0;

    [[nodiscard]] char32_t upper_of(char32_t c) const { return upper[c]; }
    [[nodiscard]] char32_t lower_of(char32_t c) const { return lower[c]; }

    static std::vector<char32_t> identity() {
        std::vector<char32_t> each(code_points);
        for (char32_t c = 0; c < code_points; ++c) {
            each[c] = c;
        }
        return each;
    }
};

const unicode_data& listing() {
    static const unicode_data data = [] {
        unicode_data read;
        std::ifstream in(TEXT_CASE_UNICODE_LISTING);
        EXPECT_TRUE(in.good()) << "cannot read " << TEXT_CASE_UNICODE_LISTING;
        for (std::string line; std::getline(in, line);) {
            if (line.empty() || line.front() == '#') {
                continue;
            }
            std::istringstream fields(line);
            std::string what;
            std::uint32_t first = 0;
            std::uint32_t second = 0;
            fields >> what >> std::hex >> first >> second;
            if (what == "upper" || what == "lower") {
                (what == "upper" ? read.upper : read.lower)[first] = second;
                ++read.mappings;
            } else {
                auto& set = what == "separator" ? read.separator : read.printable;
                std::fill(set.begin() + first, set.begin() + second + 1, true);
            }
        }
        return read;
    }();
    return data;
}

TEST(Exhaustive, LookupsAnswerWhatTheDataSays) {
    using namespace text_case::unicode;
    const unicode_data& data = listing();
    ASSERT_GT(data.mappings, 2000U);
    for (char32_t c = 0; c < code_points; ++c) {
        ASSERT_EQ(simple_upper(c), data.upper_of(c)) << std::hex << static_cast<std::uint32_t>(c);
        ASSERT_EQ(simple_lower(c), data.lower_of(c)) << std::hex << static_cast<std::uint32_t>(c);
        ASSERT_EQ(is_word_separator(c), data.separator[c])
            << std::hex << static_cast<std::uint32_t>(c);
        ASSERT_EQ(is_printable(c), data.printable[c]) << std::hex << static_cast<std::uint32_t>(c);
    }
    for (const char32_t beyond : {0x110000U, 0x10FFFFFU, 0x7FFFFFFFU, 0xFFFFFFFFU}) {
        EXPECT_EQ(simple_upper(beyond), beyond);
        EXPECT_EQ(simple_lower(beyond), beyond);
        EXPECT_FALSE(is_word_separator(beyond));
        EXPECT_FALSE(is_printable(beyond));
    }
}

void append_utf8(std::string& out, char32_t c) {
    std::array<char, 4> bytes{};
    out.append(bytes.data(), text_case::utf8::encode(c, bytes.data()));
}

// A text of many code points, each set in its contexts, and what each conversion must make of it,
// computed from the listing one character at a time.
class contexts {
public:
    explicit contexts(const unicode_data& data) : data_(data) {}

    void add(char32_t c) {
        const std::size_t length = text_case::utf8::encoded_length(c);
        // After a four-byte character, which no fast path takes, a run of filler starts afresh;
        // `c` then stands at the start of a run, at the end of an eight-byte word, or of a 16- or
        // 32-byte block.
        for (const std::size_t before : {std::size_t{0}, 8 - length, 16 - length, 32 - length}) {
            segment(c, opening, std::u32string_view(ascii_filler).substr(0, before), U"aZ");
            // After the longest two-byte filler enough more follow that title case encodes
            // `c` inside a whole block of 32 characters.
            segment(c, opening, std::u32string_view(two_byte_filler).substr(0, before / 2),
                    before == 32 - length ? two_byte_filler.substr(0, 18) : U"жЯ");
        }
        // After a run of caseless three-byte characters that straddle vector blocks, whose last
        // lead is in the last byte of a block or in the byte before it.
        segment(c, opening, caseless_filler.substr(0, c % 2 == 0 ? 11 : 22), U"aZ");
        segment(c, U" ", U"", U"aZ ");  // at the start of a word
        starts_.push_back(input_.size());
    }

    [[nodiscard]] const std::string& input() const { return input_; }
    [[nodiscard]] const std::array<std::string, 3>& expected() const { return expected_; }

    // The code point whose segment holds byte `at` of the input.
    [[nodiscard]] std::size_t index_of(std::size_t at) const {
        return static_cast<std::size_t>(std::upper_bound(starts_.begin(), starts_.end(), at) -
                                        starts_.begin());
    }

private:
    static constexpr std::u32string_view opening = U"\U0001D11E";
    static constexpr std::u32string_view ascii_filler = U"abcDEFghiJKLmnoPQRstuVWXyzAbCdEfGh";
    static constexpr std::u32string_view two_byte_filler = U"жЖяЯбБдДжЖяЯбБдДжЖяЯ";
    static constexpr std::u32string_view caseless_filler =
        U"漢字とかなカタカナ너와東京の朝はまだ静かで駅前";

    void segment(char32_t c, std::u32string_view opening, std::u32string_view filler,
                 std::u32string_view closing) {
        for (const std::u32string_view part : {opening, filler}) {
            characters(part);
        }
        characters(std::u32string_view(&c, 1));
        characters(closing);
    }

    void characters(std::u32string_view part) {
        for (const char32_t each : part) {
            append_utf8(input_, each);
            const char32_t title = upper_ ? data_.upper_of(each) : data_.lower_of(each);
            upper_ = data_.separator[title];
            append_utf8(expected_[0], title);
            append_utf8(expected_[1], data_.upper_of(each));
            append_utf8(expected_[2], data_.lower_of(each));
        }
    }

    const unicode_data& data_;
    std::string input_;
    std::array<std::string, 3> expected_;
    std::vector<std::size_t> starts_;
    bool upper_ = true;
};

// Each block of code points is built once and converted along every path.
TEST(Exhaustive, ConversionsAgreeWithTheDataOnEveryPath) {
    namespace simd = text_case::detail::simd;
    const unicode_data& data = listing();
    const std::string active(text_case::active_kernels());
    constexpr char32_t block = 0x8000;
    for (char32_t first = 0; first < code_points; first += block) {
        contexts text(data);
        std::vector<char32_t> added;
        for (char32_t c = first; c < first + block; ++c) {
            if (c < 0xD800 || c > 0xDFFF) {  // surrogates have no UTF-8 form
                text.add(c);
                added.push_back(c);
            }
        }
        for (const std::string_view set : text_case::kernel_sets()) {
            text_case::use_kernels(set);
            simd::retry_at_once(true);
            const std::array<std::string, 3> converted{text_case::НачатьСПрописной(text.input()),
                                                       text_case::to_upper(text.input()),
                                                       text_case::to_lower(text.input())};
            simd::retry_at_once(false);
            text_case::use_kernels(active);
            for (std::size_t mode = 0; mode < 3; ++mode) {
                const std::string& expected = text.expected()[mode];
                if (converted[mode] == expected) {
                    continue;
                }
                const auto differs = std::mismatch(expected.begin(), expected.end(),
                                                   converted[mode].begin(), converted[mode].end());
                const auto at = static_cast<std::size_t>(differs.first - expected.begin());
                // Expected and input keep step closely enough to name the code point near `at`.
                const std::size_t index = std::min(text.index_of(at), added.size() - 1);
                FAIL() << set << " conversion " << mode << " differs near U+" << std::hex
                       << static_cast<std::uint32_t>(added[index]) << " (byte " << std::dec << at
                       << ")";
            }
        }
    }
}

}  // namespace
