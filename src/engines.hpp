// The conversions' engines. Each takes a text whose last character is complete, appends its
// conversion to a sink, and carries in its arguments the state that the next text would need, so
// that the whole-text functions and the converters in pieces share them.
#pragma once

#include <array>
#include <string_view>

#include "sink.hpp"

namespace text_case::detail {

// `upper`: whether the next character starts a word.
void title_case_into(std::string_view text, bool& upper, sink& out);

// `changed`: whether a character has changed yet. Until one does, bytes pass as they are,
// malformed ones included; from it on every character is written anew, a malformed byte as U+FFFD.
void upper_case_into(std::string_view text, bool& changed, sink& out);
void lower_case_into(std::string_view text, bool& changed, sink& out);

// A whole text of at most `short_text` bytes in one step, through the portable code alone: its
// upper or lower case, which is either the text itself, where nothing changes, or lies in `room`.
using short_text_room = std::array<char, short_text * case_mapping_growth + store_overrun>;
std::string_view upper_case_short(std::string_view text, short_text_room& room) noexcept;
std::string_view lower_case_short(std::string_view text, short_text_room& room) noexcept;

// Whether title case leaves a text of one to `short_text` bytes as it is, whatever its words: it
// holds only ASCII that is no letter and well-formed three-byte characters that no mapping changes
// and whose bytes show it (CJK, kana, Hangul, dashes, quotation marks), as dates, numbers and
// names of East Asia do. A short text's title case asks this first, where the full conversion
// costs several times more.
bool title_case_leaves(std::string_view text) noexcept;

// Whether a text that starts with `first` may be such a text, asked before the call: most short
// texts start with a letter, and end there.
constexpr bool may_be_left_by_title_case(char first) noexcept {
    const auto byte = static_cast<unsigned char>(first);
    return byte < 0x80U ? (byte | 0x20U) - 'a' >= 26U : byte >= 0xE2U;
}

// The escaped characters, without the quotes around them.
void quote_into(std::string_view text, sink& out);

}  // namespace text_case::detail
