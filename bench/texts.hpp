// The benchmark texts: about 64 KiB each, built by repeating a sample.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace bench {

// The text is owned, since most are built at run time; the name is only a view and must refer to
// storage that outlives the sample, as the literals here do.
struct sample {
    std::string_view name;
    std::string text;
};

inline constexpr std::size_t text_size = std::size_t{64} * 1024;

// 1024 times text_size. The names in large_samples spell this size out, so a change here needs one
// there too.
inline constexpr std::size_t large_text_size = std::size_t{64} * 1024 * 1024;

// Appends whole pieces only, so a multi-byte character is never cut at the end and the result may
// fall short of the size: a piece of 300 bytes fits 218 times into 65536, giving 65400. A piece
// longer than the size gives an empty string. The piece must not be empty, or the loop would never
// end.
inline std::string repeated(std::string_view piece, std::size_t size = text_size) {
    std::string text;
    text.reserve(size);
    while (text.size() + piece.size() <= size) {
        text += piece;
    }
    return text;
}

// Mostly two-byte letters, broken up by ASCII spaces and punctuation. The run of capitals gives
// lower case a stretch of neighbouring letters to change.
inline constexpr std::string_view russian_prose =
    "В начале июля, в чрезвычайно жаркое время, под вечер, один молодой человек "
    "вышел из своей каморки, которую нанимал от жильцов в С-м переулке, на улицу "
    "и медленно, как бы в нерешимости, отправился к К-ну мосту. ОН БЛАГОПОЛУЧНО "
    "ИЗБЕГНУЛ встречи с своею хозяйкой на лестнице. ";
// Pure ASCII, one byte a character, with a run of capitals as in the Russian text.
inline constexpr std::string_view english_prose =
    "It was the best of times, it was the worst of times, it was the age of wisdom, "
    "it was the age of foolishness. THE PERIOD WAS SO FAR LIKE the present period, "
    "that some of its noisiest authorities insisted on its being received, for good "
    "or for evil, in the superlative degree of comparison only. ";

// The large texts are named by the sample they repeat; bench::repeated makes them when needed.
struct large_sample {
    std::string_view name;
    // Also the key under which the throughput benchmark keeps the built text, so benchmarks with
    // the same piece share one string.
    std::string_view piece;
};

inline constexpr std::array<large_sample, 2> large_samples{{
    {"russian_prose_64MiB", russian_prose},
    {"english_prose_64MiB", english_prose},
}};

// The same prose as it is mostly printed: with typographic quotation marks, dashes and ellipses,
// which are three bytes each in UTF-8.
inline constexpr std::string_view russian_typography =
    "В начале июля, в чрезвычайно жаркое время — под вечер — один молодой человек вышел из своей "
    "каморки, которую нанимал от жильцов в С-м переулке, на улицу и медленно, «как бы в "
    "нерешимости», отправился к К-ну мосту… ОН БЛАГОПОЛУЧНО ИЗБЕГНУЛ встречи с хозяйкой № 7. ";
// The apostrophe in the quotation is a three-byte character between two ASCII letters, so here
// even a single word mixes lengths.
inline constexpr std::string_view english_typography =
    "It was the best of times — it was the worst of times; it was the age of wisdom… "
    "“It’s the age of foolishness,” THE PERIOD WAS SO FAR LIKE the present period, that some of "
    "its noisiest authorities insisted on its being received, for good or for evil, in the "
    "superlative degree of comparison only. ";

// Short texts, as records and most callers hold them: names, words, fields of 10 to 40 bytes.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 6> short_texts{{
    {"short_english_name", "john ronald REUEL tolkien"},
    {"short_russian_name", "жан-поль сартр"},
    {"short_demo", "Программы на Go Qt"},
    {"short_greek", "ΣΟΦΊΑ και λόγος"},
    {"short_japanese", "東京の朝はまだ静か"},
    {"short_mixed", "Ἀρχὴ Հայ ქარ 漢字 ǅemal"},
}};

// The order matters: the throughput benchmark picks texts[0] as Russian prose and texts[2] as text
// already in upper case. New samples belong after these.
inline std::vector<sample> samples() {
    std::vector<sample> all{{
        {"russian_prose", repeated(russian_prose)},
        {"english_prose", repeated(english_prose)},
        {"ascii_upper",
         repeated("THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG, 0123456789 TIMES; NO CHANGE "
                  "NEEDED FOR UPPER CASE. ")},
        {"mixed_scripts",
         repeated("Ἀρχὴ ΣΟΦΊΑΣ ἡ φιλοσοφία. Հայերեն ԳՐԱԿԱՆՈՒԹՅՈՒՆ. ქართული დამწერლობა. "
                  "漢字とかな、カタカナ・テキスト。 😀🎉👍 ǅemal ǈubljana ǋovi. İSTANBUL ıi ß. ")},
        {"japanese_prose",
         repeated("東京の朝はまだ静かで、駅前の小さな店が一つずつ開いていく。今日の天気は晴れ、"
                  "気温は18度。新しいプロジェクトの会議はAM 10時から始まる。")},
        {"malformed",
         repeated("Valid text \xFF then Кириллица \xC0\xAF and cut short \xE2\x82 here, "
                  "surrogate \xED\xA0\x80 and MORE text \xF4\x90\x80\x80 after it. ")},
        {"russian_typography", repeated(russian_typography)},
        {"english_typography", repeated(english_typography)},
    }};
    // Short texts go in once, not repeated, and after the long ones, so the positions above stay
    // as they are.
    for (const auto& [name, text] : short_texts) {
        all.push_back({name, std::string(text)});
    }
    return all;
}

}  // namespace bench
