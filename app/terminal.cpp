// The one platform-specific file. On Windows a console gets UTF-16 through the console's own
// wide-character output, so Cyrillic shows whatever the console's code page; files and pipes get
// the UTF-8 bytes unchanged. Elsewhere every target gets the bytes.
#include "terminal.hpp"

#include <string_view>

#ifdef _WIN32

#include <windows.h>

#include <string>

namespace demo::terminal {
namespace {

struct standard_output {
    HANDLE handle;
    bool is_console;
};

// Decided once, before main runs.
const standard_output out = [] {
    const HANDLE handle = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    return standard_output{handle, handle != nullptr && handle != INVALID_HANDLE_VALUE &&
                                       GetConsoleMode(handle, &mode) != 0};
}();

std::wstring utf16(std::string_view text) {
    if (text.empty()) {
        return {};
    }
    const int size = static_cast<int>(text.size());
    std::wstring wide(
        static_cast<std::size_t>(MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0)),
        L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), static_cast<int>(wide.size()));
    return wide;
}

}  // namespace

void write_out(std::string_view text) noexcept {
    DWORD written = 0;
    if (out.is_console) {
        try {
            const std::wstring wide = utf16(text);
            WriteConsoleW(out.handle, wide.data(), static_cast<DWORD>(wide.size()), &written,
                          nullptr);
        } catch (...) {  // no memory for the conversion: dropped like any failed write
        }
    } else {
        WriteFile(out.handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    }
}

}  // namespace demo::terminal

#else

#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace demo::terminal {
namespace {

// A reader that has gone away must not end the run: the write fails like any other and is
// dropped. Set once, before main runs.
[[maybe_unused]] const bool broken_pipe_is_an_error = [] {
    return std::signal(SIGPIPE, SIG_IGN) != SIG_ERR;
}();

}  // namespace

void write_out(std::string_view text) noexcept {
    // One write hands over the whole text. Only if the system takes part of it (a signal, a
    // nearly full device) does the rest follow, so that nothing written is cut off silently.
    do {
        const ssize_t written = ::write(STDOUT_FILENO, text.data(), text.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    } while (!text.empty());
}

}  // namespace demo::terminal

#endif
