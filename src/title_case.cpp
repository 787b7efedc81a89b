#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "text_case.hpp"
#include "unicode.hpp"
#include "utf8.hpp"

namespace text_case {
namespace {

// Whether the character after `converted` starts a word. The test is on the character as
// converted; when the mapping left it alone, the entry already read answers for it.
bool starts_word_after(char32_t converted, char32_t read,
                       const unicode::case_entry& read_entry) noexcept {
    return (converted == read ? read_entry : unicode::case_of(converted)).separator;
}

// First pass: decode and map into a list of characters. Characters are appended a batch at a
// time, so that the state of the word and the batch stay in registers between appends.
std::vector<char32_t> title_case_characters(std::string_view s) {
    std::vector<char32_t> chars;
    std::array<char32_t, 64> batch{};
    bool upper = true;
    const char* at = s.data();
    const char* const end = at + s.size();
    while (at != end) {
        std::size_t count = 0;
        for (; count < batch.size() && at != end; ++count) {
            const auto byte = static_cast<unsigned char>(*at);
            if (byte < 0x80U) {
                const char32_t converted =
                    upper ? unicode::ascii_upper(byte) : unicode::ascii_lower(byte);
                upper = unicode::ascii_separator(converted);
                batch[count] = converted;
                ++at;
                continue;
            }
            const utf8::decoded read = utf8::decode(at, end);
            at += read.length;
            const unicode::case_entry& entry = unicode::case_of(read.character);
            const char32_t converted =
                read.character +
                static_cast<char32_t>(upper ? entry.upper_delta : entry.lower_delta);
            upper = starts_word_after(converted, read.character, entry);
            batch[count] = converted;
        }
        chars.insert(chars.end(), batch.begin(),
                     batch.begin() + static_cast<std::ptrdiff_t>(count));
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
        if (c < 0x80U) {
            *out++ = static_cast<char>(c);
        } else {
            out = utf8::encode(c, out);
        }
    }
    return text;
}

}  // namespace

std::string НачатьСПрописной(std::string_view s) { return encoded(title_case_characters(s)); }

}  // namespace text_case
