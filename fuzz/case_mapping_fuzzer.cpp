// Whole-text upper and lower case of any bytes: the very same bytes when nothing changes;
// otherwise the bytes before the first change kept, and every character from it on mapped and
// written well-formed. The in-place form used by the records agrees.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "case_mapping.hpp"
#include "checks.hpp"
#include "text_case.hpp"
#include "unicode.hpp"

namespace {

using mapping = char32_t (*)(char32_t);

// Finds from the input alone where the first change must fall, then holds the output to a
// different rule on each side of it: raw bytes before, mapped characters after.
void check(std::string_view input, const std::string& output, mapping map) {
    const auto read = fuzz::characters_of(input);
    std::size_t first = 0;
    std::size_t kept_bytes = 0;
    // A malformed byte is not a change, though it reads as U+FFFD. For upper case, the bytes FF 61
    // 42 stop the loop at 61 with first and kept_bytes both 1, so FF must come out raw.
    while (first < read.size() &&
           (read[first].malformed || map(read[first].value) == read[first].value)) {
        kept_bytes += read[first].bytes;
        ++first;
    }
    if (first == read.size()) {
        fuzz::require(output == input, "a text in which nothing changes comes back byte for byte");
        return;
    }
    // An output shorter than kept_bytes fails here, which keeps the substr below in range.
    fuzz::require(output.compare(0, kept_bytes, input, 0, kept_bytes) == 0,
                  "the bytes before the first change are kept");
    const std::string_view rewritten = std::string_view(output).substr(kept_bytes);
    fuzz::require(fuzz::is_well_formed(rewritten),
                  "everything from the first change on is well-formed");
    const auto written = fuzz::characters_of(rewritten);
    // Equal counts keep read[first + i] in range in the loop below.
    fuzz::require(written.size() == read.size() - first,
                  "one character out for every character in");
    for (std::size_t i = 0; i < written.size(); ++i) {
        fuzz::require(written[i].value == map(read[first + i].value), "each character is mapped");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    const std::string upper =
        fuzz::on_every_kernel_set([input] { return text_case::to_upper(input); });
    check(input, upper, text_case::unicode::simple_upper);
    // The in-place form runs once, on the kernel set that on_every_kernel_set selected last.
    std::string in_place(input);
    text_case::detail::make_upper(in_place);
    fuzz::require(in_place == upper, "upper case in place agrees");

    const std::string lower =
        fuzz::on_every_kernel_set([input] { return text_case::to_lower(input); });
    check(input, lower, text_case::unicode::simple_lower);
    // Lower case starts from the input again, since upper case loses distinctions: ı becomes I,
    // which would lower to i.
    in_place = input;
    text_case::detail::make_lower(in_place);
    fuzz::require(in_place == lower, "lower case in place agrees");
    return 0;
}
