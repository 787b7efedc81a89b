#include <algorithm>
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

// The forms that escapes take: a backslash, a letter and as many lower-case hexadecimal digits.
struct escape_form {
    char kind;
    int digits;
    std::size_t fewest_bytes_read;  // of a character or byte written so

    [[nodiscard]] constexpr std::size_t length() const noexcept {
        return 2 + static_cast<std::size_t>(digits);
    }
};

constexpr escape_form byte_escape{'x', 2, 1};    // control characters, malformed bytes
constexpr escape_form short_escape{'u', 4, 1};   // U+007F is read from one byte
constexpr escape_form long_escape{'U', 8, 4};    // beyond U+FFFF
constexpr std::size_t letter_escape_length = 2;  // \n, \" and the like, for one byte read

static_assert(letter_escape_length <= quoting_growth);
static_assert(std::ranges::all_of(std::array{byte_escape, short_escape, long_escape},
                                  [](const escape_form& form) {
                                      return form.length() <=
                                             quoting_growth * form.fewest_bytes_read;
                                  }),
              "no escape writes more than the scratch room allows for the bytes it reads");

char* hex_escape(char* out, escape_form form, char32_t value) noexcept {
    constexpr std::string_view hex_digits = "0123456789abcdef";
    *out++ = '\\';
    *out++ = form.kind;
    for (int shift = (form.digits - 1) * 4; shift >= 0; shift -= 4) {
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
        return hex_escape(out, byte_escape, c);
    }
    return c < 0x10000U ? hex_escape(out, short_escape, c) : hex_escape(out, long_escape, c);
}

}  // namespace

void quote_into(std::string_view text, sink& out) {
    const char* const end = text.data() + text.size();
    convert_in_slices(
        text.data(), end, out, [end](const char*& at, const char* limit, char* written) {
            while (at < limit) {
                const utf8::decoded read = utf8::decode(at, end);
                written = read.well_formed
                              ? quoted_character(read.character, written)
                              : hex_escape(written, byte_escape, static_cast<unsigned char>(*at));
                at += read.length;
            }
            return written;
        });
}

}  // namespace text_case::detail
