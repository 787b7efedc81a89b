// A text cut at random points and converted in pieces gives exactly what the whole text gives,
// for every conversion. The first bytes of the input choose the cuts, the rest is the text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "checks.hpp"
#include "text_case.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr std::size_t cut_bytes = 8;
    if (size < cut_bytes) {
        return 0;
    }
    const std::string_view cuts(reinterpret_cast<const char*>(data), cut_bytes);
    const std::string_view text(reinterpret_cast<const char*>(data) + cut_bytes, size - cut_bytes);

    for (const auto kind : {text_case::conversion::title_case, text_case::conversion::upper_case,
                            text_case::conversion::lower_case, text_case::conversion::quoted}) {
        const std::string out = fuzz::on_every_kernel_set([kind, cuts, text] {
            text_case::converter convert(kind);
            std::string pieces;
            std::size_t at = 0;
            for (const char cut : cuts) {
                const std::size_t length =
                    std::min<std::size_t>(static_cast<unsigned char>(cut) % 16, text.size() - at);
                convert.feed(text.substr(at, length), pieces);
                at += length;
            }
            convert.feed(text.substr(at), pieces);
            convert.finish(pieces);
            return pieces;
        });
        fuzz::require(out == text_case::convert(kind, text),
                      "a text in pieces converts as the whole text does");
    }
    return 0;
}
