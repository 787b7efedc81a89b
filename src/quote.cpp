#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "text_case.hpp"
#include "unicode.hpp"
#include "utf8.hpp"

namespace text_case {
namespace {

// Appends a backslash, `kind` and the value in `digits` lower-case hexadecimal digits.
void append_hex_escape(std::string& out, char kind, char32_t value, int digits) {
    constexpr std::string_view hex_digits = "0123456789abcdef";
    out += '\\';
    out += kind;
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) {
        out += hex_digits[value >> static_cast<unsigned>(shift) & 0xFU];
    }
}

// The escapes with a letter of their own, indexed by U+0007 to U+000D.
constexpr std::array<char, 7> control_letters = {'a', 'b', 't', 'n', 'v', 'f', 'r'};

void append_quoted_character(std::string& out, char32_t c) {
    if (c == '"' || c == '\\') {
        out += '\\';
        out += static_cast<char>(c);
    } else if (unicode::is_printable(c)) {
        std::array<char, 4> bytes{};
        out.append(bytes.data(), utf8::encode(c, bytes.data()));
    } else if (c >= 0x07U && c <= 0x0DU) {
        out += '\\';
        out += control_letters[c - 0x07U];
    } else if (c < 0x20U) {
        append_hex_escape(out, 'x', c, 2);
    } else if (c < 0x10000U) {
        append_hex_escape(out, 'u', c, 4);
    } else {
        append_hex_escape(out, 'U', c, 8);
    }
}

}  // namespace

std::string quote(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    const char* at = text.data();
    const char* const end = at + text.size();
    while (at != end) {
        const utf8::decoded read = utf8::decode(at, end);
        if (read.well_formed) {
            append_quoted_character(out, read.character);
        } else {
            append_hex_escape(out, 'x', static_cast<unsigned char>(*at), 2);
        }
        at += read.length;
    }
    out += '"';
    return out;
}

}  // namespace text_case
