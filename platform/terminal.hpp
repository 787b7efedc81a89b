// The programs' way to the operating system's standard streams and files. The one
// platform-specific file is terminal.cpp; everything else is portable.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace platform {

// ---- Output -------------------------------------------------------------------------------------

enum class write_status {
    written,  // all of it
    closed,   // the reader has gone away: a pipe's end closed
    failed,   // anything else, a full disk say
};

struct write_outcome {
    write_status status;
    std::string reason;  // why it failed, in the system's words
};

// Hands the text to standard output, in one write unless the system takes only part of it. On a
// Windows console the text goes out as UTF-16 through the console's wide-character output, so
// Cyrillic shows whatever the console's code page; files and pipes get the UTF-8 bytes unchanged.
// A reader that has gone away never ends the process with a signal.
write_outcome write_out_all(std::string_view text) noexcept;

// The same, for a program that has nowhere to report a failed write: it is dropped.
inline void write_out(std::string_view text) noexcept { (void)write_out_all(text); }

// Whether a reader that has gone away is an error to report, rather than an end: so where the
// parent process had the broken-pipe signal ignored, and so chose to see such writes fail.
[[nodiscard]] bool reader_gone_is_an_error() noexcept;

// The reason a write to a reader that has gone away failed, in the system's words.
[[nodiscard]] std::string reader_gone_reason();

// Ends the process as a filter ends when the reader of its output has gone away: quietly, and
// on POSIX systems by the signal that would have ended it had it not been ignored.
[[noreturn]] void end_as_reader_gone() noexcept;

// Standard input and output carry bytes as they are, with no CR/LF translation.
void use_binary_standard_streams() noexcept;

// ---- Input --------------------------------------------------------------------------------------

inline constexpr int standard_input = 0;

struct opened {
    int descriptor;      // negative where the file could not be opened
    std::string reason;  // why not, in the system's words
};

struct read_outcome {
    std::size_t size;  // none at the end of the input
    bool failed;
    std::string reason;  // why it failed, in the system's words
};

// Opens a file by name for reading.
[[nodiscard]] opened open_input(const std::string& name) noexcept;

// Reads what the input has, up to the block's size, waiting only while it has nothing: a
// terminal gives a line as it is typed, a pipe what its writer has written.
[[nodiscard]] read_outcome read_input(int descriptor, std::span<char> block) noexcept;

// Closes an input opened by name; standard input stays open.
void close_input(int descriptor) noexcept;

// Whether the input is the very file that standard output writes to, so that reading it would
// read back what is written.
[[nodiscard]] bool is_standard_output(int descriptor) noexcept;

}  // namespace platform
