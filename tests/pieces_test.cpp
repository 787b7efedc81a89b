// A text converted in pieces, split anywhere, gives exactly what the whole text gives.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <numeric>
#include <string>
#include <string_view>
#include <vector>

#include "text_case.hpp"

namespace {

using text_case::conversion;
using text_case::converter;

constexpr std::array conversions{conversion::title_case, conversion::upper_case,
                                 conversion::lower_case, conversion::quoted};

// Multi-byte characters, separators, malformed and cut-short bytes, and changes late in a text.
constexpr std::array<std::string_view, 11> tricky_texts{
    "",
    "мир",
    "hello world",
    "жан-поль\u00A0o'neil",
    "a\xFF",
    "ABC\xE2\x82 x",
    "\xF0\x90\x80\xF0\x90\x80\x80z",
    "\xED\xA0\x80\xD0\xB0\xF4\x90\x80\x80",
    "unchanged \xFF\xC0\xAF then a Change \xFF",
    "\U00010428\U00010400\u0250\u0131 \"quoted\\\" \x01\x7F\u2028",
    "\xE0\x80\xAF\xF0\x8F\xBF\xBF\xF4\x8F\xBF\xBF\xC2",
};

std::string in_two_pieces(conversion kind, std::string_view text, std::size_t split) {
    converter convert(kind);
    std::string out;
    convert.feed(text.substr(0, split), out);
    convert.feed(text.substr(split), out);
    convert.finish(out);
    return out;
}

std::string byte_by_byte(conversion kind, std::string_view text) {
    converter convert(kind);
    std::string out;
    for (const char byte : text) {
        convert.feed(std::string_view(&byte, 1), out);
    }
    convert.feed("", out);
    convert.finish(out);
    return out;
}

TEST(Pieces, EverySplitGivesTheWholeTextsResult) {
    for (const conversion kind : conversions) {
        for (const std::string_view text : tricky_texts) {
            const std::string whole = text_case::convert(kind, text);
            for (std::size_t split = 0; split <= text.size(); ++split) {
                ASSERT_EQ(in_two_pieces(kind, text, split), whole)
                    << testing::PrintToString(std::string(text)) << " split at " << split
                    << ", conversion " << static_cast<int>(kind);
            }
            ASSERT_EQ(byte_by_byte(kind, text), whole) << testing::PrintToString(std::string(text));
        }
    }
}

// The examples that splitting a text by hand gets wrong.
TEST(Pieces, CarryCharactersWordsAndTheFirstChange) {
    EXPECT_EQ(in_two_pieces(conversion::upper_case, "мир", 1), "МИР");
    EXPECT_EQ(in_two_pieces(conversion::title_case, "hello world", 9), "Hello World");
    EXPECT_EQ(in_two_pieces(conversion::upper_case, "a\xFF", 1), "A\uFFFD");
    EXPECT_EQ(in_two_pieces(conversion::upper_case, "A\xFF", 1), "A\xFF");
}

TEST(Pieces, FinishReadiesTheConverterForANewText) {
    converter title(conversion::title_case);
    std::string out;
    title.feed("one TWO\xE2", out);
    title.finish(out);
    title.feed("three", out);
    title.finish(out);
    EXPECT_EQ(out, "One Two\uFFFDThree");

    converter quoted(conversion::quoted);
    std::string empty;
    quoted.finish(empty);
    EXPECT_EQ(empty, R"("")");
}

// Output leaves with each piece: only an unfinished character is held back.
TEST(Pieces, HoldBackOnlyAnUnfinishedCharacter) {
    converter lower(conversion::lower_case);
    std::string out;
    lower.feed("AB\xD0", out);
    EXPECT_EQ(out, "ab");
    lower.feed("\x9F", out);
    EXPECT_EQ(out, "abп");
}

TEST(Pieces, Char8Texts) {
    converter upper(conversion::upper_case);
    std::u8string out;
    upper.feed(u8"пр", out);
    upper.feed(u8"ивет", out);
    upper.finish(out);
    // (Debian's GoogleTest cannot print char8_t texts, so they are compared as booleans.)
    EXPECT_TRUE(out == u8"ПРИВЕТ");
}

TEST(IntoACallersString, ReusesItsRoomAndReadsFromItSafely) {
    std::string out;
    out.reserve(1000);
    const char* const room = out.data();
    text_case::convert(conversion::upper_case, "hello", out);
    EXPECT_EQ(out, "HELLO");
    text_case::convert(conversion::title_case, std::string(500, 'x'), out);
    EXPECT_EQ(out.data(), room);

    // The text may live in the very string that receives the result.
    std::string text = "жан-поль and more than a short string holds";
    text_case::convert(conversion::title_case, text, text);
    EXPECT_EQ(text, "Жан-Поль And More Than A Short String Holds");
    text_case::convert(conversion::quoted, std::string_view(text).substr(0, 7), text);
    EXPECT_EQ(text, "\"Жан-\"");

    std::u8string u8out;
    text_case::convert(conversion::lower_case, u8"ΣΟΦΊΑ", u8out);
    EXPECT_TRUE(u8out == u8"σοφία");
    EXPECT_TRUE(text_case::convert(conversion::title_case, u8"жан-поль") == u8"Жан-Поль");
}

// A string kept from call to call takes short results longer than the one it holds, as long and
// shorter, growing past its room as it goes.
TEST(IntoACallersString, TakesShortResultsOfEverySize) {
    std::string out;
    std::vector<std::size_t> sizes(40);
    std::iota(sizes.begin(), sizes.end(), 1);
    sizes.insert(sizes.end(), sizes.rbegin(), sizes.rend());
    for (const std::size_t size : sizes) {
        text_case::convert(conversion::upper_case, std::string(size, 'q'), out);
        EXPECT_EQ(out, std::string(size, 'Q'));
        // Two bytes that map to three.
        std::string turned;
        std::string expected;
        for (std::size_t i = 0; i < size / 2; ++i) {
            turned += "ɐ";
            expected += "Ɐ";
        }
        text_case::convert(conversion::upper_case, turned, out);
        EXPECT_EQ(out, expected) << size;
    }
}

}  // namespace

// A piece may lie in the string that receives the conversion: `out` grows, and may move, as the
// piece is read.
TEST(Pieces, APieceMayLieInTheOutputItself) {
    for (const conversion kind : conversions) {
        for (const std::string_view text : tricky_texts) {
            std::string out(text);
            out += std::string(40, 'q');  // long enough to live on the heap
            const std::string expected =
                out + text_case::convert(kind, std::string(text) + std::string(text));
            converter convert(kind);
            convert.feed(std::string_view(out).substr(0, text.size()), out);
            convert.feed(std::string_view(out).substr(0, text.size()), out);
            convert.finish(out);
            EXPECT_EQ(out, expected) << testing::PrintToString(std::string(text));
        }
    }
}
