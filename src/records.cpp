/*
 * Changes the strings of the records in place through the library's own mappings, and writes a
 * pair out as its two quoted strings joined by a plus sign.
 */
#include <string>
#include <utility>

#include "case_mapping.hpp"
#include "text_case.hpp"

namespace text_case {

void Part::ПерваяПрописная() { detail::make_title(Name); }
void Part::НижнийРегистр() { detail::make_lower(Name); }
void Part::ВерхнийРегистр() { detail::make_upper(Name); }

void ПараСтрок::Exchange() { std::swap(первая, вторая); }

std::string ПараСтрок::String() const { return quote(первая) + '+' + quote(вторая); }

// The two strings are mapped one by one: an exception from the second call leaves the first
// already changed.
void ПараСтрок::ВерхнийРегистр() {
    detail::make_upper(первая);
    detail::make_upper(вторая);
}

void ПараСтрок::НижнийРегистр() {
    detail::make_lower(первая);
    detail::make_lower(вторая);
}

void ПараСтрок::ПерваяПрописная() {
    detail::make_title(первая);
    detail::make_title(вторая);
}

}  // namespace text_case
