// The one platform-specific file. On Windows a console gets UTF-16 through the console's own
// wide-character output; files and pipes get the bytes unchanged. Elsewhere every target gets
// the bytes.
#include "terminal.hpp"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

namespace platform {
namespace {

// The system's words for an error number; nothing where there is no memory to hold them.
std::string reason_for(int error) noexcept {
    try {
        return std::strerror(error);  // NOLINT(concurrency-mt-unsafe): the programs run one thread
    } catch (...) {
        return {};
    }
}

}  // namespace
}  // namespace platform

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

// The file behind a handle, where it is a file on a disk.
bool file_identity(HANDLE handle, BY_HANDLE_FILE_INFORMATION& identity) noexcept {
    return handle != INVALID_HANDLE_VALUE && GetFileType(handle) == FILE_TYPE_DISK &&
           GetFileInformationByHandle(handle, &identity) != 0;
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

// Windows has no broken-pipe signal for a parent to ignore: a reader that has gone away ends a
// filter quietly.
bool reader_gone_is_an_error() noexcept { return false; }

std::string reader_gone_reason() { return "Broken pipe"; }

void end_as_reader_gone() noexcept { std::_Exit(0); }

void use_binary_standard_streams() noexcept {
    (void)_setmode(_fileno(stdin), _O_BINARY);
    (void)_setmode(_fileno(stdout), _O_BINARY);
}

opened open_input(const std::string& name) noexcept {
    const int descriptor = _open(name.c_str(), _O_RDONLY | _O_BINARY);
    return {descriptor, descriptor < 0 ? reason_for(errno) : std::string()};
}

// A console in line mode hands over each line as it is typed, like a POSIX terminal. There a line
// that starts with Ctrl+Z ends the input, as Windows programs expect; in binary mode the runtime
// would hand the byte on instead.
read_outcome read_input(int descriptor, std::span<char> block) noexcept {
    const auto wanted = static_cast<unsigned>(std::min<std::size_t>(block.size(), INT_MAX));
    const int got = _read(descriptor, block.data(), wanted);
    if (got < 0) {
        return {0, true, reason_for(errno)};
    }
    DWORD mode = 0;
    if (got > 0 && block[0] == '\x1A' &&
        GetConsoleMode(reinterpret_cast<HANDLE>(_get_osfhandle(descriptor)), &mode) != 0) {
        return {0, false, {}};
    }
    return {static_cast<std::size_t>(got), false, {}};
}

void close_input(int descriptor) noexcept {
    if (descriptor != standard_input) {
        (void)_close(descriptor);
    }
}

bool is_standard_output(int descriptor) noexcept {
    BY_HANDLE_FILE_INFORMATION input{};
    BY_HANDLE_FILE_INFORMATION output{};
    return file_identity(reinterpret_cast<HANDLE>(_get_osfhandle(descriptor)), input) &&
           file_identity(out.handle, output) &&
           input.dwVolumeSerialNumber == output.dwVolumeSerialNumber &&
           input.nFileIndexHigh == output.nFileIndexHigh &&
           input.nFileIndexLow == output.nFileIndexLow;
}

}  // namespace platform

#else

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

namespace platform {
namespace {

// A reader that has gone away must not end the process unasked: the write fails with EPIPE like
// any other and the caller decides, knowing whether the parent had the signal ignored. Set once,
// before main runs.
const bool parent_ignored_broken_pipe = [] { return std::signal(SIGPIPE, SIG_IGN) == SIG_IGN; }();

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
            return {error == EPIPE ? write_status::closed : write_status::failed,
                    reason_for(error)};
        }
        if (written == 0 && !text.empty()) {
            return {write_status::failed, {}};
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    } while (!text.empty());
    return {write_status::written, {}};
}

bool reader_gone_is_an_error() noexcept { return parent_ignored_broken_pipe; }

std::string reader_gone_reason() { return reason_for(EPIPE); }

void end_as_reader_gone() noexcept {
    std::signal(SIGPIPE, SIG_DFL);
    std::raise(SIGPIPE);
    std::_Exit(128 + SIGPIPE);  // should the signal not end the process after all
}

void use_binary_standard_streams() noexcept {}  // POSIX streams never translate

opened open_input(const std::string& name) noexcept {
    const int descriptor = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);  // NOLINT(*-vararg)
    return {descriptor, descriptor < 0 ? reason_for(errno) : std::string()};
}

read_outcome read_input(int descriptor, std::span<char> block) noexcept {
    while (true) {
        const ssize_t got = ::read(descriptor, block.data(), block.size());
        if (got >= 0) {
            return {static_cast<std::size_t>(got), false, {}};
        }
        if (errno != EINTR) {
            return {0, true, reason_for(errno)};
        }
    }
}

void close_input(int descriptor) noexcept {
    if (descriptor != standard_input) {
        (void)::close(descriptor);
    }
}

bool is_standard_output(int descriptor) noexcept {
    struct stat input {};
    struct stat output {};
    return ::fstat(descriptor, &input) == 0 && ::fstat(STDOUT_FILENO, &output) == 0 &&
           S_ISREG(input.st_mode) && S_ISREG(output.st_mode) && input.st_dev == output.st_dev &&
           input.st_ino == output.st_ino;
}

}  // namespace platform

#endif
