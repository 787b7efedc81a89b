// UTF-8 decoding and encoding shared by the library's conversions.
//
// Decoding never fails: wherever the bytes are not a well-formed sequence, one byte is consumed
// and read as U+FFFD. Keeping malformed input to one byte at a time means no valid character that
// follows a broken one is ever swallowed with it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace text_case::utf8 {

inline constexpr char32_t replacement_character = 0xFFFD;

struct decoded {
    char32_t character;
    std::uint32_t length;  // bytes consumed, 1 to 4
    bool well_formed;
};

[[nodiscard]] constexpr bool is_continuation(unsigned char byte) noexcept {
    return (byte & 0xC0U) == 0x80U;
}

// Continuation bytes, the overlong leads C0 and C1, and F5 to FF: malformed wherever they stand,
// whatever follows them.
[[nodiscard]] constexpr bool never_starts_a_character(unsigned char byte) noexcept {
    return (byte >= 0x80U && byte < 0xC2U) || byte > 0xF4U;
}

// The character of a well-formed two-byte sequence at `at`, whose two bytes may be read, or 0 if
// none starts there.
[[nodiscard]] constexpr char32_t two_byte_character_at(const char* at) noexcept {
    const auto lead = static_cast<unsigned char>(at[0]);
    const auto next = static_cast<unsigned char>(at[1]);
    // Below C2 is a stray or overlong byte.
    if (lead < 0xC2U || lead >= 0xE0U || !is_continuation(next)) {
        return 0;
    }
    return (char32_t{lead} & 0x1FU) << 6U | (char32_t{next} & 0x3FU);
}

// Whether two bytes, the first in the lowest bits, have the form of a two-byte sequence: a lead C0
// to DF and a continuation. C0 and C1 make overlong forms.
[[nodiscard]] constexpr bool two_byte_form(std::uint32_t pair) noexcept {
    return (pair & 0xC0E0U) == 0x80C0U;
}

// The same for both pairs of four bytes.
[[nodiscard]] constexpr bool two_byte_forms(std::uint32_t quad) noexcept {
    return (quad & 0xC0E0C0E0U) == 0x80C080C0U;
}

// The code point that a pair of that form spells (in the lowest two bytes of `pair`), below U+0080
// for an overlong one. The lead's bits stand six places up and the continuation's below them; the
// bits that mark the forms, C0 and 80 shifted likewise, are taken off at once.
[[nodiscard]] constexpr char32_t two_byte_code(std::uint32_t pair) noexcept {
    return ((pair & 0xFFU) << 6U) + (pair >> 8U & 0xFFU) - 0x3080U;
}

// The character of a well-formed two-byte sequence at [at, end), or 0 if none starts there. Most
// alphabetic text outside ASCII is two bytes a character, so the hot loops test for it first.
[[nodiscard]] constexpr char32_t two_byte_character(const char* at, const char* end) noexcept {
    return end - at < 2 ? 0 : two_byte_character_at(at);
}

// The character of a well-formed three-byte sequence at `at`, whose three bytes may be read, or 0
// if none starts there: CJK, kana, Hangul, most scripts of India, and punctuation.
[[nodiscard]] constexpr char32_t three_byte_character_at(const char* at) noexcept {
    const auto byte = [at](std::size_t i) { return static_cast<unsigned char>(at[i]); };
    if ((byte(0) & 0xF0U) != 0xE0U || !is_continuation(byte(1)) || !is_continuation(byte(2))) {
        return 0;
    }
    const char32_t c = (char32_t{byte(0)} & 0x0FU) << 12U | (char32_t{byte(1)} & 0x3FU) << 6U |
                       (char32_t{byte(2)} & 0x3FU);
    // Below U+0800 the form is overlong (E0 before A0); U+D800 to U+DFFF are surrogates.
    return c >= 0x800U && (c < 0xD800U || c > 0xDFFFU) ? c : 0;
}

// The same within [at, end).
[[nodiscard]] constexpr char32_t three_byte_character(const char* at, const char* end) noexcept {
    return end - at < 3 ? 0 : three_byte_character_at(at);
}

// Whether the first three bytes of a word of four, the first byte lowest, are a lead of three and
// two continuation bytes: a three-byte character, or an overlong form or a surrogate.
[[nodiscard]] constexpr bool three_byte_sequence(std::uint32_t word) noexcept {
    return (word & 0xC0C0F0U) == 0x8080E0U;
}

// The code point of that sequence shifted right by four, from its bits alone: the lead's low four,
// the second byte's low six, and the top two of the third's six.
[[nodiscard]] constexpr std::uint32_t three_byte_block(std::uint32_t word) noexcept {
    return (word & 0x0FU) << 8U | (word >> 6U & 0xFCU) | (word >> 20U & 0x03U);
}

// The character of a well-formed four-byte sequence at [at, end), or 0 if none starts there:
// emoji and the historic scripts. F5 to FF never start one.
[[nodiscard]] constexpr char32_t four_byte_character(const char* at, const char* end) noexcept {
    const auto byte = [at](std::size_t i) { return static_cast<unsigned char>(at[i]); };
    if (end - at < 4 || byte(0) < 0xF0U || byte(0) > 0xF4U) {
        return 0;
    }
    // F0 would be overlong below 90; F4 would pass U+10FFFF from 90 up.
    const unsigned char low = byte(0) == 0xF0U ? 0x90U : 0x80U;
    const unsigned char high = byte(0) == 0xF4U ? 0x8FU : 0xBFU;
    if (byte(1) < low || byte(1) > high || !is_continuation(byte(2)) || !is_continuation(byte(3))) {
        return 0;
    }
    return (char32_t{byte(0)} & 0x07U) << 18U | (char32_t{byte(1)} & 0x3FU) << 12U |
           (char32_t{byte(2)} & 0x3FU) << 6U | (char32_t{byte(3)} & 0x3FU);
}

// Reads one character from [at, end); at < end.
[[nodiscard]] constexpr decoded decode(const char* at, const char* end) noexcept {
    constexpr decoded malformed{replacement_character, 1, false};
    const auto lead = static_cast<unsigned char>(*at);
    if (lead < 0x80U) {
        return {lead, 1, true};
    }
    if (lead < 0xE0U) {
        const char32_t c = two_byte_character(at, end);
        return c != 0 ? decoded{c, 2, true} : malformed;
    }
    if (lead < 0xF0U) {
        const char32_t c = three_byte_character(at, end);
        return c != 0 ? decoded{c, 3, true} : malformed;
    }
    if (const char32_t c = four_byte_character(at, end); c != 0) {
        return {c, 4, true};
    }
    return malformed;
}

// How many bytes at the end of [begin, end) start a well-formed sequence that they do not finish,
// 0 to 3. Such bytes cannot be read until what follows them is known; any other end of a text is
// read the same whatever follows.
[[nodiscard]] constexpr std::size_t unfinished_tail(const char* begin, const char* end) noexcept {
    const auto available = static_cast<std::size_t>(end - begin);
    for (std::size_t back = 1; back <= 3 && back <= available; ++back) {
        const auto lead = static_cast<unsigned char>(end[-static_cast<std::ptrdiff_t>(back)]);
        if (is_continuation(lead)) {
            continue;
        }
        const std::size_t length = lead < 0xC2U   ? 1
                                   : lead < 0xE0U ? 2
                                   : lead < 0xF0U ? 3
                                   : lead < 0xF5U ? 4
                                                  : 1;
        if (back >= length) {
            return 0;
        }
        if (back >= 2) {
            // The second byte has a narrower range after E0, ED, F0 and F4.
            const auto second =
                static_cast<unsigned char>(end[1 - static_cast<std::ptrdiff_t>(back)]);
            const unsigned char low = lead == 0xE0U ? 0xA0U : lead == 0xF0U ? 0x90U : 0x80U;
            const unsigned char high = lead == 0xEDU ? 0x9FU : lead == 0xF4U ? 0x8FU : 0xBFU;
            if (second < low || second > high) {
                return 0;
            }
        }
        return back;
    }
    return 0;
}

// Anything that is no Unicode scalar value is written as U+FFFD.
[[nodiscard]] constexpr char32_t scalar_or_replacement(char32_t c) noexcept {
    return c > 0x10FFFFU || (c >= 0xD800U && c <= 0xDFFFU) ? replacement_character : c;
}

[[nodiscard]] constexpr std::size_t encoded_length(char32_t c) noexcept {
    c = scalar_or_replacement(c);
    return std::size_t{1} + (c >= 0x80U ? 1 : 0) + (c >= 0x800U ? 1 : 0) + (c >= 0x10000U ? 1 : 0);
}

// Writes the encoding of c at out, which has room for four bytes; returns the end of it.
constexpr char* encode(char32_t c, char* out) noexcept {
    c = scalar_or_replacement(c);
    const auto put = [&out](char32_t bits) { *out++ = static_cast<char>(bits); };
    if (c < 0x80U) {
        put(c);
    } else if (c < 0x800U) {
        put(0xC0U | c >> 6U);
        put(0x80U | (c & 0x3FU));
    } else if (c < 0x10000U) {
        put(0xE0U | c >> 12U);
        put(0x80U | (c >> 6U & 0x3FU));
        put(0x80U | (c & 0x3FU));
    } else {
        put(0xF0U | c >> 18U);
        put(0x80U | (c >> 12U & 0x3FU));
        put(0x80U | (c >> 6U & 0x3FU));
        put(0x80U | (c & 0x3FU));
    }
    return out;
}

}  // namespace text_case::utf8
