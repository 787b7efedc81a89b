#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <numeric>
#include <string>
#include <string_view>
#include <vector>

#include "case_rules.hpp"
#include "kernel_sets.hpp"
#include "reference.hpp"
#include "sink.hpp"
#include "text_case.hpp"
#include "unicode.hpp"
#include "utf8.hpp"

namespace {

struct conversion {
    std::string_view input;
    std::string_view expected;
};

void PrintTo(const conversion& c, std::ostream* out) { *out << '"' << c.input << '"'; }

class TitleCase : public testing::TestWithParam<conversion> {};

TEST_P(TitleCase, ConvertsAsExpected) {
    EXPECT_EQ(text_case::НачатьСПрописной(GetParam().input), GetParam().expected);
}

constexpr auto words_cases = std::to_array<conversion>({
    {"", ""},
    {"кемсур", "Кемсур"},
    {"GO ", "Go "},
    {"Qt", "Qt"},
    {" программы на ", " Программы На "},
    {" ПРОГРАММЫ НА ", " Программы На "},
    {" a", " A"},
    {"a  b", "A  B"},
    {"ПРИВЕТ,\tМИР\n", "Привет,\tМир\n"},
    {"hello world", "Hello World"},
});
INSTANTIATE_TEST_SUITE_P(Words, TitleCase, testing::ValuesIn(words_cases));

// Only White_Space and Hyphen begin a word; dashes, apostrophes and the like do not.
constexpr auto separators_cases = std::to_array<conversion>({
    {"жан-поль", "Жан-Поль"},
    {"a\u00A0b", "A\u00A0B"},  // no-break space
    {"a\u3000b", "A\u3000B"},  // ideographic space
    {"a\u2028b", "A\u2028B"},  // line separator
    {"a\u00ADb", "A\u00ADB"},  // soft hyphen
    {"a\u2010b", "A\u2010B"},  // hyphen
    {"a\u30FBb", "A\u30FBB"},  // katakana middle dot, a Hyphen in this version
    {"a\u2013b", "A\u2013b"},  // en dash
    {"a\u2014b", "A\u2014b"},  // em dash
    {"a\u2212b", "A\u2212b"},  // minus sign
    {"a\u200Bb", "A\u200Bb"},  // zero-width space
    {"a\u180Eb", "A\u180Eb"},  // Mongolian vowel separator, no White_Space in 8.0.0
    {"o'neil", "O'neil"},
    {"a.b_c1d", "A.b_c1d"},
});
INSTANTIATE_TEST_SUITE_P(Separators, TitleCase, testing::ValuesIn(separators_cases));

// Unicode 8.0.0 simple mappings, where they differ from what one might expect.
constexpr auto unicode_8_mappings_cases = std::to_array<conversion>({
    {"\u01C6emal", "\u01C4emal"},      // ǆ: upper case, not title case, starts a word
    {"\u01C5emal", "\u01C4emal"},      // ǅ likewise
    {"a\u01C4", "A\u01C6"},            // elsewhere it is lowered
    {"\u00DFa", "\u00DFa"},            // ß has no one-to-one upper case
    {"\u0131i", "Ii"},                 // dotless ı: two bytes become one
    {"\u0250x", "\u2C6Fx"},            // ɐ: two bytes become three
    {"\u10D0\u10D1", "\u10D0\u10D1"},  // Georgian Mkhedruli has no capitals in 8.0.0
    {"a\u13A0", "A\uAB70"},            // Cherokee capitals lower to the 8.0.0 small letters
    {"\uAB70", "\u13A0"},
    {"\U00010428\U00010400", "\U00010400\U00010428"},  // Deseret, four bytes each
    {"ΣΊΣΥΦΟΣ", "Σίσυφοσ"},                            // simple mappings know no final sigma
});
INSTANTIATE_TEST_SUITE_P(Unicode8Mappings, TitleCase, testing::ValuesIn(unicode_8_mappings_cases));

// Each malformed byte becomes one U+FFFD, which is no separator. (Octal escapes end after three
// digits, so a letter can follow them in the same literal.)
constexpr auto malformed_input_cases = std::to_array<conversion>({
    {"\377ab", "\uFFFDab"},
    {"x\377AB", "X\uFFFDab"},
    {" \200A", " \uFFFDa"},                                      // stray continuation byte
    {"\xD0", "\uFFFD"},                                          // cut short at the end
    {"\342\202a", "\uFFFD\uFFFDa"},                              // cut short before ASCII
    {"\xC0\xAF", "\uFFFD\uFFFD"},                                // overlong slash
    {"\xE0\x80\xAF", "\uFFFD\uFFFD\uFFFD"},                      // overlong, three bytes
    {"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},                      // encoded surrogate
    {"\xF4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},            // above U+10FFFF
    {"\xF8\x88\x80\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},  // F8 starts nothing
    {"\xD0\xBA\xFF\xD0\x9C", "\u041A\uFFFD\u043C"},              // кЯМ around a bad byte
    {std::string_view("a\0B", 3), std::string_view("A\0b", 3)},  // NUL is a character
});
INSTANTIATE_TEST_SUITE_P(MalformedInput, TitleCase, testing::ValuesIn(malformed_input_cases));

// The UTF-8 form of `c`.
std::string utf8_of(char32_t c) {
    std::array<char, 4> bytes{};
    return {bytes.data(), text_case::utf8::encode(c, bytes.data())};
}

// `character` after each of `befores`, appended to `text`.
void append_after_each(std::string& text, std::string_view character,
                       std::initializer_list<std::string_view> befores) {
    for (const std::string_view before : befores) {
        text += before;
        text += character;
    }
}

// Title case of short texts that hold each character from `first` to `last` (but the surrogates)
// after "ж " and after each of `befores`, and as their last character, before an ASCII letter or
// at the end, is what the reference makes of them.
void expect_short_texts_with_each(char32_t first, char32_t last,
                                  std::initializer_list<std::string_view> befores) {
    for (char32_t c = first; c <= last; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) {
            continue;
        }
        const std::string one = utf8_of(c);
        std::string text = "ж ";
        for (const std::string_view before : befores) {
            text += one;
            text += before;
        }
        for (const std::string_view tail : {"x", ""}) {
            const std::string whole = text + one + std::string(tail);
            ASSERT_EQ(text_case::НачатьСПрописной(whole),
                      reference::converted(whole, reference::mode::title))
                << "U+" << std::hex << static_cast<std::uint32_t>(c);
        }
    }
}

TEST(TitleCaseResult, LeavesItsInputAlone) {
    const std::string input = "ПРИВЕТ";
    (void)text_case::НачатьСПрописной(input);
    EXPECT_EQ(input, "ПРИВЕТ");
}

// A short text with nothing that title case changes (CJK and kana, digits, punctuation) is
// copied as it is, without the conversion; one character that changes, wherever it stands, or
// one malformed byte, takes the whole text through the conversion. Every length of a short text,
// through the whole-text function and a record's operation in place.
TEST(TitleCaseResult, ShortTextsWithNothingToChangeComeBackAsTheyAre) {
    // Capitals of other leads than CJK's (fullwidth, Cyrillic Extended-B) that a word's inside
    // takes in small letters, after a character of CJK that may be read together with them.
    const std::array<std::string_view, 14> last{"",       "1",      "-",    "\u2014",  "\u201D",
                                                "\u3000", "a",      "Q",    "\u00E9",  "\uFF41",
                                                "\uFF21", "\uA640", "\xFF", "\xE3\x81"};
    const std::array<std::string_view, 3> fillers{"東", "7", "の朝 "};
    for (const std::string_view filler : fillers) {
        for (const std::string_view tail : last) {
            std::string text;
            while (text.size() + tail.size() <= text_case::detail::short_text) {
                const std::string whole = text + std::string(tail);
                const std::string expected = reference::converted(whole, reference::mode::title);
                EXPECT_EQ(text_case::НачатьСПрописной(whole), expected) << whole;
                text_case::Part record{0, whole};
                record.ПерваяПрописная();
                EXPECT_EQ(record.Name, expected) << whole;
                text += filler;
            }
        }
    }
}

// A short text of ASCII, two-byte characters and the three-byte ones that separate no words is
// title-cased as one run. Every three-byte character in such a text: at a word's start, inside a
// word after ASCII, after itself and after a two-byte letter, and as the text's last character
// but for the ASCII after it; the separators among them, and those in the text's last three
// bytes, take the text through both passes instead.
TEST(TitleCaseResult, ShortTextsOfOneRunTakeEveryThreeByteCharacter) {
    expect_short_texts_with_each(0x800, 0xFFFF, {"ab", "", "\u01C5", "-"});
}

// A short text of ASCII and two-byte characters alone is title-cased as it is read. Every two-byte
// character in such a text: at a word's start, inside a word after ASCII and after itself, and as
// the text's last character; the separators among them start the next word.
TEST(TitleCaseResult, ShortTextsOfAsciiAndTwoByteCharactersTakeEveryOne) {
    expect_short_texts_with_each(0x80, 0x7FF, {"ab", "", "", "-", "Quick brown "});
}

// Where such a text turns out to hold anything else, the other paths take it whole: a malformed
// byte, a character of three bytes or four, after every length of a start that goes through
// each of its loops (ASCII by words and by bytes, a word's first letter, pairs of small letters).
TEST(TitleCaseResult, ShortTextsThatHoldMoreThanTwoByteCharactersAtEveryLength) {
    constexpr std::string_view start = "ДЖОН ро-ruel Tolkien  абвгдеё ΣΟΦΊΑ";
    for (const std::string_view other :
         {"\xD0", "\xC1\x81", "\x80", "\xD0\x30", "\u2014", "\u1F08", "\u3000", "\U0001F600"}) {
        for (std::size_t length = 0; length <= start.size(); ++length) {
            std::string text(start.substr(0, length));
            text += other;
            text += "xY";
            EXPECT_EQ(text_case::НачатьСПрописной(text),
                      reference::converted(text, reference::mode::title))
                << text;
        }
    }
}

// `lead`, then words of ASCII with letters of both cases and separators of every kind, `length`
// bytes of them.
std::string words_after(std::string_view lead, std::size_t length) {
    const std::string_view words = "the QUICK brown-fox\tJUMPS over a lazy dog; ";
    std::string text(lead);
    while (text.size() < lead.size() + length) {
        text += words;
    }
    text.resize(lead.size() + length);
    return text;
}

// Title case of `text`, on every kernel set, is what the reference makes of it.
void expect_title_on_every_set(const std::string& text) {
    const std::string expected = reference::converted(text, reference::mode::title);
    kernel_sets::on_each(
        [&](std::string_view) { EXPECT_EQ(text_case::НачатьСПрописной(text), expected) << text; });
}

}  // namespace

// Runs that title case leaves alone (CJK and kana, with digits, spaces and punctuation between
// them) are copied whole, and the word state after them is that of their last character: an
// ideographic space or a katakana middle dot starts a word, a digit or a full stop does not.
// Letters placed at every offset of a vector block, on every kernel set; a tail keeps every text
// longer than the short texts that the portable code takes alone.
TEST(TitleCase, CopiedRunsCarryTheWordStateOfTheirLastCharacter) {
    const std::array<std::string_view, 6> run_ends{"\u3000", "\u30FB", " ", "-", "7", "\u3002"};
    for (const std::string_view run_end : run_ends) {
        for (std::size_t before = 0; before < 70; before += 3) {
            std::string text;
            for (std::size_t i = 0; i < before; i += 3) {
                text += i % 21 == 9 ? "1 " : "東";
            }
            text += run_end;
            text += "word ДРУГОЕ ";
            text += std::string(before % 64, '.');
            text += "漢字かな\u2014カナ——abc";
            text += std::string(text_case::detail::short_text, '.');
            expect_title_on_every_set(text);
        }
    }
}

// Four-byte characters past the case table (emoji, say) go in those runs too, alone or after CJK,
// and so does any run of them across a slice's end; the word after them is no new word. A
// four-byte letter that changes case (Deseret) ends such a run, at the start of a word or not.
TEST(TitleCase, CopiedRunsTakeFourByteCharacters) {
    const std::array<std::string_view, 5> runs{"😀", "😀🎉👍", "東京😀", "\U0010FFFD\U00012000", "😀𐐨𐐀"};
    const std::array<std::string_view, 4> afters{" word", "word", "-word", "\u3000Word"};
    for (const std::string_view run : runs) {
        for (const std::string_view after : afters) {
            for (std::size_t length = 4080; length <= 4100; ++length) {
                std::string text = words_after("", length);
                text += run;
                text += after;
                text += " 𐐨𐐀 ";
                text += run;
                expect_title_on_every_set(text);
            }
        }
    }
}

// The four-byte characters whose bytes say that title case copies them are the well-formed ones
// from U+12000 on: every lead from F0, every second byte, and continuation bytes or not after them.
TEST(TitleCase, CopiedFourByteCharactersAreTheWellFormedOnesPastTheCaseTable) {
    for (unsigned lead = 0xF0; lead <= 0xFF; ++lead) {
        for (unsigned second = 0; second <= 0xFF; ++second) {
            for (const unsigned rest : {0x41U, 0x80U, 0xBFU, 0xC0U}) {
                const std::array<char, 4> bytes{static_cast<char>(lead), static_cast<char>(second),
                                                static_cast<char>(rest), static_cast<char>(rest)};
                const text_case::utf8::decoded read =
                    text_case::utf8::decode(bytes.data(), bytes.data() + bytes.size());
                const bool copied =
                    read.well_formed && read.length == 4 && read.character >= 0x12000;
                EXPECT_EQ(text_case::detail::copied_four_byte(lead | second << 8U | rest << 16U |
                                                              rest << 24U),
                          copied)
                    << std::hex << lead << ' ' << second << ' ' << rest;
            }
        }
    }
}

// Runs of whole words of ASCII are title-cased a block or a word at a time: the word state comes
// into a run from the character before it and leaves by the run's last byte.
// Runs of every length around the vector blocks, each after a character of every kind and ending
// in a separator or a letter, on every kernel set.
TEST(TitleCase, RunsOfAsciiTakeTheWordStateInAndOut) {
    const std::array<std::string_view, 6> before{"", "é", "\u00A0", "東", "\u3000", "\xFF"};
    const std::array<std::string_view, 3> after{"", "é", "漢"};
    for (const std::string_view lead : before) {
        for (const std::string_view tail : after) {
            for (std::size_t length = 6; length <= 140; ++length) {
                std::string text = words_after(lead, length);
                text += tail;
                text += "xY";
                expect_title_on_every_set(text);
            }
        }
    }
}

// Every ASCII byte, control characters among them, before a small letter and a capital and after
// one, in one run of ASCII long enough for the widest blocks, at every offset of them: the kernels
// that tell separators and letters by a table of the bytes and those that tell them by ranges
// must agree with the reference on each byte.
TEST(TitleCase, EveryAsciiByteIsToldApartInRunsOfAscii) {
    std::string bytes;
    for (int byte = 0; byte < 0x80; ++byte) {
        bytes += static_cast<char>(byte);
        bytes += "aZ";
    }
    for (std::size_t shift = 0; shift < 64; ++shift) {
        expect_title_on_every_set(words_after("", shift) + bytes);
    }
}

// Malformed bytes among ASCII, as where text of a single-byte encoding is read as UTF-8, go on in
// its run: each comes out as U+FFFD and starts no word, and the run ends where a well-formed
// character other than ASCII stands. Every kind of malformed byte, after ASCII at every offset of
// the vector blocks and around a slice's end, before a letter, a separator, a character of two
// bytes or of three, and again at a run's start and at the text's end, on every kernel set.
TEST(TitleCase, MalformedBytesAmongAsciiGoOnInItsRun) {
    const std::array<std::string_view, 7> malformed{
        "\xFF", "\x80", "\xE2\x82", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xD0"};
    const std::array<std::string_view, 6> after{"a", " b", "-c", "\u0436x", "\u6771x", ""};
    std::vector<std::size_t> lengths(71);
    std::iota(lengths.begin(), lengths.end(), 0);
    for (std::size_t length = 4085; length <= 4100; ++length) {
        lengths.push_back(length);
    }
    for (const std::string_view bad : malformed) {
        for (const std::string_view next : after) {
            for (const std::size_t length : lengths) {
                std::string text = words_after("", length);
                text += bad;
                text += next;
                text += words_after(bad, 70);
                text += bad;
                expect_title_on_every_set(text);
            }
        }
    }
}

// Text of a single-byte encoding read as UTF-8 (Latin-1 here) is one long run of ASCII with a
// malformed byte every few bytes, converted a chunk of several blocks at a time: the malformed
// bytes, at the start of words, inside them and between them, fall at every offset of the blocks
// and of the chunks as the text is shifted, over a whole slice and into the next, on every set.
TEST(TitleCase, TextOfASingleByteEncodingReadAsUtf8) {
    const std::string_view latin1 =
        "caf\xE9 na\xEF"
        "ve-r\xE9sum\xE9\t\xC9"
        "COLE \xFF\xFEword \xE0 la CR\xC8ME br\xFBl\xE9"
        "e. ";
    std::string words;
    while (words.size() < 4300) {
        words += latin1;
    }
    for (std::size_t shift = 0; shift < 70; ++shift) {
        expect_title_on_every_set(words_after("", shift) + words);
    }
}

// Where a set has a shuffle of bytes, the malformed bytes of such a run come out as U+FFFD a
// quarter of a block at a time, by a pattern that where they stand chooses: every pattern of eight
// bytes, malformed or not, at every offset of those steps, over several chunks of the run, on
// every set.
TEST(TitleCase, MalformedBytesInEveryPatternComeOutAsReplacements) {
    std::string patterns;
    for (unsigned malformed = 0; malformed < 256; ++malformed) {
        for (unsigned i = 0; i < 8; ++i) {
            patterns += (malformed >> i & 1U) != 0 ? '\xE9' : i % 3 == 0 ? ' ' : 'a';
        }
    }
    for (std::size_t shift = 0; shift < 8; ++shift) {
        expect_title_on_every_set(words_after("", shift) + patterns + "end");
    }
}

// Text of a single-byte encoding read as UTF-8, which the vectors take by blocks, up to a
// well-formed character of another script: the blocks stop at it at every offset, where the
// malformed bytes before it come out as U+FFFD and start no word, and go on after it, on every
// set.
TEST(TitleCase, RunsWithMalformedBytesEndAtAWellFormedCharacter) {
    std::string latin1;
    while (latin1.size() < 150) {
        latin1 +=
            "caf\xE9 cr\xE8me br\xFBl\xE9"
            "e ";
    }
    for (std::size_t shift = 0; shift < 70; ++shift) {
        std::string text = words_after("", shift);
        text += latin1;
        text += "b\x80\x80жук ";
        text += latin1;
        expect_title_on_every_set(text);
    }
}

// ASCII with punctuation and CJK goes as one run too, title-cased as it is copied: of its
// three-byte characters, the spaces, hyphens and separators among the punctuation and the
// ideographic space and katakana middle dot start the next word; dashes, quotation marks, the
// ellipsis, the euro sign, the zero-width space, CJK and the NUL byte do not (after CJK and before
// two continuation bytes, which must not pass for a character's). Letterlike symbols that change
// case, a separator outside the run's kinds and Cyrillic of a three-byte lead end the run. Each
// stands at every offset of the vector blocks, with its three bytes cut by a block's end and the
// run going on for several blocks after it, behind characters of every kind, on every kernel set.
TEST(TitleCase, PlainRunsFindTheirSeparatorsAtEveryOffset) {
    constexpr std::string_view nul("漢\0\x80\x80", 6);
    const std::array<std::string_view, 23> middles{
        "\u2000", "\u200A", "\u2010", "\u2011", "\u2028", "\u2029", "\u202F", "\u205F",
        "\u3000", "\u30FB", "\u2012", "\u2014", "\u201C", "\u2026", "\u20AC", "\u200B",
        "\u3001", "漢",     "\u2126", "\u2132", "\u2E17", "\uA640", nul};
    const std::array<std::string_view, 4> before{"", "é", "\xFF", "ǅ"};
    for (const std::string_view lead : before) {
        for (const std::string_view middle : middles) {
            for (std::size_t offset = 0; offset < 70; ++offset) {
                std::string text = words_after(lead, offset);
                text += middle;
                text += "wORD “it’s” — 東京の朝\u3000fOX ";
                text += std::string(text_case::detail::short_text, 'q');
                text += middle;
                expect_title_on_every_set(text);
            }
        }
    }
}

// A plain run ends at a character cut short, its lead alone or with one continuation byte, which
// comes out as U+FFFD: the cut stands at every offset of a pair of the widest blocks, behind
// typographic punctuation and ASCII, and ASCII follows it for several blocks (which the plain
// run's kernel passes by their top bits alone where no character is cut before them) or CJK, on
// every kernel set.
TEST(TitleCase, PlainRunsEndAtACharacterCutShortAtEveryOffset) {
    const std::array<std::string_view, 4> cuts{"\xE2\x80", "\xE2", "\xE3\x81", "\xE8"};
    const std::array<std::string_view, 2> after{
        "wORD after word of ascii, more than two blocks of it, and then some more of it. ",
        "漢字かな漢字かな漢字かな漢字かな漢字かな漢字かな"};
    for (const std::string_view cut : cuts) {
        for (const std::string_view rest : after) {
            for (std::size_t offset = 0; offset < 130; ++offset) {
                std::string text = words_after("“", offset);
                text += cut;
                text += rest;
                text += rest;
                expect_title_on_every_set(text);
            }
        }
    }
}

// A plain run is read a pair of blocks at a time, which may go past a slice's end by up to a
// block less one byte (inside the slices' overrun), a character cut there: runs of CJK starting
// at every offset of a pair of blocks (after two-byte characters and an ASCII digit), so that
// every pair ends at every place against the end of each slice, on every kernel set.
TEST(TitleCase, PlainRunsGoPastTheEndOfASliceAtEveryAlignment) {
    constexpr std::size_t widest_pair = 64;  // two blocks of 32 bytes
    for (std::size_t start = 0; start < 2 * widest_pair; ++start) {
        std::string text;
        for (std::size_t i = 0; i + 1 < start; i += 2) {
            text += "я";
        }
        if (start % 2 != 0) {
            text += "1";
        }
        while (text.size() < 3 * text_case::detail::slice_size + 100) {
            text += "漢字かな";
        }
        text += "\u3000wORD";
        expect_title_on_every_set(text);
    }
}

// Long runs of one script, Cyrillic, CJK with ASCII or ASCII alone, are title-cased by the vectors
// as they are read, and the portable code takes over at a character they do not take (the numero
// sign, a letter of three bytes, a fullwidth capital, an emoji, a malformed byte, a thin space),
// then hands back: such a character stands every few hundred bytes, at every offset of the widest
// pair of blocks, and across the ends of several slices, on every kernel set.
TEST(TitleCase, LongRunsAgreeWhereTheVectorsHandBackAndTakeOver) {
    const std::array<std::string_view, 3> runs{
        "в начале июля, в чрезвычайно жаркое время — под вечер — один молодой человек «вышел» ",
        "東京の朝はまだ静かで、駅前の小さな店が一つずつ開いていく。 the MEETING at 10 — “soon” ",
        "It was the best of times, it was the worst of times; it was the AGE of "
        "wisdom-and-folly. "};
    const std::array<std::string_view, 7> breaks{"№", "ά", "Ａ", "😀", "\xFF", "\u2009", "ǅ"};
    for (const std::string_view run : runs) {
        for (const std::string_view stop : breaks) {
            for (std::size_t offset = 0; offset < 64; ++offset) {
                std::string text(offset, 'x');
                while (text.size() < 3 * text_case::detail::slice_size) {
                    text += run;
                    text += run;
                    text += stop;
                    text += "word ";
                }
                expect_title_on_every_set(text);
            }
        }
    }
}

// A plain run's three-byte characters are told by their bytes, and so are the separators among
// them: every character the bytes call plain is one that no mapping changes, and the bytes call
// it a separator exactly where the data does. They are U+2000 to U+20BF and the caseless blocks.
TEST(TitleCase, PlainCharactersAreCaselessAndTheirBytesTellTheSeparators) {
    using namespace text_case;
    std::size_t plain = 0;
    for (char32_t c = 0x800; c < 0x10000; ++c) {
        std::array<char, 4> bytes{};
        utf8::encode(c, bytes.data());
        const auto byte = [&bytes](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
        if (!detail::plain_three_byte(byte(0) | byte(1) << 8U | byte(2) << 16U)) {
            continue;
        }
        ++plain;
        EXPECT_TRUE(unicode::simple_upper(c) == c && unicode::simple_lower(c) == c)
            << std::hex << static_cast<unsigned>(c);
        EXPECT_EQ(detail::plain_separator(byte(0), byte(1), byte(2)), unicode::is_word_separator(c))
            << std::hex << static_cast<unsigned>(c);
    }
    EXPECT_EQ(plain, 0xC0U + 0x7000U + 0x2000U + 0x1000U);
}

// Runs of two-byte characters go through the vectors a block at a time where the characters
// inside their words are small letters of one script; those that start a word take their capital
// there. Every two-byte character stands at the start of a word (after a space, a hyphen and a
// no-break space, among ASCII) and inside words of its own (after itself, twice), in a run that
// goes on for hundreds of blocks, its alignment moved through every offset of the widest block,
// on every kernel set. The separators among them start the next word; capitals of another length
// (ı, ſ, ɐ) and capitals inside words stop the vectors, which take the run up again further on.
TEST(TitleCase, TwoByteRunsTitleCaseEveryCharacterAtEveryOffset) {
    std::string characters;
    for (char32_t c = 0x80; c < 0x800; ++c) {
        const std::string one = utf8_of(c);
        append_after_each(characters, one, {" ", "ab-", "ab\u00A0"});
        characters += "ab ";
        for (int copy = 0; copy < 3; ++copy) {
            characters += one;
        }
        characters += ' ';
    }
    constexpr std::size_t widest_block = 64;
    for (std::size_t offset = 0; offset < widest_block; ++offset) {
        expect_title_on_every_set(std::string(offset, 'q') + characters);
    }
}

// Three-byte characters that separate no words run on with the two-byte characters around them and
// are mapped from their bytes. Every three-byte character stands at the start of a word inside
// such a run (after a space, a hyphen and a no-break space) and inside words (after a small
// Cyrillic letter, and after itself), and after a word of small letters long enough for the
// vectors to take blocks before they stop at it; on every kernel set, at a few offsets of a block.
TEST(TitleCase, MappedRunsTitleCaseEveryThreeByteCharacterAmongTwoByteOnes) {
    constexpr std::string_view small_letters = "абвгдежзийклмнопрстуфхцчшщ";
    std::string characters;
    for (char32_t c = 0x800; c < 0x10000; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) {
            continue;
        }
        const std::string one = utf8_of(c);
        append_after_each(characters, one, {"я ", "я-", "я\u00A0"});
        characters += " ";
        characters += small_letters.substr(0, 2 * static_cast<std::size_t>(c % 26));
        characters += one;
        characters += one;
        characters += "Яя ";
    }
    for (const std::size_t offset : {0, 1, 2, 5}) {
        const std::string text = std::string(offset, 'q') + characters;
        const std::string expected = reference::converted(text, reference::mode::title);
        kernel_sets::on_each([&](std::string_view) {
            const std::string converted = text_case::НачатьСПрописной(text);
            const auto differs =
                std::mismatch(expected.begin(), expected.end(), converted.begin(), converted.end());
            EXPECT_EQ(converted.size(), expected.size());
            EXPECT_EQ(differs.first, expected.end())
                << "at byte " << differs.first - expected.begin() << " with offset " << offset;
        });
    }
}
