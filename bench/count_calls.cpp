// Converts one of the benchmark's texts a given number of times, ours into a string the caller
// keeps or ICU's into a buffer, so that callgrind can count what one call costs
// (bench/short_texts.sh, and bench/instructions.sh for every text):
//   count_calls ours|icu title|upper|lower TEXT_NAME TIMES
#include <unicode/ucasemap.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "text_case.hpp"
#include "texts.hpp"

// Exit status is 2 for a wrong number of arguments, 1 where conversions ran over a non-empty text
// and produced no bytes at all, and 0 otherwise.
int main(int argc, char** argv) {
    if (argc != 5) {
        return 2;
    }
    const std::string_view side = argv[1];
    const std::string_view operation = argv[2];
    // Kept for the whole run because the view chosen below points into one of these strings. The
    // loop takes each sample by reference for the same reason: a view into a copy would dangle
    // after its turn.
    static const auto samples = bench::samples();
    std::string_view text;
    for (const bench::sample& each : samples) {
        if (each.name == argv[3]) {
            text = each.text;
        }
    }
    const unsigned long times = std::strtoul(argv[4], nullptr, 10);
    // The sum of all result sizes feeds the exit status, so the results of the calls are used.
    std::size_t written = 0;
    if (side == "ours") {
        const auto kind = operation == "title"   ? text_case::conversion::title_case
                          : operation == "upper" ? text_case::conversion::upper_case
                                                 : text_case::conversion::lower_case;
        // Declared outside the loop, so that room left in it by one call can serve the next.
        std::string out;
        for (unsigned long i = 0; i < times; ++i) {
            text_case::convert(kind, text, out);
            written += out.size();
        }
    } else {
        UErrorCode status = U_ZERO_ERROR;
        const std::unique_ptr<UCaseMap, decltype(&ucasemap_close)> map(
            ucasemap_open("", 0, &status), ucasemap_close);
        // Three output bytes for each input byte and 16 over: a text of 25 bytes gets a buffer of
        // 91.
        std::vector<char> out(text.size() * 3 + 16);
        const auto size = static_cast<int32_t>(text.size());
        const auto capacity = static_cast<int32_t>(out.size());
        for (unsigned long i = 0; i < times; ++i) {
            // ICU functions return at once when handed a status that already holds a failure, so
            // each call starts from a clear one.
            status = U_ZERO_ERROR;
            written += static_cast<std::size_t>(
                operation == "title"   ? ucasemap_utf8ToTitle(map.get(), out.data(), capacity,
                                                              text.data(), size, &status)
                : operation == "upper" ? ucasemap_utf8ToUpper(map.get(), out.data(), capacity,
                                                              text.data(), size, &status)
                                       : ucasemap_utf8ToLower(map.get(), out.data(), capacity,
                                                              text.data(), size, &status));
        }
    }
    return written == 0 && times != 0 && !text.empty() ? 1 : 0;
}
