// The conversions one character at a time, the plainest way: what every fast path, slice and
// piece must agree with.
#pragma once

#include <array>
#include <cstdio>
#include <string>
#include <string_view>

#include "unicode.hpp"
#include "utf8.hpp"

namespace reference {

enum class mode { title, upper, lower };

inline std::string converted(std::string_view text, mode how) {
    using namespace text_case;
    std::string out;
    bool upper = true;
    for (const char* at = text.data(); at != text.data() + text.size();) {
        const utf8::decoded read = utf8::decode(at, text.data() + text.size());
        const bool to_upper = how == mode::upper || (how == mode::title && upper);
        const char32_t c = to_upper ? unicode::simple_upper(read.character)
                                    : unicode::simple_lower(read.character);
        upper = unicode::is_word_separator(c);
        std::array<char, 4> bytes{};
        out.append(bytes.data(), utf8::encode(c, bytes.data()));
        at += read.length;
    }
    return out;
}

// The quoted form, one character at a time.
inline std::string quoted(std::string_view text) {
    using namespace text_case;
    constexpr std::string_view letters = "abtnvfr";
    std::string out = "\"";
    for (const char* at = text.data(); at != text.data() + text.size();) {
        const utf8::decoded read = utf8::decode(at, text.data() + text.size());
        const char32_t c = read.character;
        std::array<char, 16> bytes{};
        if (!read.well_formed) {
            std::snprintf(bytes.data(), bytes.size(), "\\x%02x", static_cast<unsigned char>(*at));
        } else if (c == '"' || c == '\\') {
            std::snprintf(bytes.data(), bytes.size(), "\\%c", static_cast<char>(c));
        } else if (unicode::is_printable(c)) {
            bytes[utf8::encode(c, bytes.data()) - bytes.data()] = '\0';
        } else if (c >= 0x07 && c <= 0x0D) {
            std::snprintf(bytes.data(), bytes.size(), "\\%c", letters[c - 0x07]);
        } else {
            const char* const form = c < 0x20 ? "\\x%02x" : c < 0x10000 ? "\\u%04x" : "\\U%08x";
            std::snprintf(bytes.data(), bytes.size(), form, static_cast<unsigned>(c));
        }
        out += bytes.data();
        at += read.length;
    }
    return out + '"';
}

}  // namespace reference
