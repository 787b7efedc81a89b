// Memory that the conversions use, counted exactly: every allocation of this program goes through
// the operator new below, which tracks the bytes alive and their peak.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <new>
#include <string>
#include <string_view>

#include "text_case.hpp"

namespace {

struct counter {
    std::size_t alive = 0;
    std::size_t peak = 0;
    std::size_t allocations = 0;
};
counter counted;

// Sizes of blocks alive, kept beside each block so that delete knows what it gives back.
constexpr std::size_t header = alignof(std::max_align_t);

}  // namespace

void* operator new(std::size_t size) {
    auto* block = static_cast<unsigned char*>(std::malloc(size + header));
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    *reinterpret_cast<std::size_t*>(block) = size;
    ++counted.allocations;
    counted.alive += size;
    counted.peak = std::max(counted.peak, counted.alive);
    return block + header;
}

void operator delete(void* pointer) noexcept {
    if (pointer != nullptr) {
        auto* block = static_cast<unsigned char*>(pointer) - header;
        counted.alive -= *reinterpret_cast<std::size_t*>(block);
        std::free(block);
    }
}
void operator delete(void* pointer, std::size_t /*size*/) noexcept { operator delete(pointer); }

namespace {

constexpr std::size_t mebibyte = std::size_t{1} << 20U;

std::string prose(std::size_t size) {
    constexpr std::string_view piece =
        "В НАЧАЛЕ июля, в чрезвычайно жаркое время — It was the BEST of times, жан-поль. ";
    std::string text;
    text.reserve(size);
    while (text.size() + piece.size() <= size) {
        text += piece;
    }
    return text;
}

// What a conversion allocated at its peak beyond the result it returned.
template <class Conversion>
std::size_t peak_beyond_result(const std::string& text, Conversion convert) {
    const std::size_t before = counted.alive;
    counted.peak = before;
    const std::string result = convert(text);
    return counted.peak - before - result.capacity();
}

TEST(Memory, WorkingMemoryDoesNotGrowWithTheText) {
    constexpr std::size_t bound = std::size_t{64} * 1024;
    for (const std::size_t size : {mebibyte, 16 * mebibyte}) {
        const std::string text = prose(size);
        EXPECT_LT(peak_beyond_result(text, text_case::НачатьСПрописной), bound) << size;
        EXPECT_LT(peak_beyond_result(text, text_case::to_upper), bound) << size;
        EXPECT_LT(peak_beyond_result(text, text_case::to_lower), bound) << size;
        EXPECT_LT(peak_beyond_result(text, text_case::quote), bound) << size;
    }
}

TEST(Memory, ConvertersHoldNothingBetweenPieces) {
    const std::string text = prose(4 * mebibyte);
    text_case::converter title(text_case::conversion::title_case);
    std::string out;
    out.reserve(std::size_t{64} * 1024);
    const std::size_t before = counted.alive;
    counted.peak = before;
    for (std::size_t at = 0; at < text.size(); at += 10'000) {
        title.feed(std::string_view(text).substr(at, 10'000), out);
        out.clear();
    }
    title.finish(out);
    EXPECT_EQ(counted.peak, before);
}

// A result that grows evenly against its input gets its room once, from the rate of its first
// slice: a second block would be a copy, and two blocks alive at once can make the allocator give
// memory back to the system and fault it in again on every call.
TEST(Memory, EvenlyGrowingResultsAreAllocatedOnce) {
    std::string evenly_malformed;
    while (evenly_malformed.size() < std::size_t{64} * 1024) {
        evenly_malformed += "Valid text \xFF then Кириллица \xC0\xAF, cut short \xE2\x82 here. ";
    }
    const auto allocations_of = [](auto convert, const std::string& text) {
        const std::size_t before = counted.allocations;
        const std::string result = convert(text);
        return counted.allocations - before;
    };
    for (const auto convert : {text_case::to_upper, text_case::to_lower,
                               text_case::НачатьСПрописной, text_case::quote}) {
        EXPECT_EQ(allocations_of(convert, evenly_malformed), 1U);
    }
    EXPECT_EQ(allocations_of(text_case::quote, std::string(std::size_t{64} * 1024, '\x01')), 1U);
}

// Results that grow or shrink against their input still hold little unused room.
TEST(Memory, ResultsHoldLittleUnusedRoom) {
    const std::string growing = std::string(mebibyte, 'a') + std::string(mebibyte, '\xFF');
    const std::string shrinking = [] {
        std::string text;
        for (std::size_t i = 0; i < mebibyte; ++i) {
            text += "\u0131";  // ı upper-cases from two bytes to one
        }
        return text;
    }();
    const auto tight = [](const std::string& result) {
        return result.capacity() - result.size() <= result.size() / 8;
    };
    for (const std::string* text : {&growing, &shrinking}) {
        EXPECT_TRUE(tight(text_case::to_upper(*text)));
        EXPECT_TRUE(tight(text_case::to_lower(*text)));
        EXPECT_TRUE(tight(text_case::НачатьСПрописной(*text)));
        EXPECT_TRUE(tight(text_case::quote(*text)));
        text_case::Part part{1, *text};
        part.ВерхнийРегистр();
        EXPECT_TRUE(tight(part.Name));
        part.Name = *text;
        part.ПерваяПрописная();
        EXPECT_TRUE(tight(part.Name));
    }
}

}  // namespace
