#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <string>
#include <string_view>

#include "kernel_sets.hpp"
#include "reference.hpp"
#include "simd/kernels.hpp"
#include "sink.hpp"
#include "text_case.hpp"

namespace {

struct mapping {
    std::string_view input;
    std::string_view upper;
    std::string_view lower;
};

void PrintTo(const mapping& m, std::ostream* out) { *out << '"' << m.input << '"'; }

class WholeTextCase : public testing::TestWithParam<mapping> {};

TEST_P(WholeTextCase, MapsEveryCharacter) {
    EXPECT_EQ(text_case::to_upper(GetParam().input), GetParam().upper);
    EXPECT_EQ(text_case::to_lower(GetParam().input), GetParam().lower);
}

constexpr auto texts_cases = std::to_array<mapping>({
    {"", "", ""},
    {" ПРОГРАММЫ НА ", " ПРОГРАММЫ НА ", " программы на "},
    {"GO Qt", "GO QT", "go qt"},
    {"жан-поль o'neil", "ЖАН-ПОЛЬ O'NEIL", "жан-поль o'neil"},
    {"0123456789 !?", "0123456789 !?", "0123456789 !?"},
    // Long enough for whole ASCII words, with the change at every kind of offset.
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz@[`{",
     "ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZ@[`{",
     "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz@[`{"},
    {"EIGHT CHARS then Кириллица AND MORE ascii text",
     "EIGHT CHARS THEN КИРИЛЛИЦА AND MORE ASCII TEXT",
     "eight chars then кириллица and more ascii text"},
    // Whole words of ASCII that do not change, then other characters.
    {"ABCDEFGHжЖ", "ABCDEFGHЖЖ", "abcdefghжж"},
    {"abcdefghijklmnopЖж", "ABCDEFGHIJKLMNOPЖЖ", "abcdefghijklmnopжж"},
});
INSTANTIATE_TEST_SUITE_P(Texts, WholeTextCase, testing::ValuesIn(texts_cases));

constexpr auto unicode_8_mappings_cases = std::to_array<mapping>({
    {"\u10D0", "\u10D0", "\u10D0"},  // no Georgian capital in 8.0.0
    {"\u13A0", "\u13A0", "\uAB70"},  // Cherokee small letters are new in 8.0.0
    {"\u01C4\u01C5\u01C6", "\u01C4\u01C4\u01C4", "\u01C6\u01C6\u01C6"},
    {"\u00DF", "\u00DF", "\u00DF"},  // ß: only a two-letter upper case
    {"\u0131", "I", "\u0131"},       // dotless ı
    {"\u0130", "\u0130", "i"},       // dotted İ: simple lower case is plain i
    {"\u0250", "\u2C6F", "\u0250"},  // grows from two bytes to three
    {"\u212A", "\u212A", "k"},       // Kelvin sign
    {"\U00010428", "\U00010400", "\U00010428"},
    {"\u1E9E", "\u1E9E", "\u00DF"},
});
INSTANTIATE_TEST_SUITE_P(Unicode8Mappings, WholeTextCase,
                         testing::ValuesIn(unicode_8_mappings_cases));

// The bytes before the first changed character stay as they are; from it on everything is
// written anew. A malformed byte reads as U+FFFD, which does not change.
constexpr auto malformed_input_cases = std::to_array<mapping>({
    {"\xFF\xFE", "\xFF\xFE", "\xFF\xFE"},
    {"AB\xFF", "AB\xFF", "ab\uFFFD"},
    {"\377ab", "\377AB", "\377ab"},  // octal: the escape ends after three digits
    {"a\xC0\x80", "A\uFFFD\uFFFD", "a\xC0\x80"},
    // Overlong pairs have the form of two-byte characters, among which they stand: second of a
    // pair read together, first, and alone.
    {"Жж\xC1\xBF\xD0\xB6ж", "ЖЖ\uFFFD\uFFFDЖЖ", "жж\uFFFD\uFFFDжж"},
    {"Ж\xC0\x80жжж", "Ж\xC0\x80ЖЖЖ", "ж\uFFFD\uFFFDжжж"},
    {"Ж\xC1\x81", "Ж\xC1\x81", "ж\uFFFD\uFFFD"},
    {"12345678\xE2\x82 x", "12345678\xE2\x82 X", "12345678\xE2\x82 x"},
    {"\xED\xA0\x80\xD0\xB0\xF4\x90\x80\x80", "\xED\xA0\x80\u0410\uFFFD\uFFFD\uFFFD\uFFFD",
     "\xED\xA0\x80\u0430\xF4\x90\x80\x80"},
    // An overlong form and a surrogate have the shape of three-byte characters.
    {"a\xE0\x80\xAF\xED\xA0\x80\u4E2D\xED\xBF\xBF x",
     "A\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\u4E2D\uFFFD\uFFFD\uFFFD X",
     "a\xE0\x80\xAF\xED\xA0\x80\u4E2D\xED\xBF\xBF x"},
});
INSTANTIATE_TEST_SUITE_P(MalformedInput, WholeTextCase, testing::ValuesIn(malformed_input_cases));

// The eight-byte fast paths against the one-character-at-a-time rule, with ASCII runs of every
// length before and between non-ASCII characters and malformed bytes.
TEST(WholeTextCase, AgreesWithCharacterByCharacterMapping) {
    // Every text starts with a change, so that the whole of it is written anew, malformed
    // bytes included.
    for (std::size_t offset = 1; offset < 20; ++offset) {
        for (const std::string_view insert : {"q", "Q", "я", "Я", "\u2C6F", "\xFF", "\xE2\x82"}) {
            const std::string tail =
                std::string(insert) + "tail Tail ТАЙЛ tAIL" + std::string(insert);
            for (const std::string& text :
                 {std::string(offset, 'M') + tail, std::string(offset, 'm') + tail}) {
                EXPECT_EQ(text_case::to_upper("a" + text),
                          reference::converted("a" + text, reference::mode::upper))
                    << text;
                EXPECT_EQ(text_case::to_lower("A" + text),
                          reference::converted("A" + text, reference::mode::lower))
                    << text;
            }
        }
    }
}

// Upper and lower case of `text` as the rule gives them, one character at a time.
void expect_whole_text_cases(const std::string& text) {
    EXPECT_EQ(text_case::to_upper(text), reference::whole_text_case(text, reference::mode::upper))
        << text;
    EXPECT_EQ(text_case::to_lower(text), reference::whole_text_case(text, reference::mode::lower))
        << text;
}

// A lone ASCII byte between words of other scripts (a space, a hyphen, or a letter that may be
// the text's first change), after a change or before any, in texts short and long, against the
// one-character-at-a-time rule.
TEST(WholeTextCase, LoneAsciiBetweenOtherCharacters) {
    for (const std::string_view word : {"жж", "ж", "ΣΟ", "ქა", "漢", "ǅ"}) {
        for (const std::string_view lone : {" ", "-", "a", "Z", "@"}) {
            for (const std::string_view before : {"", "Я", "я"}) {
                std::string text(before);
                for (std::size_t words = 1; words <= 24; ++words) {
                    text.append(word).append(lone).append(word);
                    expect_whole_text_cases(text);
                }
            }
        }
    }
}

// Each vector path, retrying at once after a character it does not serve or not, converts `input`
// in all three cases as the portable code does.
void expect_every_path_agrees(const std::string& input, const std::string& context) {
    namespace simd = text_case::detail::simd;
    const std::string active(text_case::active_kernels());
    text_case::use_kernels("portable");
    const std::string upper = text_case::to_upper(input);
    const std::string lower = text_case::to_lower(input);
    const std::string title = text_case::НачатьСПрописной(input);
    for (const std::string_view set : text_case::kernel_sets()) {
        text_case::use_kernels(set);
        for (const bool at_once : {false, true}) {
            simd::retry_at_once(at_once);
            EXPECT_EQ(text_case::to_upper(input), upper) << set << " " << context;
            EXPECT_EQ(text_case::to_lower(input), lower) << set << " " << context;
            EXPECT_EQ(text_case::НачатьСПрописной(input), title) << set << " " << context;
        }
        simd::retry_at_once(false);
    }
    text_case::use_kernels(active);
}

// Malformed bytes at every offset of a block among characters of every length: a stray
// continuation byte, a lead without one, a lead before a byte that starts nothing, overlong forms,
// a surrogate, a value past U+10FFFF.
TEST(WholeTextCase, VectorPathsAgreeWithThePortableOneAroundMalformedBytes) {
    constexpr std::array<std::string_view, 8> neighbours{"р", "Ж", " ", "漢", "😀", "ქ", "Ɐ", "ǅ"};
    for (const std::string_view bad :
         {"\x81", "\xD0", "\xD0\xFF", "\xD1\x80\x81", "\xC2", "\xE2\x82", "\xC0\xAF",
          "\xE0\x80\xAF", "\xED\xA0\x80", "\xE2\x82\xAC\x82", "\xF0\x8F\xBF\xBF",
          "\xF4\x90\x80\x80", "\xF0\x9F\x98", "\xE3\x81", "\xE0\x9F\xBF", "\xEF\xBF\xBF\xBF"}) {
        for (std::size_t offset = 0; offset < 40; ++offset) {
            std::string text;
            for (std::size_t i = 0; i < offset; ++i) {
                text += neighbours[(i + bad.size()) % neighbours.size()];
            }
            text += bad;
            text += "ПРОГРАММЫ на жан-поль, 漢字 ქართ 😀 ПРОГРАММЫ на жан-поль";
            for (const std::string& input : {"a" + text, "A" + text, text}) {
                expect_every_path_agrees(input, std::to_string(offset));
            }
        }
    }
}

// Runs of caseless three-byte characters (CJK, kana, Hangul) go through the kernels whole blocks
// at a time, a character cut by a block boundary carried into the next: whatever ends such a run,
// at every offset, comes out as the portable code makes it: a NUL byte before two continuation
// bytes too, which a kernel that looks leads up in a table must not take for a character. A letter
// that changes before the run has it mapped; without one, it is skipped. (A tail keeps every text
// longer than the short texts that the portable code takes alone.)
TEST(WholeTextCase, VectorPathsAgreeWithThePortableOneAfterCaselessRuns) {
    constexpr std::u8string_view caseless =
        u8"漢字とかなカタカナ너와東京の朝はまだ静かで駅前の小さな店";
    constexpr std::string_view nul("\0\x80\x80", 3);
    for (const std::string_view after : std::initializer_list<std::string_view>{
             "a", "Z", "1", "ж", "Ж", "ß", "ქ", "Ἀ", "Ⓐ", "、", "😀", "\xFF", "\x81", "\xE3\x81",
             "\xE3\x81\xFF", "\xED\xA0\x80", nul}) {
        for (std::size_t count = 0; count <= 28; ++count) {
            const std::string run(reinterpret_cast<const char*>(caseless.data()), 3 * count);
            const std::string text = run + std::string(after) + "ПРОГРАММЫ 漢字 Abc 漢字かな" +
                                     std::string(text_case::detail::short_text, '.');
            for (const std::string& input : {"a" + text, "Z" + text, "aZ" + text, text}) {
                expect_every_path_agrees(input, std::to_string(count) + " " + std::string(after));
            }
        }
    }
}

// Lower case takes a run of blocks of small letters of one script (with ASCII among them) in a
// loop of its own once a block has shown them, a letter cut by a block's end left to the next
// block: whatever ends such a run, at every offset and in both alignments, comes out as the
// portable code makes it. The letters of each run share their lead or not, and what ends it is a
// capital, a letter of the same group outside its stretch (Ѱ, also after a block of spaces alone),
// of another group or sign, punctuation, or a malformed byte.
TEST(WholeTextCase, VectorPathsAgreeWithThePortableOneAfterRunsOfSmallLetters) {
    // Two-byte letters each, a word of seven and a space.
    for (const std::u8string_view script :
         {u8"абвгдежзийклмноп", u8"рстуфхцчшщъыьэюя", u8"ёђѓєѕіїјљњћќѝўџ", u8"αβγδεζηθικλμνξοπ",
          u8"աբգդեզէըթժիլխծկ"}) {
        const std::string letters(reinterpret_cast<const char*>(script.data()), script.size());
        for (const std::string_view after :
             {"Ж", "Ѱ", "ѱ", "Σ", "Ա", "A", "é", "«", "—", "\xD0", "\x81", "\xD1\xFF",
              "                                        Ѱ"}) {
            for (std::size_t count = 0; count <= 48; ++count) {
                std::string run;
                for (std::size_t i = 0; i < count; ++i) {
                    run += letters.substr(i * 2 % letters.size(), 2);
                    run += i % 7 == 6 ? " " : "";
                }
                const std::string text = "Я" + run + std::string(after) + "ПРОГРАММЫ на жан-поль" +
                                         std::string(text_case::detail::short_text, '.');
                for (const std::string& input : {text, " " + text}) {
                    expect_every_path_agrees(input,
                                             std::to_string(count) + " " + std::string(after));
                }
            }
        }
    }
}

// Before the first change, runs of caseless characters (CJK, kana) are passed eight or sixteen
// bytes at a time where nothing in them could change, whatever their characters' bounds: malformed
// bytes at every offset of such a run, and whatever follows it (caseless or not, of the leads
// around those of CJK and Hangul), short texts and long, on every set. The runs are of every
// length that a short text's scan reads in blocks (one, two that overlap, several) or in groups of
// four characters and then one at a time, and shorter.
TEST(WholeTextCase, CaselessRunsBeforeTheFirstChangeKeepTheirBytes) {
    constexpr std::u8string_view caseless = u8"漢字とかなカタカナ東京の朝はまだ静かで";
    const std::string whole(reinterpret_cast<const char*>(caseless.data()), caseless.size());
    kernel_sets::on_each([&whole](std::string_view) {
        for (const std::size_t length :
             {std::size_t{9}, std::size_t{15}, std::size_t{18}, std::size_t{24}, std::size_t{27},
              std::size_t{33}, whole.size()}) {
            const std::string run = whole.substr(0, length);
            for (const std::string_view bad :
                 {"", "\x81", "\xE3\x81", "\xE3", "\xFF", "\xED\xA0\x80"}) {
                for (const std::string_view after :
                     {"", "a", "Z", "ж", "Ж", "Ⓐ", "Ａ", "가", "한", "\uE000", "\xE3\x81", "漢"}) {
                    for (std::size_t at = 0; at <= run.size(); ++at) {
                        for (const std::size_t tail :
                             {std::size_t{0}, text_case::detail::short_text}) {
                            expect_whole_text_cases(run.substr(0, at) + std::string(bad) +
                                                    run.substr(at) + std::string(after) +
                                                    std::string(tail, '.'));
                        }
                    }
                }
            }
        }
    });
}

}  // namespace
