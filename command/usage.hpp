// What the command says about itself. --help and the manual page are both made from these texts,
// so that they cannot drift apart.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace usage {

struct entry {
    std::string_view name;
    std::string_view text;
};

inline constexpr std::string_view synopsis = "text-case MODE [FILE...]";
inline constexpr std::string_view purpose = "convert the case of UTF-8 text";
inline constexpr std::string_view summary =
    "Converts the case of UTF-8 text, by the simple case mappings of Unicode 8.0.0.";

inline constexpr std::array modes{
    entry{"title",
          "the first letter of every word upper case, the others lower case; words are "
          "separated by white space and hyphens"},
    entry{"upper", "every letter upper case"},
    entry{"lower", "every letter lower case"},
    entry{"quote", "the text in double quotes, with escapes for what is not printable"},
};

inline constexpr std::string_view description =
    "The FILEs, in order, are converted as one text and written to standard output. With no "
    "FILE, or where FILE is -, standard input is read. Each input is converted as it arrives, "
    "so that a line typed at a terminal, or written into a pipe, comes out at once. Malformed "
    "UTF-8 never stops a conversion: it is kept or replaced by U+FFFD as the library's rules "
    "say.";

inline constexpr std::array options{
    entry{"--help", "show this help and exit"},
    entry{"--version", "show the version and exit"},
};

inline constexpr std::string_view exit_status =
    "0 on success, 1 if an input could not be read or the output not written, 2 for a wrong "
    "command line.";

inline constexpr std::string_view environment =
    "TEXT_CASE_KERNELS names the set of vector kernels to use (portable, sse2, avx2, avx512, "
    "neon) "
    "where the processor has it; by default the fastest it has.";

// The answer to --help: plain text for a terminal of 80 columns.
[[nodiscard]] std::string help();

// The manual page, text-case(1), in the roff of man(7).
[[nodiscard]] std::string manual_page(std::string_view version);

}  // namespace usage
