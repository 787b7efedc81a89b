// text_case: case conversion of UTF-8 text.
//
// Texts are UTF-8 bytes in std::string; functions read them through std::string_view and return
// new texts. Malformed bytes never make anything fail: where a conversion decodes, each byte that
// is not part of a well-formed sequence reads as U+FFFD, one byte at a time.
//
// Upper and lower case are the simple (one-to-one) case mappings of Unicode 8.0.0, carried in the
// library's own generated tables; nothing depends on the system's Unicode version.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

namespace text_case {

// ---- Conversions --------------------------------------------------------------------------------

// Title case: the first character and every character after a word separator (White_Space or
// Hyphen) take their upper-case mapping, all others their lower-case mapping. A word starts with
// the upper-case form, not the title-case form: "ǆemal" gives "Ǆemal". Malformed bytes come out
// as U+FFFD.
[[nodiscard]] std::string НачатьСПрописной(std::string_view s);

// Whole-text upper and lower case: every character mapped alike, with no notion of words. A text
// in which nothing changes comes back byte for byte, malformed bytes included; otherwise the bytes
// before the first changed character are kept and everything from it on is written anew, so
// later malformed bytes come out as U+FFFD.
[[nodiscard]] std::string to_upper(std::string_view text);
[[nodiscard]] std::string to_lower(std::string_view text);

// The text in double quotes, with escapes: \" and \\, \a \b \t \n \v \f \r, \xNN for other
// control characters and for each malformed byte, \uNNNN and \UNNNNNNNN for characters that are
// not printable. Printable characters (letters, marks, numbers, punctuation, symbols and the
// ASCII space) stand as they are.
[[nodiscard]] std::string quote(std::string_view text);

// ---- Records ------------------------------------------------------------------------------------
// Plain values: any texts, empty ones included, are valid. The case operations replace the texts
// in place; a text that the conversion leaves as it is stays untouched, without a copy.

// A numbered name.
struct Part {
    std::intptr_t Id = 0;  // identifies the record; no operation reads it
    std::string Name;

    void ПерваяПрописная();  // Name in title case
    void НижнийРегистр();    // Name in lower case
    void ВерхнийРегистр();   // Name in upper case
};

// A pair of texts. The case operations convert each text on its own: title case starts afresh
// on the second text.
struct ПараСтрок {
    std::string первая;
    std::string вторая;

    void Exchange();  // swaps the two texts
    // Both texts quoted and joined by a plus sign: "Go "+"Qt". Its default text form.
    [[nodiscard]] std::string String() const;
    void ВерхнийРегистр();
    void НижнийРегистр();
    void ПерваяПрописная();
};

// Streams a pair, or the pair a pointer refers to, as String().
std::ostream& operator<<(std::ostream& out, const ПараСтрок& pair);
std::ostream& operator<<(std::ostream& out, const ПараСтрок* pair);

}  // namespace text_case
