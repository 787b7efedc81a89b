#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

#include "ascii_words.hpp"
#include "back_off.hpp"
#include "case_mapping.hpp"
#include "case_rules.hpp"
#include "encoded_mappings.hpp"
#include "engines.hpp"
#include "simd/kernels.hpp"
#include "sink.hpp"
#include "utf8.hpp"

namespace text_case::detail {
namespace {

// The vector kernel for the mapping, if the build and the processor have one, asked by the shared
// back-off policy, and never where less than a block of the text is left: a short text, and the
// end of a long one, go through the portable code alone.
template <class Case>
class vector_path {
public:
    vector_path(const char* text_begin, const char* text_end) noexcept : end_(text_end) {
        if (text_end - text_begin < static_cast<std::ptrdiff_t>(simd::smallest_block)) {
            return;  // no kernel would be asked
        }
        if (const simd::kernels* const chosen = simd::chosen(); chosen != nullptr) {
            kernel_ = std::is_same_v<Case, upper_case> ? &chosen->upper : &chosen->lower;
            block_ = chosen->block;
        }
    }

    const char* skip_unchanged(const char* at, const char* limit, const char* end) noexcept {
        if (!may_ask(at)) {
            return at;
        }
        return after(kernel_->skip_unchanged(at, limit, end));
    }

    const char* map(const char* at, const char* limit, const char* end, char*& out) noexcept {
        if (!may_ask(at)) {
            return at;
        }
        return after(kernel_->map(at, limit, end, out));
    }

    // Where the kernel may next be asked, if it rests at `at`; otherwise `at` itself.
    [[nodiscard]] const char* rests_until(const char* at, const char* limit) const noexcept {
        return kernel_ == nullptr || !block_left(at) ? limit : back_off_.resting_until(at, limit);
    }

private:
    const char* after(simd::stop stopped) noexcept {
        if (stopped.blocked) {
            back_off_.blocked(stopped.at);
        } else {
            back_off_.served();
        }
        return stopped.at;
    }

    [[nodiscard]] bool may_ask(const char* at) const noexcept {
        return kernel_ != nullptr && block_left(at) && back_off_.may_ask(at);
    }
    [[nodiscard]] bool block_left(const char* at) const noexcept {
        return end_ - at >= static_cast<std::ptrdiff_t>(block_);
    }

    const simd::case_kernel* kernel_ = nullptr;
    const char* end_;
    unsigned block_ = 0;
    back_off back_off_;
};

// The portable code alone, for a text too short to pay for a kernel's call: not even the checks
// that would find no kernel to ask.
struct portable_only {
    static const char* skip_unchanged(const char* at, const char* /*limit*/,
                                      const char* /*end*/) noexcept {
        return at;
    }
};

template <class Case>
std::uint64_t changing_ascii(std::uint64_t word) noexcept {
    return ascii_words::bytes_in_range(word, Case::first_changing_ascii, Case::last_changing_ascii);
}

// Whether a three-byte character that the mapping leaves alone starts at `at`, of which four
// bytes may be read: CJK, kana, Hangul, Indic scripts, Georgian and most punctuation are.
template <class Case>
[[gnu::always_inline]] inline bool unchanged_three_byte_at(const char* at) noexcept {
    return encoded_three_byte<Case>.leaves(ascii_words::load<std::uint32_t>(at));
}

// The bytes at `at` as a three-byte sequence's word, the last character of [at, end) included;
// 0, which is no sequence, where fewer than three bytes are left.
inline std::uint32_t three_byte_word_within(const char* at, const char* end) noexcept {
    const std::ptrdiff_t left = end - at;
    if (left >= 4) {
        return ascii_words::load<std::uint32_t>(at);
    }
    const auto byte = [at](unsigned i) { return std::uint32_t{static_cast<unsigned char>(at[i])}; };
    return left == 3 ? byte(0) | byte(1) << 8U | byte(2) << 16U : 0;
}

// Whether `word` starts with a well-formed three-byte character: where the mapping does not leave
// it alone, one that it changes. Its row's kind tells the overlong forms and surrogates.
template <class Case>
bool well_formed_three_byte(std::uint32_t word) noexcept {
    return utf8::three_byte_sequence(word) &&
           encoded_three_byte<Case>.kind_of(word) != three_byte_mappings::malformed;
}

// Whether none of the `count` bytes at `at` needs a look.
template <class Case, std::size_t count = ascii_words::width>
[[nodiscard]] bool nothing_to_look_at(const char* at) noexcept {
    unsigned looked_at = 0;
    for (std::size_t i = 0; i < count; ++i) {
        looked_at |= Case::looked_at[static_cast<unsigned char>(at[i])];
    }
    return looked_at == 0;
}

// Past the continuation bytes at `at`, up to `end`: to the start of the next character.
const char* past_continuations(const char* at, const char* const end) noexcept {
    while (at < end && utf8::is_continuation(static_cast<unsigned char>(*at))) {
        ++at;
    }
    return at;
}

// Past eight bytes at a time that hold nothing to look at (CJK and kana, say), from the start of a
// character, and then past the continuation bytes of the last one: up to `limit`, or a few bytes
// past it where a character straddles it. Only where malformed bytes are kept may such a stretch
// be passed unread.
template <class Case>
const char* caseless_stretch(const char* at, const char* const limit,
                             const char* const end) noexcept {
    constexpr std::ptrdiff_t width = ascii_words::width;
    while (limit - at >= width && end - at >= width && nothing_to_look_at<Case>(at)) {
        at += width;
    }
    return past_continuations(at, end);
}

// Whether the lowest byte of `word` is ASCII and the next is not: a lone ASCII byte between other
// characters (the space between two words of Cyrillic or Georgian, say, or a hyphen), which the
// runs of two- and three-byte characters, mapped or passed over, take on their way rather than end
// at.
constexpr bool lone_ascii(std::uint32_t word) noexcept { return (word & 0x8080U) == 0x8000U; }

// Past the run of two-byte characters from `at`, the first of which the mapping leaves alone, and
// of the lone ASCII bytes between them that it leaves alone too (the space or hyphen between two
// words): up to `pairs_end`, before which two bytes may be read.
template <class Case>
const char* unchanged_pairs_run(const char* at, const char* const pairs_end) noexcept {
    for (;;) {
        at += 2;
        if (at >= pairs_end) {
            return at;
        }
        if (Case::unchanged_pairs.at(at)) {
            continue;
        }
        const std::uint32_t pair = ascii_words::load<std::uint16_t>(at);
        if (!lone_ascii(pair) ||
            static_cast<unsigned char>(encoded_ascii<Case>[pair & 0x7FU]) != (pair & 0x7FU)) {
            return at;
        }
        ++at;
        if (at >= pairs_end || !Case::unchanged_pairs.at(at)) {
            return at;
        }
    }
}

// Whether a malformed byte ends a run of unchanged characters. Before the first change it does
// not: a malformed byte reads as U+FFFD, which maps to itself. Once the text is being written
// anew it does, for then it must come out as U+FFFD.
enum class malformed_bytes { kept, replaced };

// The end of the run, from `at`, of characters that the mapping leaves as they are. The run is
// looked for up to `limit`; the character that straddles it is read whole, up to `end`.
template <class Case, malformed_bytes malformed, class Vectors>
const char* unchanged_run(const char* at, const char* const limit, const char* const end,
                          Vectors& vectors) noexcept {
    while (at < limit) {
        at = vectors.skip_unchanged(at, limit, end);
        if (at >= limit) {
            break;
        }
        const auto lead = static_cast<unsigned char>(*at);
        if (lead < 0x80U) {
            // A word at a time, unless the ASCII is a lone byte between other characters (the
            // space between two Cyrillic words, say).
            if (static_cast<std::size_t>(end - at) < ascii_words::width ||
                static_cast<unsigned char>(at[1]) >= 0x80U) {
                if (Case::map(lead) != lead) {
                    return at;
                }
                ++at;
                continue;
            }
            // A run of ASCII, a word at a time.
            std::size_t ascii = 0;
            do {
                const std::uint64_t word = ascii_words::load(at);
                ascii = ascii_words::ascii_prefix(word);
                const std::uint64_t marks =
                    changing_ascii<Case>(word) & ascii_words::first_bytes(ascii);
                if (marks != 0) {
                    return at + ascii_words::first_marked(marks);
                }
                at += ascii;
            } while (ascii == ascii_words::width && at < limit &&
                     static_cast<std::size_t>(end - at) >= ascii_words::width &&
                     static_cast<unsigned char>(*at) < 0x80U);
        } else if (lead < 0xE0U && end - at >= 2 && Case::unchanged_pairs.at(at)) {
            at = unchanged_pairs_run<Case>(at, std::min(limit, end - 1));
        } else if (const std::uint32_t word = lead >= 0xE0U ? three_byte_word_within(at, end) : 0;
                   encoded_three_byte<Case>.leaves(word)) {
            // A run of three-byte characters that the mapping leaves alone. Before `quads_end`
            // four bytes may be read.
            const char* const quads_end = std::min(limit, end - 3);
            if constexpr (malformed == malformed_bytes::kept) {
                if (const char* const passed = caseless_stretch<Case>(at, limit, end);
                    passed != at) {
                    at = passed;
                    continue;
                }
            }
            do {
                at += 3;
            } while (at < quads_end && unchanged_three_byte_at<Case>(at));
        } else if ((lead < 0xE0U && utf8::two_byte_character(at, end) != 0) ||
                   well_formed_three_byte<Case>(word)) {
            return at;  // a two- or three-byte character that the mapping changes
        } else if (utf8::never_starts_a_character(lead)) {
            if (malformed == malformed_bytes::replaced) {
                return at;
            }
            ++at;
        } else {
            const utf8::decoded read = utf8::decode(at, end);
            if ((malformed == malformed_bytes::replaced && !read.well_formed) ||
                (Case::changing.may_change(read.character) &&
                 Case::map(read.character) != read.character)) {
                return at;
            }
            at += read.length;
        }
    }
    return at;
}

// Maps the run of three-byte characters at `at` (Georgian, Greek with accents, CJK), with any lone
// ASCII byte between them, and returns where it ends: `at` itself where no well-formed one starts
// there. Before `quads_end` four bytes may be read; each character is stored as four, the fourth
// written over next.
template <class Case>
const char* map_three_byte_run(const char* at, const char* const quads_end,
                               char*& written) noexcept {
    const three_byte_table<Case>& table = encoded_three_byte<Case>;
    while (at < quads_end) {
        const auto word = ascii_words::load<std::uint32_t>(at);
        if (!utf8::three_byte_sequence(word)) {
            if (!lone_ascii(word)) {
                break;
            }
            *written++ = encoded_ascii<Case>[word & 0x7FU];
            ++at;
            continue;
        }
        // CJK, kana and Hangul, most three-byte text, by their lead before their row is read.
        const std::uint8_t kind =
            caseless_sequence_lead(word) ? three_byte_mappings::copied : table.kind_of(word);
        if (kind == three_byte_mappings::copied) {
            std::memcpy(written, at, sizeof word);
            written += 3;
        } else if (kind == three_byte_mappings::malformed) {
            break;
        } else {
            const encoded_character& mapped = table.mapping(kind, word);
            std::memcpy(written, mapped.data(), mapped.size());
            written += mapped[3];
        }
        at += 3;
    }
    return at;
}

// Maps the run of two-byte characters at `at` (a word of Cyrillic or Greek, say), and returns
// where it ends: `at` itself where no well-formed one starts there. Two at a time while each maps
// to two bytes, as nearly all do, and a lone ASCII byte between them too, before `quads_end`,
// where four bytes may be read; then one at a time, before `pairs_end`. The loops test only the
// pairs' form: the overlong leads C0 and C1, which it lets in, find no mapping in the table and
// end the run.
template <class Case>
const char* map_two_byte_run(const char* at, const char* const stop, const char* const end,
                             char*& written) noexcept {
    const char* const quads_end = std::min(stop, end - 3);
    while (at < quads_end) {
        const auto quad = ascii_words::load<std::uint32_t>(at);
        if (utf8::two_byte_forms(quad)) {
            const encoded_character& one = encoded_two_byte<Case>[utf8::two_byte_code(quad)];
            const encoded_character& two = encoded_two_byte<Case>[utf8::two_byte_code(quad >> 16U)];
            if ((one[3] | two[3]) == 2) {
                std::memcpy(written, one.data(), one.size());
                std::memcpy(written + 2, two.data(), two.size());
                written += 4;
                at += 4;
                continue;
            }
        }
        if (utf8::two_byte_form(quad)) {
            const encoded_character& mapped = encoded_two_byte<Case>[utf8::two_byte_code(quad)];
            if (mapped[3] == overlong_pair) {
                return at;
            }
            std::memcpy(written, mapped.data(), mapped.size());
            written += mapped[3];
            at += 2;
        } else if (lone_ascii(quad)) {
            *written++ = encoded_ascii<Case>[quad & 0x7FU];
            ++at;
        } else {
            return at;  // the end of the run: the pairs' loop would only test its form again
        }
    }
    const char* const pairs_end = std::min(stop, end - 1);
    std::uint32_t pair = 0;
    while (at < pairs_end && utf8::two_byte_form(pair = ascii_words::load<std::uint16_t>(at))) {
        // Where the output moves on by two, and not by the length read from the table, the next
        // character's store need not wait for that read.
        const encoded_character& mapped = encoded_two_byte<Case>[utf8::two_byte_code(pair)];
        std::memcpy(written, mapped.data(), mapped.size());
        if (mapped[3] == 2) [[likely]] {
            written += 2;
        } else if (mapped[3] == overlong_pair) {
            break;
        } else {
            written += mapped[3];
        }
        at += 2;
    }
    return at;
}

// Maps every character of [at, stop) one at a time, each written as it is read: where the kernel
// rests, runs between changes are short (many scripts mixed, malformed bytes), and finding a run
// before copying it would read each byte twice. Returns where it stopped, at or just past `stop`.
// Writes up to eight bytes past what it converts. The text may be read from `first` on.
template <class Case>
const char* map_each(const char* const first, const char* at, const char* const stop,
                     const char* const end, char*& out) noexcept {
    char* written = out;
    const auto put = [&written](const encoded_character& bytes) {
        std::memcpy(written, bytes.data(), bytes.size());
        written += bytes[3];
    };
    // A character of three or four bytes: as it is where the mapping leaves it alone.
    const auto put_mapped = [&written](const char* from, char32_t c, std::size_t length) {
        const char32_t mapped = Case::changing.may_change(c) ? Case::map(c) : c;
        if (mapped == c) {
            std::memcpy(written, from, length);
            written += length;
        } else {
            written = utf8::encode(mapped, written);
        }
    };
    // A malformed byte comes out as U+FFFD, which both mappings leave as it is; so does each
    // continuation byte straight after it (those of a sequence cut short, say), none of which can
    // start a character.
    const auto replace_malformed = [&at, stop, &put] {
        constexpr encoded_character replacement{'\xEF', '\xBF', '\xBD', 3};
        static_assert(Case::map(utf8::replacement_character) == utf8::replacement_character);
        do {
            put(replacement);
            ++at;
        } while (at < stop && utf8::is_continuation(static_cast<unsigned char>(*at)));
    };
    // Before `words_end` a whole word of ASCII may be read; from it on, where the text is a
    // word long, the word that ends the text.
    constexpr auto width = static_cast<std::ptrdiff_t>(ascii_words::width);
    const char* const words_end = end - at >= width ? end - (width - 1) : at;
    const bool last_word_readable = end - first >= width;
    while (at < stop) {
        const auto lead = static_cast<unsigned char>(*at);
        if (lead < 0x80U) {
            // A lone byte between other characters (the space between two Cyrillic words, say)
            // goes alone.
            const bool ascii_run = end - at >= 2 && static_cast<unsigned char>(at[1]) < 0x80U;
            if (ascii_run && at < words_end) {
                // All eight bytes are stored, those past the ASCII prefix flipped or not as it
                // happens: what follows is written over them.
                std::size_t ascii = 0;
                do {
                    const std::uint64_t word = ascii_words::load(at);
                    ascii = ascii_words::ascii_prefix(word);
                    ascii_words::store(ascii_words::flip_case(word, changing_ascii<Case>(word)),
                                       written);
                    written += ascii;
                    at += ascii;
                } while (ascii == ascii_words::width && at < words_end && at < stop);
            } else if (ascii_run && last_word_readable) {
                // The end of a name or a field ("Go Qt"), in one step too.
                const auto left = static_cast<std::size_t>(end - at);
                const std::uint64_t word = ascii_words::load_last(end, left);
                const std::size_t ascii = std::min(ascii_words::ascii_prefix(word), left);
                ascii_words::store(ascii_words::flip_case(word, changing_ascii<Case>(word)),
                                   written);
                written += ascii;
                at += ascii;
            } else {
                *written++ = static_cast<char>(Case::map(lead));
                ++at;
            }
        } else if (lead < 0xE0U) {
            // A two-byte character, or a malformed byte: a continuation, an overlong lead, or a
            // lead with nothing to continue it.
            if (const char* const next = map_two_byte_run<Case>(at, stop, end, written);
                next != at) {
                at = next;
            } else {
                replace_malformed();
            }
        } else if (lead < 0xF0U) {
            // A run of three-byte characters, through the table of their rows; the text's last
            // character, whose fourth byte may not be read, alone.
            if (const char* const next =
                    map_three_byte_run<Case>(at, std::min(stop, end - 3), written);
                next != at) {
                at = next;
                continue;
            }
            // One that may change, or a malformed byte: a lead whose continuations are missing,
            // or an overlong form or surrogate, of which each byte is read alone.
            if (const char32_t c = utf8::three_byte_character(at, end); c != 0) {
                put_mapped(at, c, 3);
                at += 3;
            } else {
                replace_malformed();
            }
        } else if (const char32_t c = utf8::four_byte_character(at, end); c != 0) {
            // Emoji and historic scripts.
            put_mapped(at, c, 4);
            at += 4;
        } else {
            replace_malformed();
        }
    }
    out = written;
    return at;
}

// Writes the mapping of what starts at `at`: as far as the kernel takes it, or else one character
// (up to eight ASCII bytes). Returns where the next character starts.
template <class Case>
const char* write_mapped(const char* first, const char* at, const char* limit, const char* end,
                         char*& out, vector_path<Case>& vectors) noexcept {
    if (const char* const next = vectors.map(at, limit, end, out); next != at) {
        return next;
    }
    return map_each<Case>(first, at, at + 1, end, out);
}

// Every character mapped, a slice at a time. Where a kernel serves the text, it maps what changes
// and finds the runs that the mapping leaves alone, which are copied whole; where it rests, or
// there is none, each character is mapped as it is read.
template <class Case>
void rewrite(const char* const first, const char* const end, sink& out) {
    vector_path<Case> vectors(first, end);
    convert_in_slices(
        first, end, out, [first, end, &vectors](const char*& at, const char* limit, char* written) {
            while (at < limit) {
                if (const char* const rest = vectors.rests_until(at, limit); rest != at) {
                    at = map_each<Case>(first, at, rest, end, written);
                    continue;
                }
                at = write_mapped<Case>(first, at, limit, end, written, vectors);
                const char* const run_end =
                    unchanged_run<Case, malformed_bytes::replaced>(at, limit, end, vectors);
                written = copy_run(at, run_end, end, written);
                at = run_end;
            }
            return written;
        });
}

template <class Case>
const char* first_change(std::string_view text) noexcept {
    const char* const end = text.data() + text.size();
    vector_path<Case> vectors(text.data(), end);
    return unchanged_run<Case, malformed_bytes::kept>(text.data(), end, end, vectors);
}

// A short text, in which nothing before `from` changes: the bytes before its first change as they
// are, the rest mapped into `room`.
template <class Case>
[[gnu::flatten, gnu::noinline]] std::string_view map_short_from(std::string_view text,
                                                                const char* from,
                                                                short_text_room& room) noexcept {
    const char* const end = text.data() + text.size();
    portable_only none;
    const char* const change = unchanged_run<Case, malformed_bytes::kept>(from, end, end, none);
    if (change == end) {
        return text;
    }
    // Many a name starts with its change: a capital, in lower case.
    char* written =
        change == text.data() ? room.data() : copy_run(text.data(), change, end, room.data());
    map_each<Case>(text.data(), change, end, end, written);
    return {room.data(), static_cast<std::size_t>(written - room.data())};
}

// From a character of a text of `caseless_step` bytes or more: past its steps that hold nothing to
// look at, the last step read where the text ends, over the one before it; then past the
// continuation bytes of the last character. (Two words a step halve the loop's own cost on a name.)
inline constexpr std::size_t caseless_step = 2 * ascii_words::width;
static_assert(simd::smallest_block >= caseless_step, "short caseless texts are a block or more");

template <class Case>
const char* caseless_steps(const char* at, const char* const end) noexcept {
    for (;;) {
        const char* const step = std::min(at, end - caseless_step);
        if (!nothing_to_look_at<Case, caseless_step>(step)) {
            break;
        }
        at = step + caseless_step;
        if (at == end) {
            return end;
        }
    }
    // A byte that needs a look lies at or after `at`, and is no continuation byte.
    return past_continuations(at, end);
}

// Whether the twelve bytes at `at` are four three-byte characters of the caseless leads: the
// bytes' form tested at once, and the leads two to a table's read, where a test byte by byte reads
// the table for each of them.
inline bool four_caseless_characters(const char* at) noexcept {
    constexpr std::uint64_t first_eight_form = 0xC0F0'C0C0'F0C0'C0F0U;
    constexpr std::uint64_t first_eight = 0x80E0'8080'E080'80E0U;
    constexpr std::uint32_t last_four_form = 0xC0C0'F0C0U;
    constexpr std::uint32_t last_four = 0x8080'E080U;
    const auto low = ascii_words::load(at);
    const auto high = ascii_words::load<std::uint32_t>(at + 8);
    if ((low & first_eight_form) != first_eight || (high & last_four_form) != last_four) {
        return false;
    }
    // The low four bits of the leads at bytes 0 and 3, and of those at 6 and 9.
    const auto first_two = static_cast<std::size_t>((low & 0x0FU) | (low >> 20U & 0xF0U));
    const auto last_two = static_cast<std::size_t>((low >> 48U & 0x0FU) | (high >> 4U & 0xF0U));
    return caseless_lead_pairs[first_two] && caseless_lead_pairs[last_two];
}

// Whether a caseless three-byte character starts at `at`, after which three bytes and before
// which one may be read.
inline bool caseless_character(const char* at) noexcept {
    const std::uint32_t word = ascii_words::load<std::uint32_t>(at - 1) >> 8U;
    return (word & 0xC0'C0F0U) == 0x80'80E0U && caseless_sequence_lead(word);
}

// Past the caseless three-byte characters that a short text of sixteen bytes or more starts with,
// four at a time and then one at a time: up to its end if they are all it holds, or else to the
// start of a character before the first that is not one.
inline const char* caseless_characters(const char* const first, const char* const end) noexcept {
    constexpr std::ptrdiff_t group = 12;
    const char* at = first;
    const char* const last_group = end - group;
    while (at <= last_group && four_caseless_characters(at)) {
        at += group;
    }
    if (at == first) {
        return at;  // no byte before it to read
    }
    const char* const last_character = end - 3;
    while (at <= last_character && caseless_character(at)) {
        at += 3;
    }
    return at;
}

// A short text that starts with CJK, kana or Hangul, from `from`, the first byte that could
// belong to a change: a text with none is answered before the character by character scan sets up.
template <class Case>
[[gnu::always_inline]] inline std::string_view map_short_looked_at(std::string_view text,
                                                                   const char* from,
                                                                   short_text_room& room) noexcept {
    if (from == text.data() + text.size()) {
        return text;
    }
    return map_short_from<Case>(text, from, room);
}

// Such a text where a set is chosen: it finds that byte a block at a time.
template <class Case>
[[gnu::noinline]] std::string_view map_short_caseless_by_blocks(std::string_view text,
                                                                const simd::kernels& set,
                                                                short_text_room& room) noexcept {
    const simd::case_kernel& kernel = std::is_same_v<Case, upper_case> ? set.upper : set.lower;
    return map_short_looked_at<Case>(
        text, kernel.first_to_look_at(text.data(), text.data() + text.size()), room);
}

// Or else the portable code: four such characters at a time, which a name of East Asia is all
// of, and from the first that is not, two words at a time, in a function of its own so that the
// first scan's frame stays small.
template <class Case>
[[gnu::noinline]] std::string_view map_short_caseless_after(std::string_view text, const char* from,
                                                            short_text_room& room) noexcept {
    return map_short_looked_at<Case>(text, caseless_steps<Case>(from, text.data() + text.size()),
                                     room);
}

template <class Case>
[[gnu::noinline]] std::string_view map_short_caseless(std::string_view text,
                                                      short_text_room& room) noexcept {
    const char* const end = text.data() + text.size();
    if (const char* const from = caseless_characters(text.data(), end); from != end) {
        return map_short_caseless_after<Case>(text, from, room);
    }
    return text;
}

template <class Case>
std::string_view map_short(std::string_view text, short_text_room& room) noexcept {
    // Before the test of the lead, one that text of most other scripts fails: a byte below E3.
    if (text.size() >= simd::smallest_block && static_cast<unsigned char>(text.front()) >= 0xE3U &&
        caseless_three_byte_lead(static_cast<unsigned char>(text.front()))) {
        if (const simd::kernels* const set = simd::chosen(); set != nullptr) {
            return map_short_caseless_by_blocks<Case>(text, *set, room);
        }
        return map_short_caseless<Case>(text, room);
    }
    return map_short_from<Case>(text, text.data(), room);
}

// The bytes before the first change as they are, every character from it on mapped.
template <class Case>
void write_from_change(std::string_view text, const char* change, sink& out) {
    const char* const end = text.data() + text.size();
    if (change == end) {
        out.append(text.data(), text.size(), end);
        return;
    }
    out.append(text.data(), static_cast<std::size_t>(change - text.data()), change);
    rewrite<Case>(change, end, out);
}

template <class Case>
void map_into(std::string_view text, bool& changed, sink& out) {
    if (!changed && text.size() <= short_text) {
        short_text_room room;
        const std::string_view mapped = map_short<Case>(text, room);
        changed = mapped.data() != text.data();
        out.append(mapped.data(), mapped.size(), text.data() + text.size());
        return;
    }
    if (changed) {
        rewrite<Case>(text.data(), text.data() + text.size(), out);
        return;
    }
    const char* const change = first_change<Case>(text);
    changed = change != text.data() + text.size();
    write_from_change<Case>(text, change, out);
}

template <class Case>
void convert_in_place(std::string& text) {
    if (text.size() <= short_text) {
        // A record's name or field, as most are: in one step, and into the text's own room.
        short_text_room room;
        if (const std::string_view mapped = map_short<Case>(text, room);
            mapped.data() != text.data()) {
            text.assign(mapped);
        }
        return;  // where nothing changes, no allocation and no copy
    }
    const char* const change = first_change<Case>(text);
    if (change == text.data() + text.size()) {
        return;  // nothing changes: no allocation, no copy
    }
    std::string result;
    sink out(result, std::string_view(text));
    write_from_change<Case>(text, change, out);
    trim_room(result);
    text = std::move(result);
}

}  // namespace

void upper_case_into(std::string_view text, bool& changed, sink& out) {
    map_into<upper_case>(text, changed, out);
}
void lower_case_into(std::string_view text, bool& changed, sink& out) {
    map_into<lower_case>(text, changed, out);
}

std::string_view upper_case_short(std::string_view text, short_text_room& room) noexcept {
    return map_short<upper_case>(text, room);
}
std::string_view lower_case_short(std::string_view text, short_text_room& room) noexcept {
    return map_short<lower_case>(text, room);
}

void make_upper(std::string& text) { convert_in_place<upper_case>(text); }
void make_lower(std::string& text) { convert_in_place<lower_case>(text); }

}  // namespace text_case::detail
