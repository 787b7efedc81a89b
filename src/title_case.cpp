// Title case over bounded slices, the word state carried from one slice into the next, so that
// the working memory is the same for any text. Each slice is read once, every character written as
// it is read: by the portable loop, and where vectors serve, by them for whole blocks of each run
// they take.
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

// Each character is written in at most as many bytes as its mapping's UTF-8 form: a malformed
// byte of one as the three of U+FFFD, the most that any byte grows to.
static_assert(utf8::encoded_length(utf8::replacement_character) <= title_case_growth);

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

// Title case of the ASCII in `length` bytes from `from`, into `out`: its whole words, then, where
// a word holds another byte, the ASCII that it begins with (a space before a word of Cyrillic,
// say); returns how many bytes it converted. Each word is stored whole, the bytes past its ASCII
// to be written over next. The word state goes from word to word as the mark that the last byte
// leaves, which the next word's shift takes in, where a flag would be set and tested each time.
// Not inlined: within the loop over the characters the seven constants find no registers and are
// loaded anew in every turn.
[[gnu::noinline]] std::size_t title_case_ascii_words(const char* from, std::size_t length,
                                                     bool& upper, char* out) noexcept {
    constexpr std::size_t width = ascii_words::width;
    std::uint64_t carried = upper ? 0x80U : 0U;
    std::size_t done = 0;
    for (; length - done >= width; done += width) {
        const std::uint64_t word = ascii_words::load(from + done);
        const std::uint64_t separators = ascii_separators(word);
        ascii_words::store(title_cased_word(word, separators << 8U | carried), out + done);
        if ((word & ascii_words::high_bits) != 0) {
            if (const std::size_t ascii = ascii_words::ascii_prefix(word); ascii != 0) {
                carried = separators >> (8 * (ascii - 1)) & 0x80U;
                done += ascii;
            }
            break;
        }
        carried = separators >> 56U;
    }
    upper = carried != 0;
    return done;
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
// end its word, of the rest of the word two characters at a time and the last one alone, carrying
// `upper`; up to `end`.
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
    // The last character of a word of an odd count, or the one that ended the pairs: a separator
    // of two bytes, or one whose mapping is longer.
    if (!upper && end - at >= 2) {
        const auto pair = ascii_words::load<std::uint16_t>(at);
        if (read == pairs::known ? (pair & 0xE0U) == 0xC0U : two_byte_character_word(pair)) {
            const encoded_character& last = lower_pairs[utf8::two_byte_code(pair)];
            std::memcpy(out, last.data(), last.size());
            out += last[3] & encoded_length_bits;
            upper = (last[3] & separates_words) != 0;
            at += 2;
        }
    }
    return out;
}

// Title case of a mapped run, [at, run_end), carrying `upper`: a word's first character takes its
// upper-case mapping and the rest their lower-case one, two-byte characters two at a time. The
// run holds only whole characters of two and three bytes and ASCII bytes, so that a byte of 80 or
// more where a character may start is a lead whose range tells its length. Each character is
// stored as four bytes, the fourth written over next. Returns the end of what it wrote.
char* title_case_pairs(const char* at, const char* const run_end, bool upper, char* out) noexcept {
    while (at < run_end) {
        const auto lead = static_cast<unsigned char>(*at);
        if (lead < 0x80U) {
            out = title_case_ascii_byte(lead, upper, out);
            ++at;
            continue;
        }
        if (lead >= 0xE0U) {
            // No character of the mapped rows separates words, nor does its mapping: a stretch of
            // them, a word of Georgian or of Greek with accents, goes in a loop of its own.
            do {
                const auto word = ascii_words::load<std::uint32_t>(at);
                out = upper ? map_three_byte<upper_case>(word, out)
                            : map_three_byte<lower_case>(word, out);
                upper = false;
                at += 3;
            } while (at < run_end && static_cast<unsigned char>(*at) >= 0xE0U);
            continue;
        }
        out = title_case_two_byte_word<pairs::known>(at, run_end, upper, out);
    }
    return out;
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

// U+FFFD as UTF-8, stored as four bytes in one move, the fourth written over next.
inline constexpr std::array<char, 4> encoded_replacement{'\xEF', '\xBF', '\xBD', '\0'};
inline constexpr std::size_t replacement_length = 3;
static_assert(utf8::encoded_length(utf8::replacement_character) == replacement_length);

inline void put_replacement(char*& out) noexcept {
    std::memcpy(out, encoded_replacement.data(), encoded_replacement.size());
    out += replacement_length;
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

// Title case of the slice [at, limit) in one pass by the portable code, each character written as
// it is read. Whole words of ASCII and words of two-byte characters go as the runs' loops take
// them; the last word or character may run a few bytes past the limit, up to `end`. It stops
// early at a malformed byte at or past `malformed_stop`, for the vectors to be asked there. Where
// `vectors` are given, they take each stretch of ASCII a block at a time. Returns the end of what
// it wrote.
char* title_case_in_one_pass(const char*& at_carried, const char* const limit,
                             const char* const end, bool& upper_carried, char* out,
                             const char* const malformed_stop,
                             const simd::kernels* vectors = nullptr) noexcept {
    constexpr auto width = static_cast<std::ptrdiff_t>(ascii_words::width);
    // Locals, which the compiler keeps in registers, where each character's mapping would wait
    // on a store and a load through the references.
    const char* at = at_carried;
    bool upper = upper_carried;
    // Words are read no further than this; the scratch room holds what they write past the limit.
    const char* const words_end = std::min(end, limit + width);
    static_assert(2 * width <= slice_overrun);
    while (at < limit) {
        // A malformed byte, as U+FFFD, which separates no words.
        const auto put_malformed = [&] {
            if (at >= malformed_stop) {
                return false;
            }
            put_replacement(out);
            upper = false;
            ++at;
            return true;
        };
        const auto lead = static_cast<unsigned char>(*at);
        if (lead < 0x80U) {
            // A lone byte or two between other characters (a space, a comma and a space) go one
            // at a time, for less than the words' call.
            if (words_end - at >= width && ascii_words::ascii_prefix(ascii_words::load(at)) > 2) {
                // Through a copy, so that `upper` itself need not live in memory.
                bool words_upper = upper;
                const auto left = static_cast<std::size_t>(words_end - at);
                const std::size_t ascii =
                    vectors != nullptr && left >= vectors->block
                        ? vectors->title.ascii_stretch(at, left, words_upper, out)
                        : title_case_ascii_words(at, left, words_upper, out);
                upper = words_upper;
                at += ascii;
                out += ascii;
                continue;
            }
            out = title_case_ascii_byte(lead, upper, out);
            ++at;
        } else if (lead < 0xE0U) {
            if (end - at >= 2 && two_byte_character_word(ascii_words::load<std::uint16_t>(at))) {
                out = title_case_two_byte_word<pairs::tested>(at, words_end, upper, out);
            } else if (!put_malformed()) {
                break;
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
            if (!put_malformed()) {
                break;
            }
        } else if (const utf8::decoded read = utf8::decode(at, end); read.well_formed) {
            out = utf8::encode(title_case_character(read.character, upper), out);
            at += read.length;
        } else if (!put_malformed()) {
            break;
        }
    }
    at_carried = at;
    upper_carried = upper;
    return out;
}

// The ASCII with malformed bytes that title_case_ascii_with_malformed_by_blocks pays for: its
// chunks' setup costs more than the portable code's words over a stretch between two words of
// another script, and far less over text of a single-byte encoding, which is all such.
inline constexpr std::size_t shortest_malformed_by_blocks = 256;

// What the vectors take from `at`, by its first byte: whole blocks of ASCII, of ASCII with
// punctuation and CJK (a plain run), or of two-byte characters with the ASCII between them (a
// mapped run). Each kernel title-cases as it reads, carrying `upper`, and takes nothing where its
// first block holds anything else. Returns how many bytes they read, and moves `out` past what
// they wrote, as many.
std::size_t title_case_blocks_at(const char* at, const char* const limit, const char* const end,
                                 bool& upper, char*& out, const simd::kernels& kernels) noexcept {
    const simd::title_kernel& title = kernels.title;
    const auto left = static_cast<std::size_t>(limit - at);
    const auto one_for_one = [&out](std::size_t done) {
        out += done;
        return done;
    };
    const auto lead = static_cast<unsigned char>(*at);
    if (lead < 0x80U) {
        if (title.ascii_run != nullptr) {
            if (const std::size_t done = title.ascii_run(at, left, upper, out); done != 0) {
                return one_for_one(done);
            }
        } else if (const char* const ascii = title.ascii_end(at, limit, end);
                   static_cast<std::size_t>(ascii - at) >= kernels.block) {
            return one_for_one(title.ascii(at, static_cast<std::size_t>(ascii - at), upper, out));
        }
        // Where punctuation or CJK follows, a plain run; where Cyrillic does, a mapped one.
        if (const std::size_t done = title.plain_run(at, limit, end, upper, out); done != 0) {
            return one_for_one(done);
        }
        return one_for_one(title.two_byte(at, left, upper, out));
    }
    if (lead < 0xE0U && utf8::two_byte_character(at, end) != 0) {
        return one_for_one(title.two_byte(at, left, upper, out));
    }
    if (plain_three_byte_within(at, end)) {
        return one_for_one(title.plain_run(at, limit, end, upper, out));
    }
    return 0;
}

// Title case of the ASCII with malformed bytes among it from the malformed byte at `at`, where the
// vectors take a long stretch of it: text of a single-byte encoding read as UTF-8. Returns how
// many bytes they read, and moves `out` past what they wrote, each malformed byte as U+FFFD.
std::size_t title_case_malformed_blocks_at(const char* at, const char* const limit,
                                           const char* const end, bool& upper, char*& out,
                                           const simd::kernels& kernels) noexcept {
    // The blocks end with ASCII, whose last byte tells the word state after them.
    const char* const run_end = kernels.title.malformed_end(at, limit, end);
    const auto length = static_cast<std::size_t>(run_end - at);
    if (length < shortest_malformed_by_blocks) {
        return 0;
    }
    out = title_case_ascii_with_malformed_by_blocks(at, length, end, upper, out, kernels);
    upper = unicode::ascii_separator(static_cast<unsigned char>(run_end[-1]));
    return length;
}

// When the vectors are asked, from slice to slice of a text: for runs of the scripts, and apart,
// for malformed bytes among ASCII, whose kernel decodes what it cannot tell by the bytes' form:
// where they stand among other scripts it seldom takes a stretch, while the others take theirs.
struct vector_asks {
    back_off runs;
    back_off malformed;
};

// Title case of the slice [at, limit) in one pass, into `out`: where the vectors serve, they are
// asked at the start of each run, and the portable code takes at least a character after each
// call, for the vectors stop where their block holds what they do not take; where they took less
// than a block, the portable code goes on alone for the back-off's stretch. Every byte is read
// once. Returns the end of what it wrote.
char* title_case_slice(const char*& at, const char* const limit, const char* const end, bool& upper,
                       const simd::kernels* kernels, vector_asks& asks, char* out) noexcept {
    if (kernels == nullptr) {
        return title_case_in_one_pass(at, limit, end, upper, out, limit);
    }
    // The vectors are asked where two blocks are left to read, and one to take.
    const auto blocks = 2 * static_cast<std::ptrdiff_t>(kernels->block);
    const auto ask = [&](back_off& asked, std::size_t done) {
        at += done;
        if (done >= kernels->block) {
            asked.served();
        } else {
            asked.blocked(at);
        }
        if (at < limit) {
            out = title_case_in_one_pass(at, at + 1, end, upper, out, limit, kernels);
        }
    };
    while (at < limit) {
        if (limit - at < blocks || end - at < blocks) {
            return title_case_in_one_pass(at, limit, end, upper, out, limit, kernels);
        }
        if (const char* const rest = asks.runs.resting_until(at, limit); rest != at) {
            out = title_case_in_one_pass(at, rest, end, upper, out,
                                         asks.malformed.resting_until(at, rest), kernels);
            if (at < rest) {
                // It stopped at a malformed byte, where that kernel may be asked.
                ask(asks.malformed,
                    title_case_malformed_blocks_at(at, limit, end, upper, out, *kernels));
            }
            continue;
        }
        ask(asks.runs, title_case_blocks_at(at, limit, end, upper, out, *kernels));
    }
    return out;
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
// that is all such, a name that mixes scripts, is one run, which the mapped run's loop takes with
// no test for other characters. Apart from the short path: inlined there, its loop took such a
// name 1.1 times as long for fewer instructions, where the path's layout put it.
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

// Title case of a short text of several runs, into `room`.
[[gnu::noinline]] std::string_view title_case_mixed_short(std::string_view text,
                                                          short_text_room& room) noexcept {
    const char* at = text.data();
    const char* const end = text.data() + text.size();
    bool upper = true;
    const char* const written = title_case_in_one_pass(at, end, end, upper, room.data(), end);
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
    // A text that is one run with three-byte characters goes through its run's loop.
    if (short_run_end(text.data(), text_end) == text_end) {
        return written_into_room(title_case_pairs(text.data(), text_end, true, room.data()));
    }
    return title_case_mixed_short(text, room);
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
    // A short text goes through the portable code alone: a kernel's call would cost more than
    // it saves.
    const simd::kernels* const chosen = text.size() <= short_text ? nullptr : simd::chosen();
    const char* const end = text.data() + text.size();
    vector_asks asks;
    convert_in_slices(text.data(), end, out,
                      [&, end](const char*& at, const char* limit, char* written) {
                          return title_case_slice(at, limit, end, upper, chosen, asks, written);
                      });
}

}  // namespace text_case::detail
