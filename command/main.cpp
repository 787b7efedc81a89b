// text-case: converts files, or standard input, through one of the library's conversions.
//
//   text-case MODE [FILE...]
//
// The files in order, or standard input where there are none and for "-", form one text,
// converted exactly as the library converts the whole of it, in blocks, so that memory stays the
// same whatever the size of the input.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "terminal.hpp"
#include "text_case.hpp"

namespace {

constexpr std::string_view program = "text-case";
constexpr std::string_view usage = "usage: text-case MODE [FILE...]\n";
constexpr std::string_view help =
    "Converts the case of UTF-8 text, by the simple case mappings of Unicode 8.0.0.\n"
    "\n"
    "MODE is one of:\n"
    "  title   the first letter of every word upper case, the others lower case; words are\n"
    "          separated by white space and hyphens\n"
    "  upper   every letter upper case\n"
    "  lower   every letter lower case\n"
    "  quote   the text in double quotes, with escapes for what is not printable\n"
    "\n"
    "The FILEs, in order, are converted as one text and written to standard output. With no\n"
    "FILE, or where FILE is -, standard input is read. Malformed UTF-8 never stops a\n"
    "conversion: it is kept or replaced by U+FFFD as the library's rules say.\n"
    "\n"
    "Options:\n"
    "  --help      show this help and exit\n"
    "  --version   show the version and exit\n"
    "\n"
    "Exit status: 0 on success, 1 if an input could not be read or the output not written,\n"
    "2 for a wrong command line.\n";

constexpr std::size_t block_size = std::size_t{64} * 1024;

struct command_line {
    text_case::conversion mode;
    std::vector<std::string_view> files;
};

std::optional<text_case::conversion> mode_named(std::string_view name) {
    using text_case::conversion;
    if (name == "title") return conversion::title_case;
    if (name == "upper") return conversion::upper_case;
    if (name == "lower") return conversion::lower_case;
    if (name == "quote") return conversion::quoted;
    return std::nullopt;
}

void write_error(std::string_view message) {
    std::fwrite(message.data(), 1, message.size(), stderr);
}

// "text-case: WHAT" on standard error, and the system's reason after it where there is one.
void complain(std::string_view what, std::string_view reason = {}) {
    write_error(std::string(program) + ": " + std::string(what) +
                (reason.empty() ? "" : ": " + std::string(reason)) + "\n");
}

[[noreturn]] void wrong_command_line(std::string_view problem) {
    complain(problem);
    write_error(std::string(usage) + "Try 'text-case --help' for more information.\n");
    std::exit(2);
}

[[noreturn]] void answer(std::string_view text) {
    const bool written = platform::write_out_all(text).status == platform::write_status::written;
    std::exit(written ? 0 : 1);
}

command_line parse(std::span<char*> arguments) {
    std::optional<text_case::conversion> mode;
    std::vector<std::string_view> files;
    bool options_ended = false;
    for (const std::string_view argument : arguments) {
        if (!options_ended && argument.size() > 1 && argument.front() == '-') {
            if (argument == "--") {
                options_ended = true;
            } else if (argument == "--help") {
                answer(std::string(usage) + "\n" + std::string(help));
            } else if (argument == "--version") {
                answer(std::string(program) + " " + TEXT_CASE_VERSION + " (Unicode 8.0.0)\n");
            } else {
                wrong_command_line("unknown option '" + std::string(argument) + "'");
            }
        } else if (!mode) {
            mode = mode_named(argument);
            if (!mode) {
                wrong_command_line("unknown mode '" + std::string(argument) +
                                   "': it must be title, upper, lower or quote");
            }
        } else {
            files.push_back(argument);
        }
    }
    if (!mode) {
        wrong_command_line("no mode given");
    }
    if (files.empty()) {
        files.emplace_back("-");
    }
    return {*mode, std::move(files)};
}

// Converted text on its way out, written a block at a time.
class output {
public:
    output() { pending_.reserve(4 * block_size); }

    std::string& text() noexcept { return pending_; }

    // Writes what is pending once there is a block of it, or all of it at the end.
    void flush(bool at_end = false) {
        if (pending_.empty() || (!at_end && pending_.size() < block_size)) {
            return;
        }
        const platform::write_outcome outcome = platform::write_out_all(pending_);
        pending_.clear();
        if (outcome.status == platform::write_status::closed) {
            platform::end_as_reader_gone();
        }
        if (outcome.status == platform::write_status::failed) {
            complain("write error", outcome.reason);
            std::exit(1);
        }
    }

private:
    std::string pending_;
};

// Feeds one input through the converter; false if it could not be read to its end.
bool convert_input(std::string_view name, text_case::converter& converter, output& out,
                   std::vector<char>& block) {
    const bool standard_input = name == "-";
    std::FILE* const file = standard_input ? stdin : std::fopen(std::string(name).c_str(), "rb");
    if (file == nullptr) {
        complain(name, std::strerror(errno));
        return false;
    }
    std::size_t read = 0;
    while ((read = std::fread(block.data(), 1, block.size(), file)) != 0) {
        converter.feed(std::string_view(block.data(), read), out.text());
        out.flush();
    }
    const bool failed = std::ferror(file) != 0;
    if (failed) {
        complain(name, std::strerror(errno));
    }
    if (standard_input) {
        std::clearerr(stdin);
    } else {
        std::fclose(file);
    }
    return !failed;
}

}  // namespace

int main(int argc, char** argv) {
    platform::use_binary_standard_streams();
    const command_line command =
        parse(std::span<char*>(argv, static_cast<std::size_t>(argc)).subspan(1));

    text_case::converter converter(command.mode);
    output out;
    std::vector<char> block(block_size);
    int status = 0;
    for (const std::string_view name : command.files) {
        if (!convert_input(name, converter, out, block)) {
            status = 1;
        }
    }
    converter.finish(out.text());
    out.flush(true);
    return status;
}
