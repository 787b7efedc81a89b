// What the fuzz targets share: a plain UTF-8 reader of their own, independent of the library's,
// and a check that stops the run on the first broken property.
#pragma once

#include <array>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "text_case.hpp"

namespace fuzz {

inline void require(bool holds, const char* property) {
    if (!holds) {
        std::fprintf(stderr, "property broken: %s\n", property);
        std::abort();
    }
}

// Converts on the portable code and then on every kernel set this processor runs, which must all
// agree; returns what they give.
template <class Convert>
auto on_every_kernel_set(Convert convert) {
    text_case::use_kernels("portable");
    auto expected = convert();
    for (const std::string_view set : text_case::kernel_sets().subspan(1)) {
        text_case::use_kernels(set);
        require(convert() == expected, "every kernel set agrees with the portable code");
    }
    return expected;
}

struct character {
    char32_t value;
    std::size_t bytes;
    bool malformed;  // a byte that starts no well-formed sequence; value is then U+FFFD
};

// Reads by the book: the lead byte gives the length, the continuation bytes the value, and the
// value must be the shortest form of a scalar value. Anything else is one malformed byte.
inline std::vector<character> characters_of(std::string_view text) {
    constexpr std::array<char32_t, 5> smallest_of_length{0, 0, 0x80, 0x800, 0x10000};
    std::vector<character> characters;
    for (std::size_t at = 0; at < text.size();) {
        const auto lead = static_cast<unsigned char>(text[at]);
        const std::size_t length = lead < 0x80          ? 1
                                   : lead >> 5U == 0x6  ? 2
                                   : lead >> 4U == 0xE  ? 3
                                   : lead >> 3U == 0x1E ? 4
                                                        : 0;
        char32_t value = lead & (0xFFU >> (length + 1));
        bool well_formed = length != 0 && at + length <= text.size();
        for (std::size_t k = 1; well_formed && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[at + k]);
            well_formed = (next & 0xC0U) == 0x80U;
            value = value << 6U | (next & 0x3FU);
        }
        well_formed = well_formed && value >= smallest_of_length[length] && value <= 0x10FFFF &&
                      (value < 0xD800 || value > 0xDFFF);
        if (well_formed) {
            characters.push_back({length == 1 ? lead : value, length, false});
            at += length;
        } else {
            characters.push_back({0xFFFD, 1, true});
            ++at;
        }
    }
    return characters;
}

inline bool is_well_formed(std::string_view text) {
    for (const character& c : characters_of(text)) {
        if (c.malformed) {
            return false;
        }
    }
    return true;
}

inline void append_utf8(std::string& out, char32_t c) {
    const auto byte = [&out](char32_t bits) { out += static_cast<char>(bits); };
    if (c < 0x80) {
        byte(c);
    } else if (c < 0x800) {
        byte(0xC0 | c >> 6U);
        byte(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        byte(0xE0 | c >> 12U);
        byte(0x80 | (c >> 6U & 0x3F));
        byte(0x80 | (c & 0x3F));
    } else {
        byte(0xF0 | c >> 18U);
        byte(0x80 | (c >> 12U & 0x3F));
        byte(0x80 | (c >> 6U & 0x3F));
        byte(0x80 | (c & 0x3F));
    }
}

}  // namespace fuzz
