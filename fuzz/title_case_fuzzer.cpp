// Title case of any bytes: well-formed output, one character out for every character in,
// U+FFFD exactly where a malformed byte stood, and each character in the case its place asks for.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "checks.hpp"
#include "text_case.hpp"
#include "unicode.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace text_case::unicode;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::string output =
        fuzz::on_every_kernel_set([input] { return text_case::НачатьСПрописной(input); });

    const auto read = fuzz::characters_of(input);
    const auto written = fuzz::characters_of(output);
    fuzz::require(fuzz::is_well_formed(output), "title case writes well-formed UTF-8");
    fuzz::require(read.size() == written.size(),
                  "title case writes one character per character read");

    bool upper = true;
    for (std::size_t i = 0; i < read.size(); ++i) {
        const char32_t c = read[i].value;
        fuzz::require((written[i].value == 0xFFFD) == (c == 0xFFFD),
                      "U+FFFD comes out exactly where a malformed byte or U+FFFD went in");
        fuzz::require(written[i].value == (upper ? simple_upper(c) : simple_lower(c)),
                      "a word's first character is upper case, every other one lower case");
        upper = is_word_separator(written[i].value);
    }
    return 0;
}
