// The conversions one character at a time, the plainest way: what every fast path, slice and
// piece must agree with.
#pragma once

#include <array>
#include <cstdio>
#include <ostream>
#include <string>
#include <string_view>

#include "text_case.hpp"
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

// Whole-text upper or lower case: the bytes before the first character that changes as they are,
// malformed ones included, and from it on every character written anew.
inline std::string whole_text_case(std::string_view text, mode how) {
    using namespace text_case;
    for (const char* at = text.data(); at != text.data() + text.size();) {
        const utf8::decoded read = utf8::decode(at, text.data() + text.size());
        const char32_t c = how == mode::upper ? unicode::simple_upper(read.character)
                                              : unicode::simple_lower(read.character);
        if (c != read.character) {
            const auto kept = static_cast<std::size_t>(at - text.data());
            return std::string(text.substr(0, kept)) + converted(text.substr(kept), how);
        }
        at += read.length;
    }
    return std::string(text);
}

// Title, upper and lower case of one text, to compare the library's with these in one go.
struct three_cases {
    std::string title;
    std::string upper;
    std::string lower;

    bool operator==(const three_cases&) const = default;
    friend void PrintTo(const three_cases& cases, std::ostream* out) {
        *out << "title \"" << cases.title << "\", upper \"" << cases.upper << "\", lower \""
             << cases.lower << '"';
    }
};

inline three_cases expected_cases(std::string_view text) {
    return {converted(text, mode::title), converted(text, mode::upper),
            converted(text, mode::lower)};
}

inline three_cases library_cases(std::string_view text) {
    return {text_case::НачатьСПрописной(text), text_case::to_upper(text),
            text_case::to_lower(text)};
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
