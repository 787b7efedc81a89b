// The one platform-specific file. On Windows a console gets UTF-16 through the console's own
// wide-character output; files and pipes get the bytes unchanged. Elsewhere every target gets
// the bytes.
#include "terminal.hpp"

#include <string>
#include <string_view>

#ifdef _WIN32

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>

namespace platform {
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

write_outcome failure(DWORD error) {
    if (error == ERROR_BROKEN_PIPE || error == ERROR_NO_DATA) {
        return {write_status::closed, {}};
    }
    return {write_status::failed, "write error " + std::to_string(error)};
}

}  // namespace

write_outcome write_out_all(std::string_view text) noexcept {
    try {
        if (out.is_console) {
            const std::wstring wide = utf16(text);
            DWORD written = 0;
            return WriteConsoleW(out.handle, wide.data(), static_cast<DWORD>(wide.size()), &written,
                                 nullptr) != 0
                       ? write_outcome{write_status::written, {}}
                       : failure(GetLastError());
        }
        do {
            DWORD written = 0;
            if (WriteFile(out.handle, text.data(), static_cast<DWORD>(text.size()), &written,
                          nullptr) == 0) {
                return failure(GetLastError());
            }
            text.remove_prefix(written);
        } while (!text.empty());
        return {write_status::written, {}};
    } catch (...) {  // no memory for the conversion or the message
        return {write_status::failed, {}};
    }
}

void end_as_reader_gone() noexcept { std::_Exit(0); }

void use_binary_standard_streams() noexcept {
    (void)_setmode(_fileno(stdin), _O_BINARY);
    (void)_setmode(_fileno(stdout), _O_BINARY);
}

}  // namespace platform

#else

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

// A reader that has gone away must not end the process: the write fails with EPIPE like any
// other and the caller decides. Set once, before main runs.
[[maybe_unused]] const bool broken_pipe_is_an_error = [] {
    return std::signal(SIGPIPE, SIG_IGN) != SIG_ERR;
}();

}  // namespace

write_outcome write_out_all(std::string_view text) noexcept {
    // One write hands over the whole text. Only if the system takes part of it (a signal, a
    // nearly full device) does the rest follow, so that nothing written is cut off silently.
    do {
        const ssize_t written = ::write(STDOUT_FILENO, text.data(), text.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written < 0) {
            const int error = errno;
            if (error == EPIPE) {
                return {write_status::closed, {}};
            }
            try {
                return {write_status::failed, std::strerror(error)};
            } catch (...) {
                return {write_status::failed, {}};
            }
        }
        if (written == 0 && !text.empty()) {
            return {write_status::failed, {}};
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    } while (!text.empty());
    return {write_status::written, {}};
}

void end_as_reader_gone() noexcept {
    std::signal(SIGPIPE, SIG_DFL);
    std::raise(SIGPIPE);
    std::_Exit(128 + SIGPIPE);  // should the signal not end the process after all
}

void use_binary_standard_streams() noexcept {}  // POSIX streams never translate

}  // namespace platform

#endif
