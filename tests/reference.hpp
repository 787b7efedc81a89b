// The conversions one character at a time, the plainest way: what every fast path, slice and
// piece must agree with.
#pragma once

#include <array>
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

}  // namespace reference
