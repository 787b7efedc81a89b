// The conversions in place, for the library's own records.
#pragma once

#include <string>

namespace text_case::detail {

// Replace the text with its upper or lower case. A text that would not change is left alone:
// it is scanned once, and nothing is allocated or copied.
void make_upper(std::string& text);
void make_lower(std::string& text);

// Replace the text with its title case. A text already in title case is left alone: nothing is
// allocated or copied.
void make_title(std::string& text);

}  // namespace text_case::detail
