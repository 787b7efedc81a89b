#include <algorithm>
#include <cstddef>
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

struct upper_case {
    static constexpr unsigned char first_changing = 'a';
    static constexpr unsigned char last_changing = 'z';
    static constexpr char32_t map(char32_t c) noexcept { return unicode::simple_upper(c); }
};

struct lower_case {
    static constexpr unsigned char first_changing = 'A';
    static constexpr unsigned char last_changing = 'Z';
    static constexpr char32_t map(char32_t c) noexcept { return unicode::simple_lower(c); }
};

template <class Case>
std::uint64_t changing_ascii(std::uint64_t word) noexcept {
    return ascii_words::bytes_in_range(word, Case::first_changing, Case::last_changing);
}

// Offset of the first character that the mapping changes, or npos. A malformed byte reads as
// U+FFFD, which maps to itself, so it never counts as a change.
template <class Case>
std::size_t first_change(std::string_view text) noexcept {
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    const char* at = begin;
    while (at != end) {
        if (static_cast<std::size_t>(end - at) >= ascii_words::width) {
            const std::uint64_t word = ascii_words::load(at);
            if (ascii_words::all_ascii(word)) {
                if (const std::uint64_t marks = changing_ascii<Case>(word); marks != 0) {
                    return static_cast<std::size_t>(at - begin) + ascii_words::first_marked(marks);
                }
                at += ascii_words::width;
                continue;
            }
        }
        const utf8::decoded read = utf8::decode(at, end);
        if (Case::map(read.character) != read.character) {
            return static_cast<std::size_t>(at - begin);
        }
        at += read.length;
    }
    return std::string_view::npos;
}

// Builds a text whose final length is not known in advance. Room grows by doubling, so appending
// stays amortised constant; the length the text will most likely have is reserved up front.
class text_builder {
public:
    text_builder(std::string_view prefix, std::size_t expected_size)
        : text_(std::max(expected_size, prefix.size()) + slack, '\0'), used_(prefix.size()) {
        std::copy(prefix.begin(), prefix.end(), text_.begin());
    }

    // A pointer to at least `size` writable bytes; commit(end) then marks them used.
    char* room(std::size_t size) {
        if (text_.size() - used_ < size) {
            text_.resize(std::max(text_.size() * 2, used_ + size));
        }
        return text_.data() + used_;
    }
    void commit(const char* end) noexcept { used_ = static_cast<std::size_t>(end - text_.data()); }

    std::string finish() && {
        text_.resize(used_);
        return std::move(text_);
    }

private:
    static constexpr std::size_t slack = 16;
    std::string text_;
    std::size_t used_;
};

// The mapped text: `text` up to `from` as it is, everything after it decoded, mapped and encoded.
template <class Case>
std::string rewrite_from(std::string_view text, std::size_t from) {
    text_builder out(text.substr(0, from), text.size());
    const char* at = text.data() + from;
    const char* const end = text.data() + text.size();
    while (at != end) {
        if (static_cast<std::size_t>(end - at) >= ascii_words::width) {
            const std::uint64_t word = ascii_words::load(at);
            if (ascii_words::all_ascii(word)) {
                char* const to = out.room(ascii_words::width);
                ascii_words::store(ascii_words::flip_case(word, changing_ascii<Case>(word)), to);
                out.commit(to + ascii_words::width);
                at += ascii_words::width;
                continue;
            }
        }
        const utf8::decoded read = utf8::decode(at, end);
        out.commit(utf8::encode(Case::map(read.character), out.room(4)));
        at += read.length;
    }
    return std::move(out).finish();
}

template <class Case>
std::string converted(std::string_view text) {
    const std::size_t from = first_change<Case>(text);
    return from == std::string_view::npos ? std::string(text) : rewrite_from<Case>(text, from);
}

template <class Case>
void convert_in_place(std::string& text) {
    if (const std::size_t from = first_change<Case>(text); from != std::string_view::npos) {
        text = rewrite_from<Case>(text, from);
    }
}

}  // namespace

std::string to_upper(std::string_view text) { return converted<upper_case>(text); }
std::string to_lower(std::string_view text) { return converted<lower_case>(text); }

void detail::make_upper(std::string& text) { convert_in_place<upper_case>(text); }
void detail::make_lower(std::string& text) { convert_in_place<lower_case>(text); }

}  // namespace text_case
