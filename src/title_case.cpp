// Title case over bounded blocks, the word state carried from one block into the next, so that
// the working memory is the same for any text. Where vectors serve, in two passes: decode and map
// a block of the text into a list of characters and runs, which the vectors find a block at a
// time, then encode the list; the list holds one block at most and is reused. The portable code
// takes each block in one pass, every character written as it is read.
#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "ascii_words.hpp"
#include "back_off.hpp"
#include "case_mapping.hpp"
#include "case_rules.hpp"
#include "encoded_mappings.hpp"
#include "engines.hpp"
#include "simd/kernels.hpp"
#include "sink.hpp"
#include "text_case.hpp"
#include "unicode.hpp"
#include "utf8.hpp"

namespace text_case::detail {
namespace {

// No two-byte character's mappings differ in whether they separate words.
static_assert(upper_case::two_byte.separating == lower_case::two_byte.separating);

// Each character listed is encoded into at most as many bytes as its mapping's UTF-8 form: a
// malformed byte of one as the three of U+FFFD, the most that any byte grows to.
static_assert(utf8::encoded_length(utf8::replacement_character) <= title_case_growth);

// One block of converted characters; a block may run a few characters past the slice it reads.
using character_list = std::array<char32_t, slice_size + slice_overrun>;

// A run of three- and four-byte characters that title case leaves as they are (the scripts of
// India, most symbols, emoji) is not decoded: it takes two entries of the list, this mark with the
// run's length in bytes, then where it starts in the slice, and is copied whole when the list is
// encoded. A run of ASCII, a whole word of it or more, is listed alike, with its own mark, and
// whether it starts a word beside where it starts; it is title-cased as it is copied, with the
// malformed bytes among it, if any, as U+FFFD. So is a plain run: ASCII with three-byte characters
// that no mapping changes and whose bytes show it (CJK, kana, Hangul, dashes, quotation marks), as
// in typographic prose and the text of East Asia. So is a mapped run: words of Cyrillic, Greek or
// Armenian, two-byte characters, with the ASCII between them (the spaces, hyphens and commas that
// end their words) and the three-byte characters among them that separate no words (Greek with
// accents, Georgian, Vietnamese, the numero sign, and the dashes, quotation marks and ellipses of
// typographic prose): it is mapped from its bytes when the list is encoded, by the tables of
// encoded mappings, and never decoded. No character is as large as a mark.
inline constexpr char32_t copied_run = 0x8000'0000U;
inline constexpr char32_t ascii_run = 0xC000'0000U;
inline constexpr char32_t plain_run = 0xA000'0000U;
inline constexpr char32_t mapped_run = 0xE000'0000U;
inline constexpr char32_t run_kind = 0x6000'0000U;
inline constexpr char32_t run_starts_word = 0x8000'0000U;
// Beside where a mapped run starts, what three-byte characters it holds, in the two bits below
// `run_starts_word`: none (it goes through the loop that looks for none), only those of the lead
// E2 (symbols such as dashes and the numero sign, mostly; the letters of that lead, Glagolitic and
// Coptic among them, count with them), or others too (Greek with accents, Georgian), which the
// vectors never take.
enum class three_byte_content : unsigned char { none, symbols, letters };
inline constexpr unsigned three_byte_content_shift = 29;
inline constexpr char32_t three_byte_content_bits = 3U;
inline constexpr char32_t run_place_flags =
    run_starts_word | (three_byte_content_bits << three_byte_content_shift);
static_assert(slice_size + slice_overrun <= (~copied_run & ~run_kind));
static_assert(slice_size + slice_overrun <= ~run_place_flags);

constexpr three_byte_content three_byte_content_of(unsigned char lead) noexcept {
    return lead == 0xE2U ? three_byte_content::symbols : three_byte_content::letters;
}

constexpr char32_t place_flags_of(three_byte_content held) noexcept {
    return static_cast<char32_t>(held) << three_byte_content_shift;
}

// Beside where a run of ASCII starts, in the same bits, which a run of ASCII has free: malformed
// bytes stand among its ASCII, as where text of a single-byte encoding is read as UTF-8. Each
// comes out as U+FFFD.
inline constexpr char32_t holds_malformed_bytes = char32_t{1} << three_byte_content_shift;
static_assert((holds_malformed_bytes & run_place_flags & ~run_starts_word) ==
              holds_malformed_bytes);

// The separators of a word of ASCII (tab to carriage return, space, hyphen-minus), marked 0x80.
// Those bytes never change case, so the test on the byte read is the test on the byte converted.
[[gnu::always_inline]] inline std::uint64_t ascii_separators(std::uint64_t word) noexcept {
    using namespace ascii_words;
    return bytes_in_range(word, '\t', '\r') | equal_bytes(word, ' ') | equal_bytes(word, '-');
}

// Title case of the bytes of a word of ASCII within the mask `taken`, given the bytes that start a
// word marked 0x80 in `starts`.
[[gnu::always_inline]] inline std::uint64_t title_cased_word(
    std::uint64_t word, std::uint64_t starts, std::uint64_t taken = ~std::uint64_t{0}) noexcept {
    using namespace ascii_words;
    // Letters of either case, told apart by their bit 0x20, here moved up to 0x80: a small one
    // flips where a word starts, a capital where none does.
    const std::uint64_t letters = bytes_in_range(word | 0x20U * each_byte, 'a', 'z') & taken;
    return flip_case(word, letters & ~(starts ^ word << 2U));
}

// Title case of the first `ascii` bytes of a word of ASCII: a byte starts a word when the byte
// before it is a separator. `upper` says whether the first byte starts one, and then whether the
// byte after them does.
[[gnu::always_inline]] inline std::uint64_t title_case_word(std::uint64_t word, std::size_t ascii,
                                                            bool& upper) noexcept {
    const std::uint64_t separators = ascii_separators(word);
    const std::uint64_t starts = separators << 8U | (upper ? std::uint64_t{0x80} : 0);
    upper = (separators >> (8 * ascii - 1) & 1U) != 0;
    return title_cased_word(word, starts, ascii_words::first_bytes(ascii));
}

// Title case of the whole words of ASCII in `length` bytes from `from`, into `out`, up to the first
// word that holds another byte where `among` says that one may stand there; returns how many
// bytes it converted. The word state goes from word to word as the mark that the last byte leaves,
// which the next word's shift takes in, where a flag would be set and tested each time. Not
// inlined: within the loop over the list the seven constants find no registers and are loaded anew
// in every turn.
enum class ascii_words_among { ascii_alone, other_characters };

template <ascii_words_among among>
[[gnu::noinline]] std::size_t title_case_ascii_words(const char* from, std::size_t length,
                                                     bool& upper, char* out) noexcept {
    std::uint64_t carried = upper ? 0x80U : 0U;
    std::size_t done = 0;
    for (; length - done >= ascii_words::width; done += ascii_words::width) {
        const std::uint64_t word = ascii_words::load(from + done);
        if (among == ascii_words_among::other_characters && (word & ascii_words::high_bits) != 0) {
            break;
        }
        const std::uint64_t separators = ascii_separators(word);
        ascii_words::store(title_cased_word(word, separators << 8U | carried), out + done);
        carried = separators >> 56U;
    }
    upper = carried != 0;
    return done;
}

// Up to eight ASCII bytes at once, listed. Returns how many bytes were converted.
std::size_t title_case_ascii(std::uint64_t word, bool& upper, char32_t* chars) noexcept {
    const std::size_t ascii = ascii_words::ascii_prefix(word);
    if (ascii == 0) {
        return 0;
    }
    const std::uint64_t converted = title_case_word(word, ascii, upper);
    for (std::size_t i = 0; i < ascii_words::width; ++i) {
        chars[i] = static_cast<char32_t>(converted >> (8 * i) & 0x7FU);
    }
    return ascii;
}

// Whether the character that ends just before `at`, of a run listed whole, separates words: an
// ASCII byte, a two-byte character (whose lead stands two bytes back, where a longer one has a
// continuation byte) or a three-byte one. The last three bytes of a four-byte one make no
// three-byte character, and none of those separates.
bool separates_before(const char* at) noexcept {
    const auto last = static_cast<unsigned char>(at[-1]);
    if (last < 0x80U) {
        return unicode::ascii_separator(last);
    }
    if (static_cast<unsigned char>(at[-2]) >= 0xC0U) {
        return upper_case::two_byte.separates(
            utf8::two_byte_code(ascii_words::load<std::uint16_t>(at - 2)));
    }
    return unicode::is_word_separator(utf8::three_byte_character_at(at - 3));
}

// The length of the character at `at` that title case copies as it is, of three bytes or four, or
// 0 where none starts there; four bytes may be read.
[[gnu::always_inline]] inline unsigned copied_length_at(const char* at) noexcept {
    const auto word = ascii_words::load<std::uint32_t>(at);
    return copied_three_byte(word, copied_in_title_case) ? 3U : copied_four_byte(word) ? 4U : 0U;
}

// Title case of a run listed whole, `length` bytes from `from`, into `out`: whole blocks by the
// vectors, the rest a word of ASCII or a character at a time. A run of ASCII has only ASCII; a
// plain one may have plain three-byte characters too. Words may be read up to `end`, and are
// stored whole, up to seven bytes past the run; stretches of three-byte characters are copied as
// copied runs are (copy_run), up to fifteen bytes past it. Returns the end of the run written. A
// plain run shorter than `shortest_plain_by_blocks` goes by the portable code alone, which copies
// its three-byte characters for less than the vectors' reading of the separators in its first
// block (a few words of CJK among other scripts).
inline constexpr std::size_t shortest_plain_by_blocks = 64;

char* title_case_run(const char* from, std::size_t length, const char* end, bool plain, bool upper,
                     char* out, const simd::kernels* kernels) noexcept {
    std::size_t done = 0;
    if (kernels != nullptr &&
        length >= std::max<std::size_t>(plain ? shortest_plain_by_blocks : 0, kernels->block)) {
        done = plain ? kernels->title.plain(from, length, upper, out)
                     : kernels->title.ascii(from, length, upper, out);
    }
    if (!plain) {
        // A run of ASCII holds nothing else: its whole words straight through, without the
        // general loop's tests for other characters.
        done += title_case_ascii_words<ascii_words_among::ascii_alone>(from + done, length - done,
                                                                       upper, out + done);
    }
    while (done < length) {
        const auto byte = static_cast<unsigned char>(from[done]);
        if (byte >= 0x80U) {
            // Three-byte characters, copied: only the last one's word state counts.
            std::size_t stretch = done + 3;
            while (stretch < length && static_cast<unsigned char>(from[stretch]) >= 0x80U) {
                stretch += 3;
            }
            copy_run(from + done, from + stretch, end, out + done);
            done = stretch;
            upper = plain_separates_before(from + done);
        } else if (length - done >= ascii_words::width &&
                   (ascii_words::load(from + done) & ascii_words::high_bits) == 0) {
            done += title_case_ascii_words<ascii_words_among::other_characters>(
                from + done, length - done, upper, out + done);
        } else if (length - done >= 2 && static_cast<unsigned char>(from[done + 1]) < 0x80U &&
                   end - (from + done) >= static_cast<std::ptrdiff_t>(ascii_words::width)) {
            // The ASCII that a word begins with, the run's last few bytes included; not a lone
            // byte between three-byte characters (an apostrophe's "s", say). Whole words go
            // above, where the compiler folds their constant width.
            const std::uint64_t word = ascii_words::load(from + done);
            const std::size_t ascii = std::min(ascii_words::ascii_prefix(word), length - done);
            ascii_words::store(title_case_word(word, ascii, upper), out + done);
            done += ascii;
        } else {
            out[done] =
                static_cast<char>(upper ? unicode::ascii_upper(byte) : unicode::ascii_lower(byte));
            upper = unicode::ascii_separator(byte);
            ++done;
        }
    }
    return out + length;
}

// The UTF-8 forms of each two-byte character's mapping, as the case mappings store them, with
// `separates_words` beside the length in the fourth byte where the character separates words (the
// no-break space, next line): the length is then no longer two, so that such a character never
// goes with another in the loop that takes two.
inline constexpr char separates_words = 0x40;
inline constexpr char encoded_length_bits = 0x07;

template <class Case>
constexpr std::array<encoded_character, 0x800> title_pairs_of() {
    std::array<encoded_character, 0x800> table = encoded_two_byte<Case>;
    for (char32_t c = 0x80; c < 0x800; ++c) {
        if (Case::two_byte.separates(c)) {
            table[c][3] = static_cast<char>(table[c][3] | separates_words);
        }
    }
    return table;
}
inline constexpr std::array<encoded_character, 0x800> upper_pairs = title_pairs_of<upper_case>();
inline constexpr std::array<encoded_character, 0x800> lower_pairs = title_pairs_of<lower_case>();

// Each ASCII byte as it comes out in title case, after a separator (the upper half) or not, with
// bit 7 set where it separates words: one lookup for the lone byte between two words of a run.
inline constexpr std::array<unsigned char, 0x100> title_ascii = [] {
    std::array<unsigned char, 0x100> table{};
    for (char32_t c = 0; c < 0x80; ++c) {
        const auto separator = static_cast<unsigned>(unicode::ascii_separator(c) ? 0x80U : 0U);
        table[c] = static_cast<unsigned char>(unicode::ascii_lower(c) | separator);
        table[0x80 + c] = static_cast<unsigned char>(unicode::ascii_upper(c) | separator);
    }
    return table;
}();

// The rows of 64 three-byte characters (as the tables of encoded mappings number them) whose
// characters a mapped run takes: well-formed, none of them a separator, so that the word state
// after each is known without reading it, and none plain, which plain runs take with their blocks.
struct mapped_rows_table {
    std::array<std::uint64_t, three_byte_mappings::row_bits / 64 + 1> bits{};

    // Whether `word` starts with a three-byte character of such a row.
    [[nodiscard]] bool holds(std::uint32_t word) const noexcept {
        const std::size_t key = three_byte_mappings::key_of(word);
        return utf8::three_byte_sequence(word) && (bits[key / 64] >> (key % 64) & 1U) != 0;
    }
};

inline constexpr mapped_rows_table mapped_rows = [] {
    using namespace unicode_data;
    constexpr std::size_t block_size = std::size_t{1} << case_block_shift;
    static_assert(three_byte_mappings::row_size % block_size == 0);
    // Which of the case table's stored blocks holds a separator, then which rows point at one:
    // testing every character would take more steps than a compiler allows a constant.
    std::array<bool, case_blocks.size() / block_size> separating_blocks{};
    for (std::size_t i = 0; i < case_blocks.size(); ++i) {
        separating_blocks[i / block_size] |= case_entries[case_blocks[i]].separator;
    }
    const auto separating_row = [&](std::size_t row) {
        bool any = false;
        for (std::size_t c = row * three_byte_mappings::row_size;
             c < (row + 1) * three_byte_mappings::row_size && c < case_limit; c += block_size) {
            any |= separating_blocks[case_block_index[c >> case_block_shift]];
        }
        return any;
    };
    const auto plain_row = [](std::size_t row) {
        const auto first = static_cast<char32_t>(row * three_byte_mappings::row_size);
        return caseless_three_byte_lead(0xE0U | first >> 12U) ||
               (first >= 0x2000 && first < 0x20C0);
    };
    mapped_rows_table table;
    for (std::size_t row = 0x800 / three_byte_mappings::row_size; row < three_byte_mappings::rows;
         ++row) {
        if (!three_byte_mappings::malformed_row(row) && !separating_row(row) && !plain_row(row)) {
            const std::size_t key = three_byte_mappings::key_of_row(row);
            table.bits[key / 64] |= std::uint64_t{1} << (key % 64);
        }
    }
    return table;
}();

// Whether the lowest two bytes of `word` are a two-byte character: of that form and not overlong.
constexpr bool two_byte_character_word(std::uint32_t word) noexcept {
    return utf8::two_byte_form(word) && (word & 0x1EU) != 0;
}

// Whether the four bytes of `quad` are two two-byte characters, tested at once.
constexpr bool two_byte_characters_quad(std::uint32_t quad) noexcept {
    return utf8::two_byte_forms(quad) && (quad & 0x1EU) != 0 && (quad & 0x1E'0000U) != 0;
}

// The end of the run of two-byte characters that goes on at `at`, with the few ASCII bytes between
// them: up to `limit`, reading up to `end`. Four ASCII bytes together end it, for a run of ASCII
// takes them a word at a time; the vectors, whose blocks cost less than these tests, take any.
[[gnu::always_inline]] inline const char* two_byte_run_end(const char* at, const char* const limit,
                                                           const char* const end) noexcept {
    const char* const quads_end = std::min(limit, end - 3);
    while (at < quads_end) {
        const auto quad = ascii_words::load<std::uint32_t>(at);
        if (two_byte_characters_quad(quad)) {
            at += 4;
        } else if (two_byte_character_word(quad)) {
            at += 2;
        } else if (const std::uint32_t high = quad & 0x8080'8080U;
                   (quad & 0x80U) == 0 && high != 0) {
            // One to three ASCII bytes before another character: a space or hyphen between two
            // words, a comma and a space, say.
            at += static_cast<unsigned>(std::countr_zero(high)) / 8;
        } else {
            return at;
        }
    }
    const char* const pairs_end = std::min(limit, end - 1);
    while (at < pairs_end && two_byte_character_word(ascii_words::load<std::uint16_t>(at))) {
        at += 2;
    }
    return at;
}

// Whether the three-byte character that `word` starts with may stand in a mapped run: of a mapped
// row, or the typographic punctuation of a plain run that separates no words (dashes, quotation
// marks, the ellipsis), so that a dash between two words of Cyrillic does not end their run. No
// mapping changes it, and the word state after it is that of any such character.
[[gnu::always_inline]] inline bool joins_mapped_run(std::uint32_t word) noexcept {
    return mapped_rows.holds(word) || ((word & 0xFFU) == 0xE2U && plain_non_separator(word));
}

// Whether a character of three or four bytes starts among the eight bytes of `word`: its lead has
// the top three bits set. The two-byte characters before it, a Greek word with accents or the
// space before a word of Georgian, are too few to pay for a kernel's call.
constexpr bool long_character_among(std::uint64_t word) noexcept {
    return (word & word << 1U & word << 2U & ascii_words::high_bits) != 0;
}

// The end of the mapped run that goes on at `at`: its two-byte characters and ASCII, whole blocks
// by the vectors where they are given, and the three-byte characters among them that join it, the
// vectors asked again after each stretch of those. `held` grows with what it holds, as
// the first character of each stretch of three-byte ones tells it.
[[gnu::always_inline]] inline const char* mapped_run_end(const char* at, const char* const limit,
                                                         const char* const end,
                                                         const simd::title_kernel* vectors,
                                                         std::ptrdiff_t block,
                                                         three_byte_content& held) noexcept {
    for (;;) {
        if (vectors != nullptr && end - at >= block &&
            !long_character_among(ascii_words::load(at))) {
            at = vectors->two_byte_end(at, limit, end);
        }
        at = two_byte_run_end(at, limit, end);
        const auto mapped_three_byte = [&] {
            return at < limit && end - at >= 4 &&
                   joins_mapped_run(ascii_words::load<std::uint32_t>(at));
        };
        if (!mapped_three_byte()) {
            return at;
        }
        // Told by each stretch's first character: a hint for the second pass alone, which
        // converts any run correctly.
        held = std::max(held, three_byte_content_of(static_cast<unsigned char>(*at)));
        do {
            at += 3;
        } while (mapped_three_byte());
    }
}

// The title case of a three-byte character of a mapped row, whose first four bytes are `word`, by
// `Case`'s mapping, stored as four bytes with the fourth written over next. Returns the end of
// what it wrote.
template <class Case>
char* map_three_byte(std::uint32_t word, char* out) noexcept {
    const auto& table = encoded_three_byte<Case>;
    const std::uint8_t kind = table.kind_of(word);
    if (kind == three_byte_mappings::copied) {
        ascii_words::store(word, out);
        return out + 3;
    }
    const encoded_character& mapped = table.mapping(kind, word);
    std::memcpy(out, mapped.data(), mapped.size());
    return out + mapped[3];
}

// Title case of one ASCII byte, after a separator or not, carrying `upper`.
[[gnu::always_inline]] inline char* title_case_ascii_byte(unsigned char byte, bool& upper,
                                                          char* out) noexcept {
    const auto title = title_ascii[(upper ? 0x80U : 0U) | byte];
    *out++ = static_cast<char>(title & 0x7FU);
    upper = title >= 0x80U;
    return out;
}

// Whether the characters that a loop takes are known to be whole: in a run found before, whose
// leads alone tell two two-byte characters, or not, where each pair's form is tested as well.
enum class pairs { known, tested };

// Title case of the two-byte character at `at`, after a separator or not, and, where it does not
// end its word, of the rest of the word two characters at a time, carrying `upper`; up to `end`.
// Each character is stored as four bytes, the fourth written over next. Returns the end of what it
// wrote, and moves `at` past what it read.
template <pairs read>
[[gnu::always_inline]] inline char* title_case_two_byte_word(const char*& at, const char* const end,
                                                             bool& upper, char* out) noexcept {
    const encoded_character& first =
        (upper ? upper_pairs
               : lower_pairs)[utf8::two_byte_code(ascii_words::load<std::uint16_t>(at))];
    std::memcpy(out, first.data(), first.size());
    out += first[3] & encoded_length_bits;
    upper = (first[3] & separates_words) != 0;
    at += 2;
    while (!upper && end - at >= 4) {
        const auto quad = ascii_words::load<std::uint32_t>(at);
        if (read == pairs::known ? (quad & 0xE0'00E0U) != 0xC0'00C0U
                                 : !two_byte_characters_quad(quad)) {
            break;
        }
        const encoded_character& one = lower_pairs[utf8::two_byte_code(quad)];
        const encoded_character& two = lower_pairs[utf8::two_byte_code(quad >> 16U)];
        if ((one[3] | two[3]) != 2) {
            break;
        }
        std::memcpy(out, one.data(), one.size());
        std::memcpy(out + 2, two.data(), two.size());
        out += 4;
        at += 4;
    }
    return out;
}

// Title case of the characters of a mapped run from `at` on, up to `stop` or on to the end of the
// word it is in, carrying `upper`: a word's first character takes its upper-case mapping and the
// rest their lower-case one, two-byte characters two at a time. The run, which ends at `run_end`,
// holds only whole characters of two and three bytes and ASCII bytes, so that a byte of 80 or more
// where a character may start is a lead whose range tells its length. Each character is stored as
// four bytes, the fourth written over next. Returns the end of what it wrote, and moves `at` past
// what it read.
template <bool three_byte>
[[gnu::always_inline]] inline char* title_case_pairs_until(const char*& at, const char* const stop,
                                                           const char* const run_end, bool& upper,
                                                           char* out) noexcept {
    while (at < stop) {
        const auto lead = static_cast<unsigned char>(*at);
        if (lead < 0x80U) {
            out = title_case_ascii_byte(lead, upper, out);
            ++at;
            continue;
        }
        if (three_byte && lead >= 0xE0U) {
            // No character of the mapped rows separates words, nor does its mapping: a stretch of
            // them, a word of Georgian or of Greek with accents, goes in a loop of its own.
            do {
                const auto word = ascii_words::load<std::uint32_t>(at);
                out = upper ? map_three_byte<upper_case>(word, out)
                            : map_three_byte<lower_case>(word, out);
                upper = false;
                at += 3;
            } while (at < stop && static_cast<unsigned char>(*at) >= 0xE0U);
            continue;
        }
        out = title_case_two_byte_word<pairs::known>(at, run_end, upper, out);
    }
    return out;
}

// Title case of a mapped run, [at, run_end).
template <bool three_byte>
char* title_case_pairs(const char* at, const char* const run_end, bool upper, char* out) noexcept {
    return title_case_pairs_until<three_byte>(at, run_end, run_end, upper, out);
}

// The same, whole blocks by the vectors while they serve; where they stop, a block's worth of
// characters by the portable code before they are asked again, or in a run with three-byte
// symbols (the numero sign), where they took nothing, all the rest. Returns the end of the run
// written.
template <bool three_byte>
[[gnu::noinline]] char* title_case_pairs_by_blocks(const char* at, const char* const run_end,
                                                   bool upper, char* out,
                                                   const simd::kernels& kernels) noexcept {
    const std::ptrdiff_t block = kernels.block;
    while (at < run_end) {
        const char* stop = run_end;
        if (run_end - at >= block) {
            const std::size_t done =
                kernels.title.two_byte(at, static_cast<std::size_t>(run_end - at), upper, out);
            at += done;
            out += done;
            stop = run_end - at >= 2 * block && (!three_byte || done != 0) ? at + block : run_end;
        }
        out = title_case_pairs_until<three_byte>(at, stop, run_end, upper, out);
    }
    return out;
}

// Title case of a mapped run of `length` bytes from `from`, by the loop for the characters it
// holds, and by blocks where there are vectors, the run is at least `shortest_mapped_by_blocks`
// long and its three-byte characters, if any, are symbols such as the numero sign, which stop the
// vectors seldom: letters of three bytes, as in Greek with accents, stop them at nearly every
// word. A shorter run, a word or two of Cyrillic among other text, costs 16-byte vectors more to
// start on than they save.
inline constexpr std::size_t shortest_mapped_by_blocks = 32;

char* title_case_mapped_run(const char* from, std::size_t length, bool upper,
                            three_byte_content held, char* out,
                            const simd::kernels* kernels) noexcept {
    const char* const run_end = from + length;
    const bool by_blocks = kernels != nullptr && length >= shortest_mapped_by_blocks &&
                           length >= kernels->block && held != three_byte_content::letters;
    if (held != three_byte_content::none) {
        return by_blocks ? title_case_pairs_by_blocks<true>(from, run_end, upper, out, *kernels)
                         : title_case_pairs<true>(from, run_end, upper, out);
    }
    return by_blocks ? title_case_pairs_by_blocks<false>(from, run_end, upper, out, *kernels)
                     : title_case_pairs<false>(from, run_end, upper, out);
}

// Where the ASCII from `at` ends, looking no further than `limit` (reading whole words up to
// `end`): whole words, four at once where they are there, as in long runs of English, then the
// ASCII that the next word begins with, where that word may be read.
[[gnu::always_inline]] inline const char* ascii_end(const char* at, const char* limit,
                                                    const char* end) noexcept {
    using namespace ascii_words;
    constexpr auto word = static_cast<std::ptrdiff_t>(width);
    while (limit - at >= 4 * word && end - at >= 4 * word &&
           ((load(at) | load(at + word) | load(at + 2 * word) | load(at + 3 * word)) & high_bits) ==
               0) {
        at += 4 * word;
    }
    while (at < limit && end - at >= word && (load(at) & high_bits) == 0) {
        at += word;
    }
    if (at < limit && end - at >= word) {
        at += ascii_prefix(load(at));
    }
    return at;
}

// The same, whole blocks first by the vectors where they are given, a block is left and its first
// word is ASCII: a run that ends within a word, as most do between other characters, is not worth
// their call.
const char* ascii_run_end(const char* at, const char* limit, const char* end,
                          const simd::title_kernel* vectors, std::ptrdiff_t block) noexcept {
    if (vectors != nullptr && end - at >= block &&
        (ascii_words::load(at) & ascii_words::high_bits) == 0) {
        at = vectors->ascii_end(at, limit, end);
    }
    return ascii_end(at, limit, end);
}

// The end of the plain run that goes on at `at`, looking no further than `limit` (reading up to
// `end`): whole blocks by the vectors where they serve, words of ASCII, lone ASCII bytes and
// plain three-byte characters. The vectors are asked under the back-off's rule; where they stop
// short of the limit, with more than a block left, they stand at a character that the run does
// not hold, and asking again there would only find it once more (or, a byte or two before the
// limit, at one that their last block cut, which then starts the next run).
const char* plain_run_end(const char* at, const char* limit, const char* end,
                          const simd::title_kernel* vectors, std::ptrdiff_t block,
                          back_off& asks) noexcept {
    while (at < limit) {
        if (vectors != nullptr && end - at > block && asks.may_ask(at)) {
            if (const char* const taken = vectors->plain_end(at, limit, end); taken != at) {
                asks.served();
                at = taken;
                if (at < limit && end - at > block) {
                    break;
                }
                continue;
            }
            asks.blocked(at);
        }
        if (static_cast<unsigned char>(*at) < 0x80U) {
            // A byte at a time only near the text's end, where no word may be read.
            const char* const ascii = ascii_end(at, limit, end);
            at = ascii != at ? ascii : at + 1;
        } else if (plain_three_byte_within(at, end)) {
            // A stretch of them; before `quads_end` four bytes may be read.
            const char* const quads_end = std::min(limit, end - 3);
            do {
                at += 3;
            } while (at < quads_end && plain_three_byte(ascii_words::load<std::uint32_t>(at)));
        } else {
            break;
        }
    }
    return at;
}

// Whether the byte at `at`, not ASCII, is malformed: it starts no character, or ASCII follows it
// (which no character's lead or continuation can have), or its character is cut short, overlong
// or a surrogate.
bool malformed_byte_at(const char* at, const char* end) noexcept {
    if (end - at < 2 || static_cast<unsigned char>(at[1]) < 0x80U ||
        utf8::never_starts_a_character(static_cast<unsigned char>(*at))) {
        return true;
    }
    return !utf8::decode(at, end).well_formed;
}

// Past the ASCII from `at` a word at a time, looking no further than `limit` (reading whole words
// up to `end`), as ascii_end takes it, but for its test of four words at once: the stretches
// between malformed bytes are mostly shorter than one.
[[gnu::always_inline]] inline const char* ascii_words_end(const char* at, const char* limit,
                                                          const char* end) noexcept {
    constexpr auto width = static_cast<std::ptrdiff_t>(ascii_words::width);
    while (at < limit && end - at >= width) {
        const std::size_t ascii = ascii_words::ascii_prefix(ascii_words::load(at));
        at += ascii;
        if (ascii != ascii_words::width) {
            break;
        }
    }
    return at;
}

// Where a run of ASCII that has come to `at` ends if it goes on over the malformed bytes among its
// ASCII, looking no further than `limit`: they are taken only where ASCII follows them, so that
// the run ends with ASCII. Returns `at` itself where it takes none. The vectors, where they are
// given, take whole blocks first under the back-off's rule: all of a text of a single-byte
// encoding read as UTF-8, a few blocks where malformed bytes stand among words of other scripts.
const char* ascii_with_malformed_end(const char* at, const char* limit, const char* end,
                                     const simd::title_kernel* vectors, std::ptrdiff_t block,
                                     back_off& asks) noexcept {
    if (at >= limit || !malformed_byte_at(at, end)) {
        return at;  // a character of another script, most often, which no block would take
    }
    if (vectors != nullptr && limit - at >= block && end - at > block && asks.may_ask(at)) {
        if (const char* const taken = vectors->malformed_end(at, limit, end); taken != at) {
            asks.served();
            // Past the ASCII that the blocks end with, for the loop below starts at a malformed
            // byte.
            at = ascii_words_end(taken, limit, end);
        } else {
            asks.blocked(at);
        }
    }
    for (;;) {
        const char* after = at;
        while (after < limit && static_cast<unsigned char>(*after) >= 0x80U &&
               malformed_byte_at(after, end)) {
            ++after;
        }
        if (after == at || after >= limit || static_cast<unsigned char>(*after) >= 0x80U) {
            return at;
        }
        const char* const ascii_start = after;
        after = ascii_words_end(after, limit, end);
        at = after != ascii_start ? after : after + 1;
    }
}

// Title case of any one character, through the full case table; `upper` says whether it starts a
// word, and then whether the next one does.
char32_t title_case_character(char32_t c, bool& upper) noexcept {
    const unicode::case_entry& entry = unicode::case_of(c);
    const char32_t converted =
        c + static_cast<char32_t>(upper ? entry.upper_delta : entry.lower_delta);
    // The test is on the character as converted; when the mapping left it alone, the entry
    // already read answers for it.
    upper = (converted == c ? entry : unicode::case_of(converted)).separator;
    return converted;
}

// When the first pass asks the vectors, from slice to slice of a text: for the ends of plain runs
// and of runs with malformed bytes, each under the back-off's rule; and, where it is given the
// vectors, whether it ends the list at the start of a run of ASCII, a plain or a mapped run for
// them to title-case the run as they read it (ascii_run, plain_run, two_byte), after the caller
// has written the list. A stop is worth it for a run of several blocks, prose of one script; where
// the last run of its kind was shorter (a few words among other scripts), the next one likely is
// too, and is listed, and where the vectors' pass over one took less, they are asked for that kind
// again under the back-off's rule. Nor are they asked twice at one place.
struct first_pass_asks {
    // The tests' setting is read once, for every back-off here.
    first_pass_asks() noexcept : first_pass_asks(simd::retrying_at_once()) {}
    explicit first_pass_asks(bool at_once_set) noexcept
        : plains(at_once_set),
          malformed(at_once_set),
          ascii_runs{true, back_off(at_once_set)},
          plain_runs{true, back_off(at_once_set)},
          mapped_runs{true, back_off(at_once_set)},
          at_once(at_once_set) {}

    // Whether the runs of a kind have been long: a run of several blocks says so, one that ends
    // sooner where the text holds something else says not.
    struct run_lengths {
        static constexpr std::size_t long_run = 4;  // blocks
        bool long_runs = true;
        back_off short_passes;

        void seen(std::size_t length, bool ended, std::size_t block) noexcept {
            if (length >= long_run * block) {
                long_runs = true;
            } else if (ended) {
                long_runs = false;
            }
        }
    };

    back_off plains;
    back_off malformed;
    run_lengths ascii_runs;
    run_lengths plain_runs;
    run_lengths mapped_runs;
    const char* one_pass_from = nullptr;
    // As for the back-off, tests may have the vectors asked at every run.
    bool at_once;

    [[nodiscard]] bool may_take_in_one_pass(const char* at,
                                            const run_lengths& runs) const noexcept {
        return (runs.long_runs || at_once) && at >= one_pass_from && runs.short_passes.may_ask(at);
    }
};

// First pass: decode the slice [at, limit) and map it into `chars`; the last character or word
// may run past the limit, up to `end`. Returns how many characters were listed: with the vectors,
// it may stop before the limit, at the start of a run that they may take in one pass.
std::size_t title_case_characters(const char*& at, const char* const limit, const char* const end,
                                  bool& upper_carried, character_list& chars,
                                  const simd::kernels* kernels, first_pass_asks& asks) noexcept {
    // The kernels are not asked where less than a block of the text is left.
    const simd::title_kernel* const vectors = kernels != nullptr ? &kernels->title : nullptr;
    const std::ptrdiff_t block = kernels != nullptr ? kernels->block : 0;
    const char* const slice_start = at;
    // A local, which the compiler keeps in a register: the character's mapping waits on it.
    bool upper = upper_carried;
    std::size_t count = 0;
    // Whether the list ends at `from`, where a run of the kind starts, for the vectors to take it;
    // and, of a run listed from `run_start`, what its length says of the next one.
    const bool one_pass = block != 0;
    const auto takes_in_one_pass = [&](const char* from, const first_pass_asks::run_lengths& runs) {
        return one_pass && limit - from >= 2 * block && asks.may_take_in_one_pass(from, runs);
    };
    const auto listed_run = [&](first_pass_asks::run_lengths& runs, std::size_t length) {
        if (one_pass) {
            runs.seen(length, at < limit, static_cast<std::size_t>(block));
        }
    };
    // A run listed whole, from `run_start` to `at`: the word state comes in with it and leaves by
    // its last character.
    const auto list_run = [&](char32_t kind, const char* run_start, char32_t place_flags = 0) {
        chars[count++] = kind | static_cast<char32_t>(at - run_start);
        chars[count++] = static_cast<char32_t>(run_start - slice_start) |
                         (upper ? run_starts_word : 0) | place_flags;
        upper = separates_before(at);
    };
    // A plain run, whose length tells whether the next one is worth a stop.
    const auto list_plain_run = [&](const char* run_start) {
        listed_run(asks.plain_runs, static_cast<std::size_t>(at - run_start));
        list_run(plain_run, run_start);
    };
    // A malformed byte of one, listed as U+FFFD, which both mappings leave alone and which
    // separates nothing; or, where ASCII follows it, the start of a run of ASCII that holds it. A
    // byte that can start no character is listed so before the tests of three-byte characters and
    // the full decoding look at it.
    const auto list_malformed = [&] {
        static_assert(
            unicode::simple_upper(utf8::replacement_character) == utf8::replacement_character &&
            unicode::simple_lower(utf8::replacement_character) == utf8::replacement_character &&
            !unicode::is_word_separator(utf8::replacement_character));
        const char* const run_start = at;
        at = ascii_with_malformed_end(at, limit, end, vectors, block, asks.malformed);
        if (at != run_start) {
            list_run(ascii_run, run_start, holds_malformed_bytes);
            return;
        }
        chars[count++] = utf8::replacement_character;
        upper = false;
        ++at;
    };
    while (at < limit) {
        const auto lead = static_cast<unsigned char>(*at);
        if (lead < 0x80U) {
            // A block or a word at a time, unless the ASCII is a lone byte between other
            // characters (the space between two Cyrillic words, say). Blocks are tried only
            // where a whole word is ASCII, which is where a long run is likely.
            if (static_cast<std::size_t>(end - at) >= ascii_words::width &&
                static_cast<unsigned char>(at[1]) < 0x80U) {
                const std::uint64_t word = ascii_words::load(at);
                if ((word & ascii_words::high_bits) == 0) {
                    // ASCII from a whole word on, listed as one run and title-cased when the
                    // list is encoded; where punctuation or CJK follows, a plain run.
                    if (takes_in_one_pass(at, asks.ascii_runs) && vectors->ascii_run != nullptr) {
                        break;
                    }
                    const char* const run_start = at;
                    at = ascii_run_end(at + ascii_words::width, limit, end, vectors, block);
                    listed_run(asks.ascii_runs, static_cast<std::size_t>(at - run_start));
                    if (at < limit && (static_cast<unsigned char>(*at) < 0x80U ||
                                       plain_three_byte_within(at, end))) {
                        if (static_cast<unsigned char>(*at) >= 0x80U &&
                            takes_in_one_pass(at, asks.plain_runs)) {
                            list_run(ascii_run, run_start);
                            break;
                        }
                        at = plain_run_end(at, limit, end, vectors, block, asks.plains);
                        list_plain_run(run_start);
                    } else {
                        const char* const ascii_stop = at;
                        at = ascii_with_malformed_end(at, limit, end, vectors, block,
                                                      asks.malformed);
                        list_run(ascii_run, run_start,
                                 at != ascii_stop ? holds_malformed_bytes : 0);
                    }
                    continue;
                }
                const std::size_t ascii = title_case_ascii(word, upper, chars.data() + count);
                at += ascii;
                count += ascii;
                continue;
            }
            const char32_t converted =
                upper ? unicode::ascii_upper(lead) : unicode::ascii_lower(lead);
            upper = unicode::ascii_separator(converted);
            chars[count++] = converted;
            ++at;
        } else if (utf8::two_byte_character(at, end) != 0) {
            // A mapped run, words of Cyrillic or Greek, say: listed whole, its blocks found by
            // the vectors where they serve.
            if (takes_in_one_pass(at, asks.mapped_runs)) {
                break;
            }
            const char* const run_start = at;
            three_byte_content held = three_byte_content::none;
            at = mapped_run_end(at + 2, limit, end, vectors, block, held);
            // Letters of three bytes, Greek with accents say, stop the vectors at nearly every
            // word: such a run counts as short.
            listed_run(asks.mapped_runs, held == three_byte_content::letters
                                             ? 0
                                             : static_cast<std::size_t>(at - run_start));
            list_run(mapped_run, run_start, place_flags_of(held));
        } else if (utf8::never_starts_a_character(lead)) {
            list_malformed();
        } else if (plain_three_byte_within(at, end)) {
            if (takes_in_one_pass(at, asks.plain_runs)) {
                break;
            }
            const char* const run_start = at;
            at = plain_run_end(at + 3, limit, end, vectors, block, asks.plains);
            list_plain_run(run_start);
        } else if (unsigned length = end - at >= 4 ? copied_length_at(at) : 0U; length != 0) {
            // A run that title case leaves alone, copied when the list is encoded: the scripts of
            // India, symbols, emoji. Only its last character's word state counts: none of them
            // changes case.
            const char* const run_start = at;
            const char* const quads_end = end - 3;
            do {
                at += length;
            } while (at < limit && at < quads_end && (length = copied_length_at(at)) != 0);
            list_run(copied_run, run_start);
        } else if (end - at >= 4 && mapped_rows.holds(ascii_words::load<std::uint32_t>(at))) {
            // A mapped run that starts with a three-byte character: Greek with accents, say.
            const char* const run_start = at;
            three_byte_content held = three_byte_content_of(lead);
            at = mapped_run_end(at + 3, limit, end, vectors, block, held);
            list_run(mapped_run, run_start, place_flags_of(held));
        } else if (char32_t c = utf8::three_byte_character(at, end); c != 0) {
            // Three-byte characters that may change in a row with a separator (the fullwidth
            // forms), or the text's last character.
            do {
                chars[count++] = title_case_character(c, upper);
                at += 3;
            } while (at < limit && (c = utf8::three_byte_character(at, end)) != 0);
        } else {
            // A character of four bytes, or a malformed byte that only decoding finds: a lead
            // whose continuations are missing, an overlong form, a surrogate.
            if (const utf8::decoded read = utf8::decode(at, end); read.well_formed) {
                chars[count++] = title_case_character(read.character, upper);
                at += read.length;
            } else {
                list_malformed();
            }
        }
    }
    upper_carried = upper;
    return count;
}

// U+FFFD as UTF-8, stored as four bytes in one move, the fourth written over next.
inline constexpr std::array<char, 4> encoded_replacement{'\xEF', '\xBF', '\xBD', '\0'};
inline constexpr std::size_t replacement_length = 3;
static_assert(utf8::encoded_length(utf8::replacement_character) == replacement_length);

inline void put_replacement(char*& out) noexcept {
    std::memcpy(out, encoded_replacement.data(), encoded_replacement.size());
    out += replacement_length;
}

// A run of three-byte characters from `chars[i]`, CJK say; returns where it ends. No character in
// the list is a surrogate: each was read well-formed and mapped, or is U+FFFD. Apart from the
// second pass's loop, whose ASCII path it would otherwise crowd.
[[gnu::noinline]] std::size_t encode_three_byte_run(const char32_t* chars, std::size_t i,
                                                    std::size_t count, char*& out) noexcept {
    char* written = out;
    char32_t each = chars[i];
    do {
        written[0] = static_cast<char>(0xE0U | each >> 12U);
        written[1] = static_cast<char>(0x80U | (each >> 6U & 0x3FU));
        written[2] = static_cast<char>(0x80U | (each & 0x3FU));
        written += 3;
    } while (++i < count && (each = chars[i]) >= 0x800U && each < 0x10000U);
    out = written;
    return i;
}

// Title case of a run of ASCII with malformed bytes among it, each of which comes out as U+FFFD
// and starts no word; the ASCII between them a word at a time, stored whole as in title_case_run.
// Returns the end of the run written.
char* title_case_ascii_with_malformed(const char* from, std::size_t length, const char* end,
                                      bool upper, char* out) noexcept {
    const char* at = from;
    const char* const run_end = from + length;
    while (at < run_end) {
        if (static_cast<unsigned char>(*at) >= 0x80U) {
            put_replacement(out);
            upper = false;
            ++at;
            continue;
        }
        if (end - at >= static_cast<std::ptrdiff_t>(ascii_words::width)) {
            const std::uint64_t word = ascii_words::load(at);
            const std::size_t ascii =
                std::min(ascii_words::ascii_prefix(word), static_cast<std::size_t>(run_end - at));
            ascii_words::store(title_case_word(word, ascii, upper), out);
            out += ascii;
            at += ascii;
            continue;
        }
        const auto byte = static_cast<unsigned char>(*at);
        *out++ = static_cast<char>(upper ? unicode::ascii_upper(byte) : unicode::ascii_lower(byte));
        upper = unicode::ascii_separator(byte);
        ++at;
    }
    return out;
}

// The same where a kernel set is chosen and the run holds a block: a chunk at a time, its bytes
// title-cased one for one by the vectors into room of their own (a malformed byte kept as it is,
// which, as U+FFFD, is no letter and separates no words), then written out with U+FFFD for each
// byte that is not ASCII. A chunk that ends within a block is read on to the block's end where
// `end` allows, as the run's last one mostly can; otherwise its last block is read again where it
// ends. The stretches of ASCII between malformed bytes are mostly shorter than a block, and a
// kernel asked for each one would return at once.
char* title_case_ascii_with_malformed_by_blocks(const char* from, std::size_t length,
                                                const char* end, bool upper, char* out,
                                                const simd::kernels& kernels) noexcept {
    constexpr std::size_t chunk = 512;
    constexpr std::size_t width = ascii_words::width;
    const std::size_t block = kernels.block;
    // Room for a chunk, and for what is read past it: the writing out's words, and its kernel.
    constexpr std::size_t read_past = std::max(width, simd::replacement_read_past);
    std::array<char, chunk + read_past> titled;
    std::size_t done = 0;
    while (done < length) {
        const std::size_t piece = std::min(chunk, length - done);
        const std::size_t blocks = (piece + block - 1) / block * block;
        std::size_t size = piece;
        const char* at = from + done;
        if (blocks <= chunk && static_cast<std::size_t>(end - at) >= blocks) {
            kernels.title.ascii(at, blocks, upper, titled.data());
            upper = unicode::ascii_separator(static_cast<unsigned char>(at[piece - 1]));
        } else {
            // A last piece shorter than a block is read as the run's last block, whose bytes
            // before the piece are written already: the word state it starts with is that of its
            // first byte alone, which is not written again.
            size = std::max(piece, block);
            at = piece < block ? from + length - block : at;
            if (kernels.title.ascii(at, size, upper, titled.data()) != size) {
                const std::size_t last = size - block;
                upper = unicode::ascii_separator(static_cast<unsigned char>(at[last - 1]));
                kernels.title.ascii(at + last, block, upper, titled.data() + last);
            }
        }
        const auto skipped = static_cast<std::size_t>(from + done - at);
        // By the kernel, then eight bytes at a time, each word stored whole and written over from
        // where its ASCII ends: by U+FFFD for each malformed byte there, or by the next word. The
        // zeros past the chunk end its last word and its last malformed bytes.
        std::memset(titled.data() + size, 0, read_past);
        const char* read = titled.data() + skipped;
        const char* const read_end = titled.data() + size;
        if (kernels.title.replace_malformed != nullptr) {
            const simd::replaced written =
                kernels.title.replace_malformed(read, size - skipped, out);
            read += written.read;
            out = written.written_end;
        }
        while (read < read_end) {
            const std::uint64_t word = ascii_words::load(read);
            ascii_words::store(word, out);
            const std::size_t ascii = std::min(ascii_words::ascii_prefix(word),
                                               static_cast<std::size_t>(read_end - read));
            out += ascii;
            read += ascii;
            while (static_cast<unsigned char>(*read) >= 0x80U) {
                put_replacement(out);
                ++read;
            }
        }
        done += size - skipped;
    }
    return out;
}

// Second pass: encode the list; runs of ASCII a block or eight characters at a time. A short
// list is encoded by the portable code alone, but for the runs it holds, which may be long.
char* encode_characters(const char* slice, const char* slice_end, const char32_t* chars,
                        std::size_t count, char* out, const simd::kernels* kernels) noexcept {
    const simd::title_kernel* const vectors =
        kernels != nullptr && count >= kernels->block ? &kernels->title : nullptr;
    constexpr std::size_t run = 8;
    std::size_t i = 0;
    while (i < count) {
        const char32_t c = chars[i];
        if (c < 0x80U) {
            // Runs are looked for only where two ASCII characters follow one another, not at the
            // lone space between two Cyrillic words, say.
            if (count - i >= run && chars[i + 1] < 0x80U) {
                char32_t all = 0;
                for (std::size_t k = 0; k < run; ++k) {
                    all |= chars[i + k];
                }
                if (all < 0x80U) {
                    // Blocks are tried only where eight characters are ASCII.
                    const std::size_t ascii =
                        vectors != nullptr ? vectors->narrow(chars + i, count - i, out) : 0;
                    if (ascii != 0) {
                        i += ascii;
                        out += ascii;
                        continue;
                    }
                    for (std::size_t k = 0; k < run; ++k) {
                        out[k] = static_cast<char>(chars[i + k]);
                    }
                    out += run;
                    i += run;
                    continue;
                }
                // The ASCII before the other character among the eight, which ends this loop,
                // rather than the same test again at each of them.
                do {
                    *out++ = static_cast<char>(chars[i]);
                } while (chars[++i] < 0x80U);
                continue;
            }
            *out++ = static_cast<char>(c);
        } else if (c < 0x800U) {
            // The two-byte mappings of three-byte characters (ɐ from Ɐ, å from the angstrom
            // sign), since runs of two-byte characters are listed whole, and the ASCII after
            // them, with no branch on which each is: both bytes are stored, and the second is
            // written over after ASCII.
            do {
                const char32_t each = chars[i];
                const bool two_bytes = each >= 0x80U;
                out[0] = static_cast<char>(two_bytes ? 0xC0U | each >> 6U : each);
                out[1] = static_cast<char>(0x80U | (each & 0x3FU));
                out += two_bytes ? 2 : 1;
            } while (++i < count && chars[i] < 0x800U);
            continue;
        } else if (c == utf8::replacement_character) {
            // Malformed bytes, often several together, all in the one form.
            do {
                put_replacement(out);
            } while (++i < count && chars[i] == utf8::replacement_character);
            continue;
        } else if (c < 0x10000U) {
            i = encode_three_byte_run(chars, i, count, out);
            continue;
        } else {
            if (c >= copied_run) {
                const char32_t place = chars[i + 1];
                const char* const from = slice + (place & ~run_place_flags);
                const std::size_t length = c & ~(copied_run | run_kind);
                const char32_t kind = c & (copied_run | run_kind);
                const bool starts_word = (place & run_starts_word) != 0;
                if (kind == copied_run) {
                    out = copy_run(from, from + length, slice_end, out);
                } else if (kind == mapped_run) {
                    const auto held = static_cast<three_byte_content>(
                        place >> three_byte_content_shift & three_byte_content_bits);
                    out = title_case_mapped_run(from, length, starts_word, held, out, kernels);
                } else if ((place & holds_malformed_bytes) != 0) {
                    out = kernels != nullptr && length >= kernels->block
                              ? title_case_ascii_with_malformed_by_blocks(
                                    from, length, slice_end, starts_word, out, *kernels)
                              : title_case_ascii_with_malformed(from, length, slice_end,
                                                                starts_word, out);
                } else {
                    out = title_case_run(from, length, slice_end, kind == plain_run, starts_word,
                                         out, kernels);
                }
                i += 2;
                continue;
            }
            out = utf8::encode(c, out);
        }
        ++i;
    }
    return out;
}

// Title case of the slice [at, limit) in one pass, each character written as it is read: without
// vectors to find the runs, a list of them would have every byte read twice, once for where its
// run ends and once to convert it. Whole words of ASCII and words of two-byte characters go as
// the runs' loops take them; the last word or character may run a few bytes past the limit, up
// to `end`. Returns the end of what it wrote.
char* title_case_in_one_pass(const char*& at_carried, const char* const limit,
                             const char* const end, bool& upper_carried, char* out) noexcept {
    constexpr auto width = static_cast<std::ptrdiff_t>(ascii_words::width);
    // Locals, which the compiler keeps in registers, where each character's mapping would wait
    // on a store and a load through the references.
    const char* at = at_carried;
    bool upper = upper_carried;
    // Words are read no further than this; the scratch room holds what they write past the limit.
    const char* const words_end = std::min(end, limit + width);
    static_assert(2 * width <= slice_overrun);
    const auto put_malformed = [&] {
        put_replacement(out);
        upper = false;
        ++at;
    };
    while (at < limit) {
        const auto lead = static_cast<unsigned char>(*at);
        if (lead < 0x80U) {
            if (end - at >= width && static_cast<unsigned char>(at[1]) < 0x80U) {
                if ((ascii_words::load(at) & ascii_words::high_bits) == 0) {
                    // Through a copy, so that `upper` itself need not live in memory.
                    bool words_upper = upper;
                    const std::size_t words =
                        title_case_ascii_words<ascii_words_among::other_characters>(
                            at, static_cast<std::size_t>(words_end - at), words_upper, out);
                    upper = words_upper;
                    at += words;
                    out += words;
                }
                // The ASCII that the next word begins with, if any: a space before Cyrillic, say.
                if (end - at >= width && static_cast<unsigned char>(*at) < 0x80U) {
                    const std::uint64_t word = ascii_words::load(at);
                    const std::size_t ascii = ascii_words::ascii_prefix(word);
                    ascii_words::store(title_case_word(word, ascii, upper), out);
                    at += ascii;
                    out += ascii;
                }
                continue;
            }
            out = title_case_ascii_byte(lead, upper, out);
            ++at;
        } else if (lead < 0xE0U) {
            if (end - at >= 2 && two_byte_character_word(ascii_words::load<std::uint16_t>(at))) {
                out = title_case_two_byte_word<pairs::tested>(at, words_end, upper, out);
            } else {
                put_malformed();
            }
        } else if (const std::uint32_t word =
                       end - at >= 4 ? ascii_words::load<std::uint32_t>(at) : 0;
                   plain_three_byte(word)) {
            // CJK, kana, Hangul, dashes and quotation marks: as they are, and only the last one's
            // word state counts.
            std::uint32_t last = word;
            for (;;) {
                ascii_words::store(last, out);
                out += 3;
                at += 3;
                if (end - at < 4 || at >= words_end) {
                    break;
                }
                const auto next = ascii_words::load<std::uint32_t>(at);
                if (!plain_three_byte(next)) {
                    break;
                }
                last = next;
            }
            upper = plain_separator(last & 0xFFU, last >> 8U & 0xFFU, last >> 16U & 0xFFU);
        } else if (mapped_rows.holds(word)) {
            // Greek with accents, Georgian: no separator among them.
            out = upper ? map_three_byte<upper_case>(word, out)
                        : map_three_byte<lower_case>(word, out);
            upper = false;
            at += 3;
        } else if (copied_four_byte(word)) {
            // Emoji and other characters past the case table, which separate no words.
            ascii_words::store(word, out);
            out += 4;
            at += 4;
            upper = false;
        } else if (utf8::never_starts_a_character(lead)) {
            put_malformed();
        } else if (const utf8::decoded read = utf8::decode(at, end); read.well_formed) {
            out = utf8::encode(title_case_character(read.character, upper), out);
            at += read.length;
        } else {
            put_malformed();
        }
    }
    at_carried = at;
    upper_carried = upper;
    return out;
}

// Title case of the slice [at, limit) into `written`, in two passes over its list; but where the
// first pass stops at a run of ASCII, a plain or a mapped run, the list so far is written and the
// vectors take the run in one pass, after which the list starts again. The mapped runs' kernel
// stops at a character it does not take inside the run (the numero sign, a letter of three
// bytes): past a long stretch, that character is listed and the kernel asked again, and where it
// then takes less than a block, a block is listed. Returns the end of what it wrote.
char* title_case_slice(const char*& at, const char* const limit, const char* const end, bool& upper,
                       character_list& chars, const simd::kernels* kernels, first_pass_asks& asks,
                       char* written) noexcept {
    if (kernels == nullptr) {
        return title_case_in_one_pass(at, limit, end, upper, written);
    }
    const char* list_limit = limit;
    // Whether the vectors are asked just past a character that stopped the mapped runs' kernel.
    bool resumed = false;
    for (;;) {
        const char* const listed = at;
        const std::size_t count =
            title_case_characters(at, list_limit, end, upper, chars, kernels, asks);
        written = encode_characters(listed, end, chars.data(), count, written, kernels);
        if (at >= limit) {
            return written;
        }
        if (at >= list_limit) {
            list_limit = limit;
            continue;
        }
        const std::size_t block = kernels->block;
        // The first pass stops where a run of the kind starts: ASCII, a two-byte character of a
        // mapped run, or a three-byte one of a plain run.
        const auto lead = static_cast<unsigned char>(*at);
        const bool ascii = lead < 0x80U;
        const bool mapped = !ascii && lead < 0xE0U;
        const auto left = static_cast<std::size_t>(limit - at);
        first_pass_asks::run_lengths& runs = ascii    ? asks.ascii_runs
                                             : mapped ? asks.mapped_runs
                                                      : asks.plain_runs;
        const std::size_t done = ascii ? kernels->title.ascii_run(at, left, upper, written)
                                 : mapped
                                     ? kernels->title.two_byte(at, left, upper, written)
                                     : kernels->title.plain_run(at, limit, end, upper, written);
        at += done;
        written += done;
        // Where they stopped a block or more short of the limit, the block from there holds
        // something they do not take; and they are not asked there again.
        const bool long_stretch = done >= first_pass_asks::run_lengths::long_run * block;
        if (static_cast<std::size_t>(limit - at) < block) {
            resumed = false;
        } else if (mapped && resumed && !long_stretch) {
            // Past the character that stopped it, it found more that it does not take (a capital
            // inside a word, say): a block is listed.
            list_limit = at + block;
            resumed = false;
        } else {
            runs.seen(done, true, block);
            resumed = mapped && long_stretch;
            if (!long_stretch) {
                runs.short_passes.blocked(at - done);
            } else {
                runs.short_passes.served();
                if (resumed) {
                    list_limit = at + 1;  // the character it stopped at
                }
            }
        }
        if (at < limit) {
            asks.one_pass_from = at + 1;
        }
    }
}

// The title case of a text that may be in title case already: what comes is compared with the text,
// and only from the first difference on is a new text written. Serves a sink as its string.
class rewritten_from_difference {
public:
    using value_type = char;

    explicit rewritten_from_difference(std::string_view original) noexcept : original_(original) {}

    [[nodiscard]] std::size_t size() const noexcept { return same_ ? matched_ : result_.size(); }
    [[nodiscard]] std::size_t capacity() const noexcept {
        return same_ ? original_.size() : result_.capacity();
    }
    void reserve(std::size_t size) { result_.reserve(size); }
    [[nodiscard]] char* data() noexcept { return result_.data(); }

    void append(const char* bytes, std::size_t size) {
        const std::string_view piece(bytes, size);
        if (same_) {
            if (original_.substr(matched_).starts_with(piece)) {
                matched_ += size;
                return;
            }
            same_ = false;
            result_.reserve(original_.size() + size);
            result_.assign(original_.substr(0, matched_));
        }
        result_.append(piece);
    }

    // Moves the new text into `text` unless it is the text itself.
    void replace(std::string& text) {
        if (same_ && matched_ == original_.size()) {
            return;
        }
        if (same_) {
            result_.assign(original_.substr(0, matched_));
        }
        text = std::move(result_);
    }

private:
    std::string_view original_;
    std::size_t matched_ = 0;
    bool same_ = true;
    std::string result_;
};

// Whether a text that starts with `first` may be one that title case leaves as it is: most short
// texts start with a letter, which tells at once that they are not.
constexpr bool may_be_left_by_title_case(char first) noexcept {
    const auto byte = static_cast<unsigned char>(first);
    return byte < 0x80U ? (byte | 0x20U) - 'a' >= 26U : byte >= 0xE2U;
}

// Whether title case leaves [at, end) as it is, whatever its words: it holds only ASCII that is
// no letter and well-formed plain three-byte characters (CJK, kana, Hangul, dashes, quotation
// marks), as dates, numbers and names of East Asia do. `word_at` gives the eight bytes from a
// character on, zeros past the end: a zero is ASCII, no letter and no continuation byte, so that
// nothing past the text counts.
template <class WordAt>
[[gnu::always_inline]] inline bool title_case_leaves(const char* at, const char* const end,
                                                     WordAt word_at) noexcept {
    while (at < end) {
        const std::uint64_t word = word_at(at);
        if ((word & 0x80U) != 0) {
            // Two characters of the caseless leads at once, as most of a name of East Asia is.
            constexpr std::uint64_t two_sequences = 0xC0C0F0C0C0F0U;
            if ((word & two_sequences) == 0x8080E08080E0U &&
                caseless_lead_pairs[(word & 0x0FU) | (word >> 20U & 0xF0U)]) {
                at += 6;
                continue;
            }
            if (!plain_three_byte(static_cast<std::uint32_t>(word))) {
                return false;
            }
            at += 3;
            continue;
        }
        const std::size_t ascii = ascii_words::ascii_prefix(word);
        const std::uint64_t letters =
            ascii_words::bytes_in_range(word | 0x20U * ascii_words::each_byte, 'a', 'z');
        if ((letters & ascii_words::first_bytes(ascii)) != 0) {
            return false;
        }
        at += ascii;
    }
    return true;
}

// The same for a short text. The words within its last eight bytes are that last word moved down,
// where a copy among zeros would have each read wait for the copy's stores to reach the cache: a
// read that spans two of them cannot take its bytes from either.
bool title_case_leaves(std::string_view text) noexcept {
    constexpr std::size_t width = ascii_words::width;
    const char* const end = text.data() + text.size();
    if (text.size() >= width) {
        return title_case_leaves(text.data(), end, [end](const char* at) {
            const auto left = static_cast<std::size_t>(end - at);
            return left >= width ? ascii_words::load(at) : ascii_words::load_last(end, left);
        });
    }
    std::array<char, 2 * width> padded{};
    copy_short(text.data(), text.size(), padded.data());
    return title_case_leaves(padded.data(), padded.data() + text.size(),
                             [](const char* at) { return ascii_words::load(at); });
}

// Whether the three-byte character that `word` starts with may stand in such a run: of a mapped
// row, or plain (CJK, kana, Hangul, dashes, quotation marks) and no separator, so that no
// character after one starts a word.
bool joins_short_run(std::uint32_t word) noexcept {
    return mapped_rows.holds(word) || plain_non_separator(word);
}

// The end of the stretch that a short text starts with of ASCII, well-formed two-byte characters
// and three-byte ones that join the run, those with a fourth byte after them in the text. A text
// that is all such, a name that mixes scripts, is one run: its title case needs no list. Apart
// from the short path: inlined there, its loop took such a name 1.1 times as long for fewer
// instructions, where the path's layout put it.
[[gnu::noinline]] const char* short_run_end(const char* at, const char* const end) noexcept {
    while (end - at >= 4) {
        const auto quad = ascii_words::load<std::uint32_t>(at);
        if ((quad & 0x80U) == 0) {
            // ASCII up to the next byte that is not, or all four.
            const std::uint32_t high = quad & 0x8080'8080U;
            at += high == 0 ? 4 : static_cast<unsigned>(std::countr_zero(high)) / 8;
        } else if (two_byte_characters_quad(quad)) {
            at += 4;
        } else if (two_byte_character_word(quad)) {
            at += 2;
        } else if (joins_short_run(quad)) {
            at += 3;
        } else {
            return at;
        }
    }
    while (at < end) {
        if (static_cast<unsigned char>(*at) < 0x80U) {
            ++at;
        } else if (end - at >= 2 && two_byte_character_word(ascii_words::load<std::uint16_t>(at))) {
            at += 2;
        } else {
            return at;
        }
    }
    return at;
}

// Title case of a short text, [at, end), into `out`, if it holds only ASCII and well-formed
// two-byte characters, as a name in Latin, Cyrillic or Greek does: each character's form is tested
// as it is converted, where a scan before would read the text twice. Returns the end of what it
// wrote, or null where the text holds anything else. ASCII goes a word at a time where eight
// bytes of it stand together, the rest of a word two characters at a time, each stored as four
// bytes, the fourth written over next.
char* title_case_simple_text(const char* at, const char* const end, char* out) noexcept {
    constexpr auto width = static_cast<std::ptrdiff_t>(ascii_words::width);
    bool upper = true;
    while (at < end) {
        const auto lead = static_cast<unsigned char>(*at);
        if (lead < 0x80U) {
            // Within a word of the end, where none may be read, a byte with its top bit set in
            // its place sends the ASCII a byte at a time.
            if (const std::uint64_t word = end - at >= width ? ascii_words::load(at) : 0x80U;
                (word & ascii_words::high_bits) == 0) {
                ascii_words::store(title_case_word(word, ascii_words::width, upper), out);
                at += width;
                out += width;
                continue;
            }
            out = title_case_ascii_byte(lead, upper, out);
            ++at;
            continue;
        }
        if (end - at < 2 || !two_byte_character_word(ascii_words::load<std::uint16_t>(at))) {
            return nullptr;
        }
        out = title_case_two_byte_word<pairs::tested>(at, end, upper, out);
    }
    return out;
}

// Both passes over a short text of several runs, into `room`. Apart, so that the list (16 KiB)
// is in this frame alone: the paths before it, which most short texts take, do not carry it, nor
// its stack probes where the compiler adds them for so large a frame (on Windows, say).
[[gnu::noinline]] std::string_view title_case_in_two_passes(std::string_view text,
                                                            short_text_room& room) noexcept {
    const char* const end = text.data() + text.size();
    character_list chars;
    const char* at = text.data();
    bool upper = true;
    first_pass_asks asks;
    const std::size_t count = title_case_characters(at, end, end, upper, chars, nullptr, asks);
    const char* const written =
        encode_characters(text.data(), end, chars.data(), count, room.data(), nullptr);
    return {room.data(), static_cast<std::size_t>(written - room.data())};
}

}  // namespace

std::string_view title_case_short(std::string_view text, short_text_room& room) noexcept {
    if (may_be_left_by_title_case(text.front()) && title_case_leaves(text)) {
        return text;
    }
    const char* const text_end = text.data() + text.size();
    const auto written_into_room = [&room](const char* written) {
        return std::string_view(room.data(), static_cast<std::size_t>(written - room.data()));
    };
    // A text that starts with a three-byte character (Greek with accents, say) is no such text.
    if (static_cast<unsigned char>(text.front()) < 0xE0U) {
        if (const char* const written = title_case_simple_text(text.data(), text_end, room.data());
            written != nullptr) {
            return written_into_room(written);
        }
    }
    // A text that is one run with three-byte characters, which the list would only hold, goes
    // through its run's loop.
    if (short_run_end(text.data(), text_end) == text_end) {
        return written_into_room(title_case_pairs<true>(text.data(), text_end, true, room.data()));
    }
    return title_case_in_two_passes(text, room);
}

void make_title(std::string& text) {
    if (text.empty()) {
        return;
    }
    if (text.size() <= short_text) {
        // A record's name or field, as most are: in one step, and copied back only where it
        // changed.
        short_text_room room;
        if (const std::string_view title = title_case_short(text, room);
            title.data() != text.data() && title != text) {
            text.assign(title);
        }
        return;
    }
    rewritten_from_difference title(text);
    sink out(title);
    bool upper = true;
    title_case_into(text, upper, out);
    title.replace(text);
}

void title_case_into(std::string_view text, bool& upper, sink& out) {
    character_list chars;
    // A short text goes through the portable code alone: a kernel's call would cost more than
    // it saves.
    const simd::kernels* const chosen = text.size() <= short_text ? nullptr : simd::chosen();
    const char* const end = text.data() + text.size();
    first_pass_asks asks;
    convert_in_slices(
        text.data(), end, out, [&, end](const char*& at, const char* limit, char* written) {
            return title_case_slice(at, limit, end, upper, chars, chosen, asks, written);
        });
}

}  // namespace text_case::detail
