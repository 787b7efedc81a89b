// Runs the built case_demo (its path in the environment variable CASE_DEMO) and checks the exact
// bytes it writes, its exit status, and how it copes with a standard output that fails.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace {

constexpr std::string_view complete_run =
    "Кемсур программы на Go Qt ПРОГРАММЫ НА GO QT программы на go qt Программы На Go Qt";
constexpr std::size_t print_calls = 9;

enum class standard_output { pipe, broken_pipe, full_device, closed };

struct outcome {
    std::string out;
    std::string err;
    int exit_status = -1;  // -1 when a signal ended the process
};

std::string demo_path() {
    const char* path = std::getenv("CASE_DEMO");
    return path != nullptr ? path : "";
}

std::string read_all(int fd) {
    std::string text;
    std::array<char, 4096> buffer{};
    for (ssize_t got = 0; (got = read(fd, buffer.data(), buffer.size())) > 0;) {
        text.append(buffer.data(), static_cast<std::size_t>(got));
    }
    close(fd);
    return text;
}

// Starts `argv` with standard output set up as `mode` and standard error captured. The child
// starts with SIGPIPE at its default, so ignoring it is up to the program itself.
outcome run(std::vector<std::string> argv, standard_output mode) {
    std::array<int, 2> out_pipe{-1, -1};
    std::array<int, 2> err_pipe{-1, -1};
    EXPECT_EQ(pipe(err_pipe.data()), 0);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    switch (mode) {
    case standard_output::pipe:
    case standard_output::broken_pipe:
        EXPECT_EQ(pipe(out_pipe.data()), 0);
        if (mode == standard_output::broken_pipe) {
            close(out_pipe[0]);  // the reader is gone before the first write
            out_pipe[0] = -1;
        } else {
            posix_spawn_file_actions_addclose(&actions, out_pipe[0]);
        }
        posix_spawn_file_actions_adddup2(&actions, out_pipe[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out_pipe[1]);
        break;
    case standard_output::full_device:
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/full", O_WRONLY, 0);
        break;
    case standard_output::closed:
        posix_spawn_file_actions_addclose(&actions, STDOUT_FILENO);
        break;
    }
    posix_spawn_file_actions_addclose(&actions, err_pipe[0]);
    posix_spawn_file_actions_adddup2(&actions, err_pipe[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, err_pipe[1]);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t default_signals;
    sigemptyset(&default_signals);
    sigaddset(&default_signals, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &default_signals);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (std::string& arg : argv) {
        args.push_back(arg.data());
    }
    args.push_back(nullptr);

    pid_t child = 0;
    const int spawned = posix_spawn(&child, args[0], &actions, &attributes, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    close(err_pipe[1]);
    if (out_pipe[1] != -1) {
        close(out_pipe[1]);
    }
    EXPECT_EQ(spawned, 0) << "cannot start " << args[0];

    outcome result;
    if (out_pipe[0] != -1) {
        result.out = read_all(out_pipe[0]);
    }
    result.err = read_all(err_pipe[0]);
    int status = 0;
    if (spawned == 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)) {
        result.exit_status = WEXITSTATUS(status);
    }
    return result;
}

class CaseDemo : public testing::Test {
protected:
    void SetUp() override {
        if (demo_path().empty()) {
            GTEST_SKIP() << "CASE_DEMO is not set; run these tests through ctest";
        }
    }
};

TEST_F(CaseDemo, WritesTheCompleteRunAndExitsZero) {
    const outcome result = run({demo_path()}, standard_output::pipe);
    EXPECT_EQ(result.out, complete_run);
    EXPECT_EQ(result.out.size(), 132U);
    EXPECT_EQ(result.out.find_first_of("\r\n"), std::string::npos);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.exit_status, 0);
}

// Redirected to a file, the run is the same bytes: UTF-8, no byte-order mark, no line end.
TEST_F(CaseDemo, WritesTheSameBytesToAFile) {
    std::string path = "/tmp/case_demo_output_XXXXXX";
    const int fd = mkstemp(path.data());
    ASSERT_NE(fd, -1);
    close(fd);
    const outcome result =
        run({"/bin/sh", "-c", R"(exec "$0" > "$1")", demo_path(), path}, standard_output::pipe);
    std::ifstream file(path, std::ios::binary);
    const std::string written{std::istreambuf_iterator<char>(file), {}};
    unlink(path.c_str());
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(written.substr(0, 12), "\xD0\x9A\xD0\xB5\xD0\xBC\xD1\x81\xD1\x83\xD1\x80");
    EXPECT_EQ(written, complete_run);
}

// Each print call is exactly one write(2) of its whole result.
TEST_F(CaseDemo, EachPrintIsOneWrite) {
    if (system("strace -V >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "strace is not installed";
    }
    std::string trace_path = "/tmp/case_demo_trace_XXXXXX";
    const int trace_fd = mkstemp(trace_path.data());
    ASSERT_NE(trace_fd, -1);
    close(trace_fd);
    const outcome result = run({"/usr/bin/env", "strace", "-qq", "-e", "trace=write", "-e",
                                "signal=none", "-o", trace_path, demo_path()},
                               standard_output::pipe);
    std::ifstream trace(trace_path);
    std::vector<std::string> writes;
    for (std::string line; std::getline(trace, line);) {
        if (line.rfind("write(1, ", 0) == 0) {
            writes.push_back(line);
        }
    }
    unlink(trace_path.c_str());
    if (result.exit_status != 0 && writes.empty()) {
        GTEST_SKIP() << "strace cannot trace here: " << result.err;
    }
    EXPECT_EQ(result.out, complete_run);
    EXPECT_EQ(writes.size(), print_calls);
    // Every write hands over its whole text at once: what it asked for is what it wrote.
    std::size_t total = 0;
    for (const std::string& line : writes) {
        const std::size_t asked = std::stoul(line.substr(line.rfind(", ") + 2));
        const std::size_t written = std::stoul(line.substr(line.rfind('=') + 1));
        EXPECT_EQ(asked, written) << line;
        total += written;
    }
    EXPECT_EQ(total, complete_run.size());
}

class FailingOutput : public CaseDemo, public testing::WithParamInterface<standard_output> {};

// A write that fails is dropped: no signal, nothing on standard error, exit status 0.
TEST_P(FailingOutput, IsIgnored) {
    const outcome result = run({demo_path()}, GetParam());
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.err, "");
}

std::string output_name(const testing::TestParamInfo<standard_output>& info) {
    constexpr std::array<const char*, 4> names = {"Pipe", "BrokenPipe", "FullDevice", "Closed"};
    return names.at(static_cast<std::size_t>(info.param));
}

INSTANTIATE_TEST_SUITE_P(CaseDemo, FailingOutput,
                         testing::Values(standard_output::broken_pipe, standard_output::full_device,
                                         standard_output::closed),
                         output_name);

}  // namespace
