// The quoted form of a pair of any texts: read back by an unquoting of its own, it gives the
// exact bytes; every escape is the one the rules ask for; no raw control character shows.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "checks.hpp"
#include "text_case.hpp"
#include "unicode.hpp"

namespace {

using fuzz::require;
using text_case::unicode::is_printable;

// Reads exactly `digits` digits and leaves `at` just past them: "1f" gives 1 * 16 + 15 = 31. The
// length check comes first so that no index runs past the text.
char32_t hex_value(std::string_view shown, std::size_t& at, std::size_t digits) {
    require(at + digits <= shown.size(), "an escape has all its digits");
    char32_t value = 0;
    for (std::size_t i = 0; i < digits; ++i, ++at) {
        const char digit = shown[at];
        const bool decimal = digit >= '0' && digit <= '9';
        require(decimal || (digit >= 'a' && digit <= 'f'),
                "escapes use lower-case hexadecimal digits");
        value = value * 16 + static_cast<char32_t>(decimal ? digit - '0' : digit - 'a' + 10);
    }
    return value;
}

// Expects `at` just past the backslash and moves it past the whole escape, appending the bytes the
// escape stands for.
void unescape(std::string_view shown, std::size_t& at, std::string& text) {
    require(at < shown.size(), "a backslash is followed by an escape");
    const char kind = shown[at++];
    constexpr std::string_view letters = "abtnvfr";
    if (kind == '"' || kind == '\\') {
        text += kind;
    } else if (const std::size_t letter = letters.find(kind); letter != std::string_view::npos) {
        // The letters stand in the order of their codes, 0x07 to 0x0D, so the index gives the
        // byte: n is at 3, and 0x07 + 3 is 0x0A, the line feed.
        text += static_cast<char>(0x07 + letter);
    } else if (kind == 'x') {
        const char32_t byte = hex_value(shown, at, 2);
        require((byte < 0x20 && (byte < 0x07 || byte > 0x0D)) || byte >= 0x80,
                "\\x stands for a control character without a letter, or a malformed byte");
        // Appended as a raw byte, not encoded as UTF-8, so a malformed byte reads back as itself.
        text += static_cast<char>(byte);
    } else if (kind == 'u' || kind == 'U') {
        const char32_t c = hex_value(shown, at, kind == 'u' ? 4 : 8);
        require(c >= 0x20 && !is_printable(c),
                "\\u and \\U stand for characters that are not printable");
        require((kind == 'u') == (c < 0x10000) && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF),
                "\\u takes characters below U+10000, \\U the rest");
        fuzz::append_utf8(text, c);
    } else {
        require(false, "only the known escapes occur");
    }
}

// Reads the quoted text that starts at `at` and moves `at` past its closing quote.
std::string unquote(std::string_view shown, std::size_t& at) {
    require(at < shown.size() && shown[at] == '"', "a quoted text opens with a double quote");
    ++at;
    std::string text;
    while (true) {
        require(at < shown.size(), "a quoted text closes with a double quote");
        const char next = shown[at];
        if (next == '"') {
            ++at;
            return text;
        }
        if (next == '\\') {
            unescape(shown, ++at, text);
            continue;
        }
        // A UTF-8 character has at most four bytes, so this window never cuts the one at its front
        // and spares decoding the rest of the text on each round.
        const fuzz::character c = fuzz::characters_of(shown.substr(at, 4)).front();
        require(!c.malformed && is_printable(c.value), "only printable characters stand unescaped");
        text.append(shown.substr(at, c.bytes));
        at += c.bytes;
    }
}

void require_shows(const text_case::ПараСтрок& pair, std::string_view first,
                   std::string_view second) {
    const std::string shown = fuzz::on_every_kernel_set([&pair] { return pair.String(); });
    require(fuzz::is_well_formed(shown), "the quoted form is well-formed UTF-8");
    // The bytes of multi-byte characters are all 0x80 or above, so testing single bytes finds the
    // ASCII controls without false alarms.
    for (const char byte : shown) {
        require(static_cast<unsigned char>(byte) >= 0x20 && byte != 0x7F,
                "no raw control character shows");
    }
    // One cursor runs through both texts, so a plus sign inside the quotes is read as content and
    // only the one after the closing quote is the joint.
    std::size_t at = 0;
    require(unquote(shown, at) == first, "the first text reads back exactly");
    require(at < shown.size() && shown[at] == '+', "a plus sign joins the two texts");
    ++at;
    require(unquote(shown, at) == second, "the second text reads back exactly");
    require(at == shown.size(), "nothing follows the second text");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    // The cut falls on a byte, so it may split a character and leave malformed bytes on both
    // sides; an input of one byte gives an empty first text.
    const std::string_view first = input.substr(0, size / 2);
    const std::string_view second = input.substr(size / 2);

    // The pair owns copies, so the two views still show the original halves after each exchange.
    text_case::ПараСтрок pair{std::string(first), std::string(second)};
    require_shows(pair, first, second);
    pair.Exchange();
    require_shows(pair, second, first);
    pair.Exchange();
    require(pair.первая == first && pair.вторая == second, "exchanging twice restores the pair");
    return 0;
}
