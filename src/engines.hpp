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

// A whole text of one to `short_text` bytes in one step, through the portable code alone and
// without a sink: its upper, lower or title case, which is either the text itself, where nothing
// changes, or lies in `room`.
using short_text_room = std::array<char, short_text * case_mapping_growth + store_overrun>;
static_assert(title_case_growth <= case_mapping_growth);
std::string_view upper_case_short(std::string_view text, short_text_room& room) noexcept;
std::string_view lower_case_short(std::string_view text, short_text_room& room) noexcept;
std::string_view title_case_short(std::string_view text, short_text_room& room) noexcept;

// The escaped characters, without the quotes around them.
void quote_into(std::string_view text, sink& out);

}  // namespace text_case::detail
