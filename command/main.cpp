// text-case: converts files, or standard input, through one of the library's conversions.
//
//   text-case MODE [FILE...]
//
// The files in order, or standard input where there are none and for "-", form one text,
// converted exactly as the library converts the whole of it. Each read takes what the input has,
// up to a block, and its conversion is written before the next read waits: a terminal's lines
// and a slow pipe's writes come out as they come in, a large file a block at a time, and memory
// stays the same whatever the size of the input.
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "terminal.hpp"
#include "text_case.hpp"
#include "usage.hpp"

namespace {

constexpr std::string_view program = "text-case";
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

void write_error(std::string_view message) noexcept {
    (void)std::fwrite(message.data(), 1, message.size(), stderr);
}

// A name as a message shows it: as it is, unless it holds control characters or malformed bytes,
// which would reach the terminal; then in the library's quoted form.
std::string shown(std::string_view name) {
    std::string quoted = text_case::quote(name);
    return std::string_view(quoted).substr(1, quoted.size() - 2) == name ? std::string(name)
                                                                         : quoted;
}

// An argument in a message: in single quotes, or in the quoted form where it needs escapes.
std::string in_quotes(std::string_view argument) {
    const std::string name = shown(argument);
    return name == argument ? "'" + name + "'" : name;
}

// "text-case: WHAT" on standard error, and the system's reason after it where there is one.
void complain(std::string_view what, std::string_view reason = {}) {
    write_error(std::string(program) + ": " + std::string(what) +
                (reason.empty() ? "" : ": " + std::string(reason)) + "\n");
}

[[noreturn]] void wrong_command_line(std::string_view problem) {
    complain(problem);
    write_error("usage: " + std::string(usage::synopsis) +
                "\nTry 'text-case --help' for more information.\n");
    std::exit(2);
}

// Writes to standard output, or ends the command as a failed write must: quietly where the
// reader has gone away (unless the parent asked to hear of it), with a message otherwise.
void write_or_end(std::string_view text) {
    const platform::write_outcome outcome = platform::write_out_all(text);
    if (outcome.status == platform::write_status::written) {
        return;
    }
    if (outcome.status == platform::write_status::closed && !platform::reader_gone_is_an_error()) {
        platform::end_as_reader_gone();
    }
    complain("write error",
             outcome.reason.empty() && outcome.status == platform::write_status::closed
                 ? platform::reader_gone_reason()
                 : outcome.reason);
    std::exit(1);
}

[[noreturn]] void answer(std::string_view text) {
    write_or_end(text);
    std::exit(0);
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
                answer(usage::help());
            } else if (argument == "--version") {
                answer(std::string(program) + " " + TEXT_CASE_VERSION + " (Unicode 8.0.0)\n");
            } else {
                wrong_command_line("unknown option " + in_quotes(argument));
            }
        } else if (!mode) {
            mode = mode_named(argument);
            if (!mode) {
                wrong_command_line("unknown mode " + in_quotes(argument) +
                                   ": it must be title, upper, lower or quote");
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

// The inputs, one after another, through one converter, and out as they are converted.
class conversion_run {
public:
    explicit conversion_run(text_case::conversion mode) : converter_(mode), block_(block_size) {}

    // Converts one input to its end; false if it could not be read.
    bool convert(std::string_view name) {
        if (name == "-") {
            // Standard input, once read to its end, stays at its end: a second "-" finds it
            // empty, as a terminal's user who has ended the input expects.
            if (standard_input_ended_) {
                return true;
            }
            standard_input_ended_ = true;
            return convert(name, platform::standard_input);
        }
        const platform::opened file = platform::open_input(std::string(name));
        if (file.descriptor < 0) {
            complain(shown(name), file.reason);
            return false;
        }
        const bool read = convert(name, file.descriptor);
        platform::close_input(file.descriptor);
        return read;
    }

    void finish() {
        converter_.finish(converted_);
        write_or_end(converted_);
    }

private:
    bool convert(std::string_view name, int descriptor) {
        if (platform::is_standard_output(descriptor)) {
            // Reading on would read back what is written, and grow the file without end.
            complain(shown(name), "input file is output file");
            return false;
        }
        while (true) {
            const platform::read_outcome read = platform::read_input(descriptor, block_);
            if (read.failed) {
                complain(shown(name), read.reason);
                return false;
            }
            if (read.size == 0) {
                return true;
            }
            converter_.feed(std::string_view(block_.data(), read.size), converted_);
            if (!converted_.empty()) {
                write_or_end(converted_);
                converted_.clear();
            }
        }
    }

    text_case::converter converter_;
    std::vector<char> block_;
    std::string converted_;  // keeps its room from one block to the next
    bool standard_input_ended_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    platform::use_binary_standard_streams();
    const command_line command =
        parse(std::span<char*>(argv, static_cast<std::size_t>(argc)).subspan(1));

    conversion_run run(command.mode);
    int status = 0;
    for (const std::string_view name : command.files) {
        if (!run.convert(name)) {
            status = 1;
        }
    }
    run.finish();
    return status;
}
