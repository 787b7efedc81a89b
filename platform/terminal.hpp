// The programs' way to the operating system's standard streams. The one platform-specific file
// is terminal.cpp; everything else is portable.
#pragma once

#include <string>
#include <string_view>

namespace platform {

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

// Ends the process as a filter ends when the reader of its output has gone away: quietly, and
// on POSIX systems by the signal that would have ended it had it not been ignored.
[[noreturn]] void end_as_reader_gone() noexcept;

// Standard input and output carry bytes as they are, with no CR/LF translation.
void use_binary_standard_streams() noexcept;

}  // namespace platform
