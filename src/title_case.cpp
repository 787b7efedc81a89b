#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "text_case.hpp"
#include "unicode.hpp"
#include "utf8.hpp"

namespace text_case {
namespace {

// Whether the character that follows `converted` starts a word. The test is on the character as
// converted, which matters only if a mapping ever led into or out of the separators.
bool starts_word_after(char32_t converted, const unicode::case_entry& read_entry,
                       char32_t read) noexcept {
    return (converted == read ? read_entry : unicode::case_of(converted)).separator;
}

// First pass: decode and map into a list of characters.
std::vector<char32_t> title_case_characters(std::string_view s) {
    std::vector<char32_t> chars;
    bool upper = true;
    const char* at = s.data();
    const char* const end = at + s.size();
    while (at != end) {
        const utf8::decoded read = utf8::decode(at, end);
        at += read.length;
        const char32_t c = read.character;
        if (c < 0x80U) {
            const char32_t converted = upper ? unicode::ascii_upper(c) : unicode::ascii_lower(c);
            chars.push_back(converted);
            upper = unicode::ascii_separator(converted);
            continue;
        }
        const unicode::case_entry& entry = unicode::case_of(c);
        const char32_t converted =
            c + static_cast<char32_t>(upper ? entry.upper_delta : entry.lower_delta);
        chars.push_back(converted);
        upper = starts_word_after(converted, entry, c);
    }
    return chars;
}

// Second pass: encode the whole list once, into a text of exactly the right length.
std::string encoded(const std::vector<char32_t>& chars) {
    std::size_t size = 0;
    for (const char32_t c : chars) {
        size += utf8::encoded_length(c);
    }
    std::string text(size, '\0');
    char* out = text.data();
    for (const char32_t c : chars) {
        out = utf8::encode(c, out);
    }
    return text;
}

}  // namespace

std::string НачатьСПрописной(std::string_view s) { return encoded(title_case_characters(s)); }

}  // namespace text_case
