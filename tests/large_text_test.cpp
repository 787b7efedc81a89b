// A text of 256 MiB in all three conversions, inside whatever process runs the tests: on a 32-bit
// target its address space must hold the text and its result, and nothing that grows with them.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "text_case.hpp"

namespace {

// Starts with a letter and ends with a space, so that title case of repeated pieces is the
// repetition of the piece's title case.
constexpr std::string_view piece = "в НАЧАЛЕ июля, жан-поль WAS here: ǅemal, ΣΟΦΊΑ, ıi ß \xFF end ";

// Whether `text` is `expected` repeated, byte for byte.
bool repeats(const std::string& text, const std::string& expected, std::size_t times) {
    if (text.size() != expected.size() * times) {
        return false;
    }
    for (std::size_t at = 0; at < text.size(); at += expected.size()) {
        if (std::memcmp(text.data() + at, expected.data(), expected.size()) != 0) {
            return false;
        }
    }
    return true;
}

TEST(LargeText, ConvertsAQuarterGibibyteInEveryWay) {
    constexpr std::size_t size = std::size_t{256} << 20U;
    const std::size_t times = size / piece.size();
    std::string text;
    text.reserve(times * piece.size());
    for (std::size_t i = 0; i < times; ++i) {
        text += piece;
    }
    // The malformed byte comes before any change in no conversion, so every result replaces it.
    EXPECT_TRUE(
        repeats(text_case::НачатьСПрописной(text), text_case::НачатьСПрописной(piece), times));
    EXPECT_TRUE(repeats(text_case::to_upper(text), text_case::to_upper(piece), times));
    EXPECT_TRUE(repeats(text_case::to_lower(text), text_case::to_lower(piece), times));
}

}  // namespace
