#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "engines.hpp"
#include "sink.hpp"
#include "unicode.hpp"
#include "utf8.hpp"

namespace text_case::detail {
namespace {

// Writes a backslash, `kind` and the value in `digits` lower-case hexadecimal digits.
char* hex_escape(char* out, char kind, char32_t value, int digits) noexcept {
    constexpr std::string_view hex_digits = "0123456789abcdef";
    *out++ = '\\';
    *out++ = kind;
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) {
        *out++ = hex_digits[value >> static_cast<unsigned>(shift) & 0xFU];
    }
    return out;
}

// The escapes with a letter of their own, indexed by U+0007 to U+000D.
constexpr std::array<char, 7> control_letters = {'a', 'b', 't', 'n', 'v', 'f', 'r'};

char* quoted_character(char32_t c, char* out) noexcept {
    if (c == '"' || c == '\\') {
        *out++ = '\\';
        *out++ = static_cast<char>(c);
        return out;
    }
    if (unicode::is_printable(c)) {
        return utf8::encode(c, out);
    }
    if (c >= 0x07U && c <= 0x0DU) {
        *out++ = '\\';
        *out++ = control_letters[c - 0x07U];
        return out;
    }
    if (c < 0x20U) {
        return hex_escape(out, 'x', c, 2);
    }
    return c < 0x10000U ? hex_escape(out, 'u', c, 4) : hex_escape(out, 'U', c, 8);
}

}  // namespace

void quote_into(std::string_view text, sink& out) {
    scratch room;
    const char* at = text.data();
    const char* const end = at + text.size();
    while (at != end) {
        const char* const limit = at + std::min<std::size_t>(slice_size, end - at);
        char* written = room.begin();
        while (at < limit) {
            const utf8::decoded read = utf8::decode(at, end);
            written = read.well_formed
                          ? quoted_character(read.character, written)
                          : hex_escape(written, 'x', static_cast<unsigned char>(*at), 2);
            at += read.length;
        }
        room.flush(written, out, at);
    }
}

}  // namespace text_case::detail
