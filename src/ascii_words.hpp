// Eight ASCII bytes at a time: the fast path of the whole-text case mappings.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace text_case::ascii_words {

inline constexpr std::size_t width = 8;
inline constexpr std::uint64_t each_byte = 0x0101010101010101ULL;
inline constexpr std::uint64_t high_bits = 0x80 * each_byte;

// A word of the bytes at `at`, the first byte of memory in the lowest bits, whatever the
// machine's byte order. (The conversions read three-byte sequences four bytes at a time too.)
template <class Word = std::uint64_t>
[[nodiscard]] inline Word load(const char* at) noexcept {
    Word word = 0;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&word, at, sizeof word);
    } else {
        for (std::size_t i = sizeof word; i-- > 0;) {
            word = static_cast<Word>(word << 8U | static_cast<unsigned char>(at[i]));
        }
    }
    return word;
}

// The `count` bytes before `end`, fewer than a word, in the lowest bits and zeros above them: read
// as the word that ends at `end`, all eight bytes of which may be read.
[[nodiscard]] inline std::uint64_t load_last(const char* end, std::size_t count) noexcept {
    return load(end - width) >> (8 * (width - count));
}

// The word's bytes at `at`, its lowest bits first: the inverse of load().
template <class Word = std::uint64_t>
inline void store(Word word, char* at) noexcept {
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(at, &word, sizeof word);
    } else {
        for (std::size_t i = 0; i < sizeof word; ++i, word = static_cast<Word>(word >> 8U)) {
            at[i] = static_cast<char>(word & 0xFFU);
        }
    }
}

// How many bytes at the start of the word are ASCII, 0 to 8.
[[nodiscard]] constexpr std::size_t ascii_prefix(std::uint64_t word) noexcept {
    return static_cast<std::size_t>(std::countr_zero(word & high_bits)) / 8;
}

// All bits of the first `count` bytes, 1 to 8.
[[nodiscard]] constexpr std::uint64_t first_bytes(std::size_t count) noexcept {
    return ~std::uint64_t{0} >> (8 * (width - count));
}

// For a word of ASCII bytes: 0x80 in every byte that lies in [first, last], 0 elsewhere.
// No byte exceeds 0x7F before the additions, so no carry crosses into the next byte. Where later
// bytes are not ASCII, carries go only towards them, so the marks of the ASCII prefix hold.
[[nodiscard]] constexpr std::uint64_t bytes_in_range(std::uint64_t word, unsigned char first,
                                                     unsigned char last) noexcept {
    const std::uint64_t at_least_first = word + (0x80U - first) * each_byte;
    const std::uint64_t above_last = word + (0x7FU - last) * each_byte;
    return at_least_first & ~above_last & high_bits;
}

// For a word of ASCII bytes: 0x80 in every byte equal to `value`, 0 elsewhere, by the same rule of
// carries; one constant fewer than a range of one byte, and two tests share the other.
[[nodiscard]] constexpr std::uint64_t equal_bytes(std::uint64_t word,
                                                  unsigned char value) noexcept {
    return ~((word ^ value * each_byte) + 0x7FU * each_byte) & high_bits;
}

// Index of the first byte marked by bytes_in_range.
[[nodiscard]] constexpr std::size_t first_marked(std::uint64_t marks) noexcept {
    return static_cast<std::size_t>(std::countr_zero(marks)) / 8;
}

// ASCII letters differ from their other case in bit 0x20 alone; a mark of 0x80 shifted right by
// two is exactly that bit.
[[nodiscard]] constexpr std::uint64_t flip_case(std::uint64_t word, std::uint64_t marks) noexcept {
    return word ^ marks >> 2U;
}

}  // namespace text_case::ascii_words
