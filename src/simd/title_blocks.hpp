// The title-case kernels, written once over a vector set: blocks of ASCII title-cased with their
// word state carried, and runs of ASCII, of plain characters, of two-byte characters and of ASCII
// with malformed bytes title-cased as they are read.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "../ascii_words.hpp"
#include "../case_rules.hpp"
#include "../encoded_mappings.hpp"
#include "../unicode.hpp"
#include "../utf8.hpp"
#include "case_blocks.hpp"
#include "tables.hpp"
#include "vector.hpp"

namespace text_case::detail::simd {

// The separator of ASCII whose low four bits are the entry's place, 0x80 where none is: the
// hyphen-minus shares its low four bits with the carriage return, and is tested apart.
inline constexpr nibble_table ascii_separator_by_low_bits = [] {
    nibble_table table{};
    table.fill(0x80);
    for (unsigned byte = 0; byte < 0x80; ++byte) {
        if (unicode::ascii_separator(byte) && byte != '-') {
            if (table[byte & 0x0FU] != 0x80) {
                throw "two separators of ASCII share their low four bits";
            }
            table[byte & 0x0FU] = static_cast<std::uint8_t>(byte);
        }
    }
    return table;
}();

// 0xFF at each byte of a block that is ASCII white space or hyphen-minus.
template <class V>
[[gnu::always_inline]] inline typename V::vector ascii_separators(
    typename V::vector bytes) noexcept {
    const typename V::vector hyphens = V::equal8(bytes, V::splat8('-'));
    if constexpr (nibble_lookup_set<V>) {
        // No byte of 0x80 or more equals its entry, 0 or one of those above.
        return V::bit_or(V::equal8(V::lookup_low_nibble(ascii_separator_by_low_bits, bytes), bytes),
                         hyphens);
    } else {
        return V::bit_or(V::in_range_u8(bytes, '\t', '\r'),
                         V::bit_or(V::equal8(bytes, V::splat8(' ')), hyphens));
    }
}

// A letter's case is its bit 0x20: clear in a capital, set in a small letter.
inline constexpr int case_bit = 0x20;

// 0xFF at each ASCII letter of a block, of either case.
template <class V>
[[gnu::always_inline]] inline typename V::vector ascii_letters(typename V::vector bytes) noexcept {
    return V::in_range_u8(V::bit_or(bytes, V::splat8(case_bit)), 'a', 'z');
}

// A block with its `letters` title-cased: a letter at one of the `starts` of words takes its
// capital, any other letter its small letter.
template <class V>
[[gnu::always_inline]] inline typename V::vector title_cased_at(
    typename V::vector bytes, typename V::vector letters, typename V::vector starts) noexcept {
    using vector = typename V::vector;
    const vector bit = V::splat8(case_bit);
    const vector wanted = V::bit_andnot(starts, bit);
    return V::bit_xor(bytes, V::bit_and(letters, V::bit_xor(V::bit_and(bytes, bit), wanted)));
}

// The same where a byte starts a word when the byte before it ends a separator (the first byte,
// where `upper` says so). No case mapping changes a separator.
template <class V>
[[gnu::always_inline]] inline typename V::vector title_cased(typename V::vector bytes,
                                                             typename V::vector letters,
                                                             typename V::vector separators,
                                                             bool upper) noexcept {
    return title_cased_at<V>(bytes, letters,
                             V::bit_or(V::shift_in_byte(separators), V::first_byte(upper)));
}

// Title case of the block of ASCII at `at`, not a run's first, into `out`: its separators are
// read again a byte back, as title_plain_block reads them, rather than moved across from the block
// before: a load where SSE2 would take three instructions and AVX2 two.
template <class V>
[[gnu::always_inline]] inline void title_ascii_block(const char* at, char* out) noexcept {
    const typename V::vector bytes = V::load(at);
    const typename V::vector starts = ascii_separators<V>(V::load(at - 1));
    V::store(out, title_cased_at<V>(bytes, ascii_letters<V>(bytes), starts));
}

// Whether a kernel's blocks are known to be ASCII, or tested for it as they are read.
enum class ascii_blocks { known, tested };

// Title case of whole blocks of a run of ASCII: a byte starts a word when the byte before it is a
// separator (tab to carriage return, space, hyphen-minus). Two blocks a turn, for the loop's own
// count and test cost a tenth of a block's work. With `tested`, the blocks are taken while their
// top bits show ASCII, read once (see the `ascii_run` kernel's contract).
template <class V, ascii_blocks read = ascii_blocks::known>
std::size_t title_ascii(const char* from, std::size_t length, bool& upper, char* out) noexcept {
    using vector = typename V::vector;
    constexpr bool tested = read == ascii_blocks::tested;
    if (length < V::width) {
        return 0;
    }
    const vector first = V::load(from);
    if (tested && V::high_bits(first) != 0) {
        return 0;
    }
    V::store(out,
             title_cased<V>(first, ascii_letters<V>(first), ascii_separators<V>(first), upper));
    std::size_t done = V::width;
    for (; length - done >= 2 * V::width &&
           (!tested ||
            V::high_bits(V::bit_or(V::load(from + done), V::load(from + done + V::width))) == 0);
         done += 2 * V::width) {
        title_ascii_block<V>(from + done, out + done);
        title_ascii_block<V>(from + done + V::width, out + done + V::width);
    }
    if (length - done >= V::width && (!tested || V::high_bits(V::load(from + done)) == 0)) {
        title_ascii_block<V>(from + done, out + done);
        done += V::width;
    }
    upper = unicode::ascii_separator(static_cast<unsigned char>(from[done - 1]));
    return done;
}

// See the `ascii_stretch` kernel's contract: blocks read once, each stored whole, the word state
// carried from one to the next by its last byte's separator, and of the block that holds another
// byte, its ASCII counted.
template <class V>
std::size_t title_ascii_stretch(const char* from, std::size_t length, bool& upper,
                                char* out) noexcept {
    using vector = typename V::vector;
    std::size_t done = 0;
    for (; length - done >= V::width; done += V::width) {
        const vector bytes = V::load(from + done);
        const vector separators = ascii_separators<V>(bytes);
        V::store(out + done, title_cased<V>(bytes, ascii_letters<V>(bytes), separators, upper));
        const mask_of<V> separator_bits = V::high_bits(separators);
        if (const mask_of<V> other = V::high_bits(bytes); other != 0) {
            if (const unsigned ascii = count_trailing_zeros<V>(other); ascii != 0) {
                upper = (separator_bits >> (ascii - 1) & 1U) != 0;
                done += ascii;
            }
            return done;
        }
        upper = (separator_bits >> (V::width - 1) & 1U) != 0;
    }
    return done;
}

// The end of whole blocks of ASCII from `at`, four or two at a time where it can: it looks no
// further than `limit`, reading whole blocks up to `end`. (Four blocks are as many loads as a
// processor makes in two cycles, and their test costs little more than that of two.)
template <class V>
const char* ascii_blocks_end(const char* at, const char* limit, const char* end) noexcept {
    constexpr auto width = static_cast<std::ptrdiff_t>(V::width);
    const auto two_blocks = [](const char* from) {
        return V::bit_or(V::load(from), V::load(from + width));
    };
    while (limit - at >= 4 * width && end - at >= 4 * width &&
           V::high_bits(V::bit_or(two_blocks(at), two_blocks(at + 2 * width))) == 0) {
        at += 4 * width;
    }
    while (limit - at > width && end - at >= 2 * width && V::high_bits(two_blocks(at)) == 0) {
        at += 2 * width;
    }
    while (at < limit && end - at >= width && V::high_bits(V::load(at)) == 0) {
        at += width;
    }
    return at;
}

// The end of whole blocks of ASCII and malformed bytes from `at`: see the kernel's contract. A
// block of text of a single-byte encoding shows at once that none of its bytes starts a
// well-formed character, for none of its leads has a continuation byte after it; a lead that has
// one (a character cut short, a surrogate, a two-byte character) is decoded. Every byte before
// the first well-formed character is ASCII or malformed, so the block it stands in is taken up
// to it too: a word of another script among malformed bytes is then found where it starts, not
// again by the portable code from the last whole block.
template <class V>
const char* malformed_blocks_end(const char* at, const char* limit, const char* end) noexcept {
    constexpr auto width = static_cast<std::ptrdiff_t>(V::width);
    const char* ascii_end = at;
    while (limit - at >= width && end - at > width) {
        const typename V::vector bytes = V::load(at);
        mask_of<V> ascii = first_bytes<V>(V::width) & ~V::high_bits(bytes);
        for (mask_of<V> continued = V::high_bits(V::bit_and(
                 V::in_range_u8(bytes, 0xC2, 0xF4), V::in_range_u8(V::load(at + 1), 0x80, 0xBF)));
             continued != 0; continued &= continued - 1) {
            const auto lead = static_cast<unsigned>(std::countr_zero(continued));
            if (utf8::decode(at + lead, end).well_formed) {
                ascii &= first_bytes<V>(lead);
                return ascii != 0 ? at + std::bit_width(ascii) : ascii_end;
            }
        }
        if (ascii != 0) {
            ascii_end = at + std::bit_width(ascii);
        }
        at += width;
    }
    return ascii_end;
}

// 0xFF at the last byte of each separator in a block of ASCII and two-byte characters, whose
// bytes before each are `previous`: ASCII white space and hyphen-minus, and the next line, the
// no-break space and the soft hyphen (C2 85, C2 A0, C2 AD) and the Armenian hyphen (D6 8A).
template <class V>
[[gnu::always_inline]] inline typename V::vector two_byte_separators(
    typename V::vector bytes, typename V::vector previous) noexcept {
    using vector = typename V::vector;
    const auto is = [](vector v, int value) { return V::equal8(v, V::splat8(value)); };
    const vector latin_1 =
        V::bit_and(is(previous, 0xC2),
                   V::bit_or(V::bit_or(is(bytes, 0x85), is(bytes, 0xA0)), is(bytes, 0xAD)));
    const vector armenian = V::bit_and(is(previous, 0xD6), is(bytes, 0x8A));
    return V::bit_or(ascii_separators<V>(bytes), V::bit_or(latin_1, armenian));
}

// The basic Cyrillic letters of a block in title case, by their bytes: each small letter's
// capital differs from it in bits alone, а to п (D0 B0 to BF) from А to П (D0 90 to 9F) in the
// second byte's 0x20, р to я (D1 80 to 8F) from Р to Я (D0 A0 to AF) in the lead's 0x01 and the
// second byte's 0x20, ѐ to џ (D1 90 to 9F) from Ѐ to Џ (D0 80 to 8F) in the lead's 0x01 and the
// second byte's 0x10. Most words of Russian start with those and go on with them, and then no
// table is read and the kernel does not stop at a word in capitals.
template <class V>
struct cyrillic_title {
    typename V::vector bytes;         // the block with those letters turned
    typename V::vector taken_starts;  // 0xFF at the leads that start a word and were taken
    typename V::vector taken_inside;  // 0xFF at the leads of those inside words, turned or not
};

// `starting_leads` and `inner_leads` have 0xFF at the leads that start a word and at the others.
template <class V>
[[gnu::always_inline]] inline cyrillic_title<V> cyrillic_in_title_case(
    typename V::vector bytes, typename V::vector starting_leads,
    typename V::vector inner_leads) noexcept {
    using vector = typename V::vector;
    const vector after_lead = V::shift_out_byte(bytes);
    const vector d0 = V::equal8(bytes, V::splat8(0xD0));
    const vector d1_letter =
        V::bit_and(V::equal8(bytes, V::splat8(0xD1)), V::in_range_u8(after_lead, 0x80, 0x9F));
    const vector small =
        V::bit_or(V::bit_and(d0, V::in_range_u8(after_lead, 0xB0, 0xBF)), d1_letter);
    const vector capitals_inside =
        V::bit_and(V::bit_and(inner_leads, d0), V::in_range_u8(after_lead, 0x80, 0xAF));
    const vector turned = V::bit_or(V::bit_and(starting_leads, small), capitals_inside);
    // The lead turns between D0 and D1 for р to я and ѐ to џ (all of D1) and their capitals Р to Я
    // and Ѐ to Џ (the second bytes of D0 without 0x10); а to п and А to П keep it.
    const vector lead_flips = V::bit_and(
        turned,
        V::bit_or(d1_letter, V::equal8(V::bit_and(after_lead, V::splat8(0x10)), V::zero())));
    const vector after_turned = V::shift_in_byte(turned);
    const vector ten =
        V::bit_and(after_turned, V::select(V::shift_in_byte(d0), V::in_range_u8(bytes, 0x80, 0x8F),
                                           V::in_range_u8(bytes, 0x90, 0x9F)));
    const vector flips =
        V::bit_or(V::bit_or(V::bit_and(V::bit_andnot(ten, after_turned), V::splat8(0x20)),
                            V::bit_and(ten, V::splat8(0x10))),
                  V::bit_and(lead_flips, V::splat8(0x01)));
    const vector basic_letters = V::bit_or(d0, d1_letter);
    return {V::bit_xor(bytes, flips), V::bit_and(starting_leads, basic_letters),
            V::bit_and(inner_leads, basic_letters)};
}

// 0xFF at each byte of `third` that, with the byte of `second` before it, ends a space or hyphen of
// General Punctuation after a lead E2: U+2000 to U+200A, U+2010, U+2011, U+2028, U+2029, U+202F
// (E2 80) and U+205F (E2 81).
template <class V>
[[gnu::always_inline]] inline typename V::vector general_punctuation_separators(
    typename V::vector second, typename V::vector third) noexcept {
    using vector = typename V::vector;
    const auto is = [](vector v, int value) { return V::equal8(v, V::splat8(value)); };
    const vector after_80 =
        V::bit_or(V::bit_or(V::in_range_u8(third, 0x80, 0x8A), V::in_range_u8(third, 0x90, 0x91)),
                  V::bit_or(V::in_range_u8(third, 0xA8, 0xA9), is(third, 0xAF)));
    return V::bit_or(V::bit_and(is(second, 0x80), after_80),
                     V::bit_and(is(second, 0x81), is(third, 0x9F)));
}

// Of the leads of a block's typographic punctuation (E2 80 to E2 82), the bits of those whose
// three bytes lie in the block and make a space or a hyphen.
template <class V>
[[gnu::always_inline]] inline mask_of<V> separating_punctuation(typename V::vector bytes) noexcept {
    const typename V::vector second = V::shift_out_byte(bytes);
    return V::high_bits(general_punctuation_separators<V>(second, V::shift_out_byte(second)));
}

// Title case of whole blocks of such a run, `length` bytes at `from`, into `out`, carrying
// `upper`, where the characters inside words keep their bytes, as the small letters of one
// script do (with the Latin-1 signs among them). A character starts a word where the one before
// it is a separator, which no mapping makes or unmakes; those take their upper case, an ASCII
// letter by its case bit, a two-byte character from the table of encoded mappings, as few a block
// as a text has words, and the basic Cyrillic letters by their bytes, capitals inside words too.
// Typographic punctuation of three bytes, which a mapped run holds only where it separates no
// words, passes as it is. A block ends where its whole characters do, and the next starts there.
// The kernel stops at a block with another character inside a word that lower case changes (a
// capital of another script, or letters of two scripts), at a capital of another length, or where
// less than a block is left, and the portable code goes on. Returns how many bytes it wrote.
template <class V>
std::size_t title_two_byte(const char* from, std::size_t length, bool& upper, char* out) noexcept {
    using vector = typename V::vector;
    std::size_t done = 0;
    while (length - done >= V::width) {
        const char* const block = from + done;
        const vector bytes = V::load(block);
        const vector is_lead = V::in_range_u8(bytes, 0xC2, 0xDF);
        const mask_of<V> leads = V::high_bits(is_lead);
        const mask_of<V> non_ascii = V::high_bits(bytes);
        const mask_of<V> continuations = V::high_bits(V::in_range_u8(bytes, 0x80, 0xBF));
        unsigned usable = whole_two_byte_prefix<V>(non_ascii, leads, continuations);
        if (usable + 1 < V::width) {
            // It may have stopped at typographic punctuation (dashes, quotation marks, the
            // ellipsis), which no mapping changes; the spaces and hyphens among it, which the
            // block's separators (of ASCII and of two bytes) leave out, end the block.
            mask_of<V> punctuation =
                punctuation_leads<V>(bytes, V::high_bits(V::equal8(bytes, V::splat8(0xE2))));
            if (punctuation != 0) {
                punctuation &= ~separating_punctuation<V>(bytes);
            }
            usable = whole_characters_prefix<V>(non_ascii, leads, punctuation, continuations);
        }
        const mask_of<V> usable_bytes = first_bytes<V>(usable);
        const vector previous = V::shift_in_byte(bytes);
        const vector separators = two_byte_separators<V>(bytes, previous);
        const vector starts = V::bit_or(V::shift_in_byte(separators), V::first_byte(upper));
        const vector starting_lead_bytes = V::bit_and(starts, is_lead);
        const mask_of<V> starting_leads = V::high_bits(starting_lead_bytes) & usable_bytes;
        const cyrillic_title<V> cyrillic =
            cyrillic_in_title_case<V>(bytes, starting_lead_bytes, V::bit_andnot(starts, is_lead));
        const mask_of<V> inner_ends =
            (leads & usable_bytes & ~starting_leads & ~V::high_bits(cyrillic.taken_inside)) << 1U;
        if (inner_ends != 0 && !all_unchanged_in_group<V, lower_case>(
                                   leads_of_block<V>(block, bytes, is_lead, usable_bytes), bytes,
                                   previous, inner_ends)) {
            break;
        }
        V::store(out + done, title_cased_at<V>(cyrillic.bytes, ascii_letters<V>(bytes), starts));
        for (mask_of<V> left = starting_leads & ~V::high_bits(cyrillic.taken_starts); left != 0;
             left &= left - 1) {
            const unsigned at = count_trailing_zeros<V>(left);
            const encoded_character& capital = encoded_two_byte<upper_case>[utf8::two_byte_code(
                ascii_words::load<std::uint16_t>(block + at))];
            if (capital[3] != 2) {
                usable = at;
                break;
            }
            std::memcpy(out + done + at, capital.data(), 2);
        }
        if (usable == 0) {
            break;
        }
        upper = (V::high_bits(separators) >> (usable - 1) & 1U) != 0;
        done += usable;
    }
    return done;
}

// A plain run is ASCII with plain three-byte characters: those of the caseless leads (CJK, kana,
// Hangul) and of U+2000 to U+20BF (E2 80 to E2 82: dashes, quotation marks, the ellipsis, currency
// signs), which no mapping changes. Such a run is title-cased as it is copied, its ASCII letters
// by the word state that its separators leave.

// A block's bytes that may be in such a run: leads of the caseless blocks, and E2 where the next
// byte is 80 to 82 (read by a second load, for the block's last byte too); continuation bytes;
// and any other that is not ASCII.
template <class V>
[[gnu::always_inline]] inline typename caseless_blocks<V>::marks plain_marks(
    const char* at) noexcept {
    using vector = typename V::vector;
    const vector bytes = V::load(at);
    const vector punctuation =
        V::bit_and(V::equal8(bytes, V::splat8(0xE2)), V::in_range_u8(V::load(at + 1), 0x80, 0x82));
    return caseless_blocks<V>::marks_with_leads(
        bytes, V::bit_or(caseless_lead_bytes<V>(bytes), punctuation));
}

// 0xFF at the last byte of each three-byte separator that a plain run can hold, given each byte
// with the two before it: the spaces U+2000 to U+200A, the hyphens U+2010 and U+2011, U+2028,
// U+2029, U+202F, U+205F, the ideographic space U+3000 and the katakana middle dot U+30FB. Apart
// from the loop, so that its many constants do not crowd the loop's out of registers.
template <class V>
[[gnu::noinline]] typename V::vector three_byte_separators(typename V::vector lead,
                                                           typename V::vector second,
                                                           typename V::vector bytes) noexcept {
    using vector = typename V::vector;
    const auto is = [](vector v, int value) { return V::equal8(v, V::splat8(value)); };
    const vector cjk = is(lead, 0xE3);
    const vector ideographic_space = V::bit_and(V::bit_and(cjk, is(second, 0x80)), is(bytes, 0x80));
    const vector middle_dot = V::bit_and(V::bit_and(cjk, is(second, 0x83)), is(bytes, 0xBB));
    return V::bit_or(V::bit_and(is(lead, 0xE2), general_punctuation_separators<V>(second, bytes)),
                     V::bit_or(ideographic_space, middle_dot));
}

// 0xFF at the last byte of each separator among `bytes`, whose two bytes before each are `lead`
// and `second`: ASCII white space and hyphen-minus, and the three-byte ones where a lead E2 or E3
// stands among `lead`.
template <class V>
[[gnu::always_inline]] inline typename V::vector plain_separators(
    typename V::vector lead, typename V::vector second, typename V::vector bytes) noexcept {
    const typename V::vector separators = ascii_separators<V>(bytes);
    const typename V::vector spaces_or_cjk =
        V::equal8(V::bit_and(lead, V::splat8(0xFE)), V::splat8(0xE2));
    return V::high_bits(spaces_or_cjk) == 0
               ? separators
               : V::bit_or(separators, three_byte_separators<V>(lead, second, bytes));
}

// 0xFF at each byte of a block of such a run, at `block`, after a separator, where it matters: at
// the block's letters, `letter_bits`. A letter after a three-byte character is most often after a
// quotation mark or CJK, which separate no words: those few are looked at one by one, and only
// where one does separate is the whole block tested for the three-byte separators.
template <class V>
[[gnu::always_inline]] inline typename V::vector plain_starts(const char* block,
                                                              mask_of<V> letter_bits) noexcept {
    const typename V::vector before = V::load(block - 1);
    if (const mask_of<V> after_three_bytes = letter_bits & V::high_bits(before);
        after_three_bytes != 0) [[unlikely]] {
        for (mask_of<V> left = after_three_bytes; left != 0; left &= left - 1) {
            if (plain_separates_before(block + std::countr_zero(left))) {
                return plain_separators<V>(V::load(block - 3), V::load(block - 2), before);
            }
        }
    }
    return ascii_separators<V>(before);
}

// Title case of a plain run's first block, at `from`, into `out`, given `upper`: it starts at a
// character, so that its separators lie within it.
template <class V>
[[gnu::always_inline]] inline void title_plain_first_block(const char* from, bool upper,
                                                           char* out) noexcept {
    const typename V::vector first = V::load(from);
    const typename V::vector separators = plain_separators<V>(
        V::shift_in_byte(V::shift_in_byte(first)), V::shift_in_byte(first), first);
    V::store(out, title_cased<V>(first, ascii_letters<V>(first), separators, upper));
}

// Title case of the block at `at` of a plain run, not its first, into `out`. A block without ASCII
// letters (CJK, most of the time) is copied as it is, wherever it starts and ends.
template <class V>
[[gnu::always_inline]] inline void title_plain_block(const char* at, char* out) noexcept {
    const typename V::vector bytes = V::load(at);
    const typename V::vector letters = ascii_letters<V>(bytes);
    const mask_of<V> letter_bits = V::high_bits(letters);
    if (letter_bits == 0) {
        V::store(out, bytes);
        return;
    }
    V::store(out, title_cased_at<V>(bytes, letters, plain_starts<V>(at, letter_bits)));
}

// See the kernel's contract. Each block is tested for what a plain run holds and written as it is
// read; two blocks share one test of their characters' bounds where they can.
template <class V>
std::size_t title_plain_run(const char* from, const char* limit, const char* end, bool& upper,
                            char* out) noexcept {
    using blocks_read = caseless_blocks<V>;
    constexpr auto width = static_cast<std::ptrdiff_t>(V::width);
    // A block is tested with the byte after it: none starts past `last`.
    if (limit - from < width || end - from <= width) {
        return 0;
    }
    const char* const last = std::min(limit - width, end - width - 1);
    blocks_read blocks;
    if (!blocks.hold_only_those(plain_marks<V>(from), V::width)) {
        return 0;
    }
    blocks.take();
    title_plain_first_block<V>(from, upper, out);
    const char* at = from + width;
    if constexpr (2 * V::width <= 64) {
        while (last - at >= width) {
            // Two blocks of ASCII with no character cut before them pass by their top bits.
            if (blocks.carries() ||
                V::high_bits(V::bit_or(V::load(at), V::load(at + width))) != 0) {
                if (!blocks.hold_only_those(
                        blocks_read::joined(plain_marks<V>(at), plain_marks<V>(at + width)),
                        2 * V::width)) {
                    break;
                }
                blocks.take();
            }
            title_plain_block<V>(at, out + (at - from));
            title_plain_block<V>(at + width, out + (at - from) + width);
            at += 2 * width;
        }
    }
    while (at <= last && blocks.hold_only_those(plain_marks<V>(at), V::width)) {
        blocks.take();
        title_plain_block<V>(at, out + (at - from));
        at += width;
    }
    at -= blocks.cut();
    upper = plain_separates_before(at);
    return static_cast<std::size_t>(at - from);
}

// How replace_malformed writes `step` bytes by one shuffle of a vector that holds them and, after
// them, the three bytes of U+FFFD (`replacement_length`): for each mask of the malformed bytes
// among them (bit i for the i-th), where each byte written comes from, and how many bytes are
// written.
inline constexpr unsigned replacement_length = utf8::encoded_length(utf8::replacement_character);

template <unsigned step, unsigned width>
struct replacement_patterns {
    std::array<std::array<std::uint8_t, width>, std::size_t{1} << step> places{};
    std::array<std::uint8_t, std::size_t{1} << step> lengths{};
};

template <unsigned step, unsigned width>
inline constexpr replacement_patterns<step, width> replacement_patterns_of = [] {
    replacement_patterns<step, width> patterns;
    for (unsigned malformed = 0; malformed < patterns.lengths.size(); ++malformed) {
        auto& places = patterns.places[malformed];
        places.fill(0x80);  // written as 0, past what is kept
        unsigned written = 0;
        for (unsigned byte = 0; byte < step; ++byte) {
            if ((malformed >> byte & 1U) != 0) {
                for (unsigned i = 0; i < replacement_length; ++i) {
                    places[written++] = static_cast<std::uint8_t>(step + i);
                }
            } else {
                places[written++] = static_cast<std::uint8_t>(byte);
            }
        }
        patterns.lengths[malformed] = static_cast<std::uint8_t>(written);
    }
    return patterns;
}();

// See the kernel's contract. A quarter of a block at a time, whose bytes come out three times as
// many at the most, so that one shuffle of the first sixteen bytes writes them; the malformed
// bytes' mask chooses the pattern, with no branch on them.
template <nibble_lookup_set V>
replaced replace_malformed(const char* from, std::size_t length, char* out) noexcept {
    using vector = typename V::vector;
    constexpr unsigned step = V::width / 4;
    static_assert(step + replacement_length <= 16 && V::width - step <= replacement_read_past);
    const auto& patterns = replacement_patterns_of<step, V::width>;
    std::array<char, V::width> kept_bytes{};
    std::array<char, V::width> replacement_bytes{};
    for (unsigned i = 0; i < step; ++i) {
        kept_bytes[i] = '\xFF';
    }
    utf8::encode(utf8::replacement_character, replacement_bytes.data() + step);
    const vector kept = V::load(kept_bytes.data());
    const vector replacement = V::load(replacement_bytes.data());
    std::size_t done = 0;
    for (; length - done >= step; done += step) {
        const vector bytes = V::load(from + done);
        const unsigned malformed = V::high_bits(bytes) & ((1U << step) - 1U);
        const vector source = V::bit_or(V::bit_and(bytes, kept), replacement);
        const auto& places = patterns.places[malformed];
        V::store(out,
                 V::shuffle_first16(source, V::load(reinterpret_cast<const char*>(places.data()))));
        out += patterns.lengths[malformed];
    }
    return {done, out};
}

// The kernel where the set has what it takes.
template <vector_set V>
constexpr auto replace_malformed_of() noexcept -> decltype(title_kernel::replace_malformed) {
    if constexpr (nibble_lookup_set<V>) {
        return replace_malformed<V>;
    } else {
        return nullptr;
    }
}

}  // namespace text_case::detail::simd
