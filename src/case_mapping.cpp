#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "ascii_words.hpp"
#include "case_mapping.hpp"
#include "text_case.hpp"
#include "unicode.hpp"
#include "utf8.hpp"

namespace text_case {
namespace {

// The mappings of the two-byte characters, U+0080 to U+07FF, where most alphabetic text lives:
// one load instead of a walk through the case tables. A bit set says that the mapping changes
// the character, which is all that the scan for the next change needs to read.
struct two_byte_table {
    std::array<char16_t, 0x800> mapped{};
    std::array<std::uint64_t, 0x800 / 64> changing{};
};

template <char32_t (*map)(char32_t)>
constexpr two_byte_table two_byte_mappings() {
    two_byte_table table;
    for (char32_t c = 0x80; c < 0x800; ++c) {
        table.mapped[c] = static_cast<char16_t>(map(c));  // all stay below U+10000
        if (map(c) != c) {
            table.changing[c / 64] |= std::uint64_t{1} << (c % 64);
        }
    }
    return table;
}

struct upper_case {
    static constexpr unsigned char first_changing_ascii = 'a';
    static constexpr unsigned char last_changing_ascii = 'z';
    static constexpr two_byte_table two_byte = two_byte_mappings<unicode::simple_upper>();
    static constexpr char32_t map(char32_t c) noexcept { return unicode::simple_upper(c); }
};

struct lower_case {
    static constexpr unsigned char first_changing_ascii = 'A';
    static constexpr unsigned char last_changing_ascii = 'Z';
    static constexpr two_byte_table two_byte = two_byte_mappings<unicode::simple_lower>();
    static constexpr char32_t map(char32_t c) noexcept { return unicode::simple_lower(c); }
};

template <class Case>
std::uint64_t changing_ascii(std::uint64_t word) noexcept {
    return ascii_words::bytes_in_range(word, Case::first_changing_ascii, Case::last_changing_ascii);
}

// Whether a malformed byte ends a run of unchanged characters. Before the first change it does
// not: a malformed byte reads as U+FFFD, which maps to itself. Once the text is being written
// anew it does, for then it must come out as U+FFFD.
enum class malformed_bytes { kept, replaced };

// The end of the run, from `at`, of characters that the mapping leaves as they are.
template <class Case, malformed_bytes malformed>
const char* unchanged_run(const char* at, const char* const end) noexcept {
    while (at != end) {
        const auto lead = static_cast<unsigned char>(*at);
        if (lead < 0x80U) {
            if (static_cast<std::size_t>(end - at) >= ascii_words::width) {
                const std::uint64_t word = ascii_words::load(at);
                const std::size_t ascii = ascii_words::ascii_prefix(word);
                const std::uint64_t marks =
                    changing_ascii<Case>(word) & ascii_words::first_bytes(ascii);
                if (marks != 0) {
                    return at + ascii_words::first_marked(marks);
                }
                at += ascii;
                continue;
            }
            if (Case::map(lead) != lead) {
                return at;
            }
            ++at;
        } else if (const char32_t c = utf8::two_byte_character(at, end); c != 0) {
            if ((Case::two_byte.changing[c / 64] >> (c % 64) & 1U) != 0) {
                return at;
            }
            at += 2;
        } else {
            const utf8::decoded read = utf8::decode(at, end);
            if ((malformed == malformed_bytes::replaced && !read.well_formed) ||
                Case::map(read.character) != read.character) {
                return at;
            }
            at += read.length;
        }
    }
    return end;
}

// Builds a text whose final length is not known in advance. Room grows by doubling, so appending
// stays amortised constant; the length the text will most likely have is reserved up front.
class text_builder {
public:
    text_builder(std::string_view prefix, std::size_t expected_size)
        : text_(std::max(expected_size, prefix.size()) + slack, '\0'), used_(prefix.size()) {
        std::copy(prefix.begin(), prefix.end(), text_.begin());
    }

    template <class Bytes>
    void append(Bytes begin, Bytes end) {
        const auto size = static_cast<std::size_t>(end - begin);
        if (size != 0) {
            std::copy(begin, end, room(size));
            used_ += size;
        }
    }

    // The first `count` bytes of the word; all eight are stored, the rest overwritten later.
    void append(std::uint64_t word, std::size_t count) {
        ascii_words::store(word, room(ascii_words::width));
        used_ += count;
    }

    void append(char32_t c) {
        char* const at = room(4);
        used_ = static_cast<std::size_t>(utf8::encode(c, at) - text_.data());
    }

    std::string finish() && {
        text_.resize(used_);
        return std::move(text_);
    }

private:
    // At least `size` writable bytes after the used ones.
    char* room(std::size_t size) {
        if (text_.size() - used_ < size) {
            text_.resize(std::max(text_.size() * 2, used_ + size));
        }
        return text_.data() + used_;
    }

    static constexpr std::size_t slack = 16;
    std::string text_;
    std::size_t used_;
};

// A malformed byte comes out as U+FFFD, which both mappings leave as it is.
constexpr std::array<char, 3> replacement_bytes{'\xEF', '\xBF', '\xBD'};
static_assert(upper_case::map(utf8::replacement_character) == utf8::replacement_character &&
              lower_case::map(utf8::replacement_character) == utf8::replacement_character);

// Writes the mapping of what starts at `at`: up to eight ASCII bytes at once, otherwise one
// character, a malformed byte as U+FFFD. Returns where the next character starts.
template <class Case>
const char* write_mapped(const char* at, const char* end, text_builder& out) {
    const auto lead = static_cast<unsigned char>(*at);
    if (lead < 0x80U && static_cast<std::size_t>(end - at) >= ascii_words::width) {
        const std::uint64_t word = ascii_words::load(at);
        const std::size_t ascii = ascii_words::ascii_prefix(word);
        out.append(ascii_words::flip_case(
                       word, changing_ascii<Case>(word) & ascii_words::first_bytes(ascii)),
                   ascii);
        return at + ascii;
    }
    if (const char32_t c = utf8::two_byte_character(at, end); c != 0) {
        out.append(char32_t{Case::two_byte.mapped[c]});
        return at + 2;
    }
    const utf8::decoded read = utf8::decode(at, end);
    if (!read.well_formed) {
        out.append(replacement_bytes.begin(), replacement_bytes.end());
        return at + 1;
    }
    out.append(Case::map(read.character));
    return at + read.length;
}

// The mapped text: the bytes before `first_change` as they are, everything from it on mapped.
// Runs that the mapping leaves alone are copied whole.
template <class Case>
std::string rewrite_from(std::string_view text, const char* first_change) {
    const char* at = first_change;
    const char* const end = text.data() + text.size();
    text_builder out(text.substr(0, static_cast<std::size_t>(at - text.data())), text.size());
    while (at != end) {
        at = write_mapped<Case>(at, end, out);
        const char* const run_end = unchanged_run<Case, malformed_bytes::replaced>(at, end);
        out.append(at, run_end);
        at = run_end;
    }
    return std::move(out).finish();
}

template <class Case>
const char* first_change(std::string_view text) noexcept {
    return unchanged_run<Case, malformed_bytes::kept>(text.data(), text.data() + text.size());
}

template <class Case>
std::string converted(std::string_view text) {
    const char* const change = first_change<Case>(text);
    return change == text.data() + text.size() ? std::string(text)
                                               : rewrite_from<Case>(text, change);
}

template <class Case>
void convert_in_place(std::string& text) {
    if (const char* const change = first_change<Case>(text); change != text.data() + text.size()) {
        text = rewrite_from<Case>(text, change);
    }
}

}  // namespace

std::string to_upper(std::string_view text) { return converted<upper_case>(text); }
std::string to_lower(std::string_view text) { return converted<lower_case>(text); }

void detail::make_upper(std::string& text) { convert_in_place<upper_case>(text); }
void detail::make_lower(std::string& text) { convert_in_place<lower_case>(text); }

}  // namespace text_case
