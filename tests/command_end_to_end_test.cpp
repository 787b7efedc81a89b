// Runs the built text-case command (its path in the environment variable TEXT_CASE) through the
// shell, with files, standard input, failing inputs and failing outputs, and checks the exact bytes
// it writes, what it says on standard error and its exit status.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "text_case.hpp"

namespace {

namespace fs = std::filesystem;

struct outcome {
    std::string out;
    std::string err;
    int exit_status = -1;
};

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const fs::path& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

class Command : public testing::Test {
protected:
    void SetUp() override {
        const char* program = std::getenv("TEXT_CASE");
        ASSERT_NE(program, nullptr) << "TEXT_CASE must name the built text-case";
        program_ = program;
        folder_ = fs::temp_directory_path() /
                  ("text-case-test-" + std::to_string(::getpid()) + "-" +
                   testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    fs::path file(std::string_view name, std::string_view bytes) const {
        fs::path path = folder_ / name;
        write_file(path, bytes);
        return path;
    }

    // Runs `bash -c` on the command line, with "$TEXT_CASE" set to the program and the working
    // folder the test's own; standard output and error are captured unless the line redirects them.
    outcome run(const std::string& line) const {
        const fs::path out = folder_ / "stdout";
        const fs::path err = folder_ / "stderr";
        const std::string command = "cd '" + folder_.string() + "' && TEXT_CASE='" + program_ +
                                    "' bash -c '" + line + "' >'" + out.string() + "' 2>'" +
                                    err.string() + "'";
        const int status = std::system(command.c_str());
        return {read_file(out), read_file(err), WIFEXITED(status) ? WEXITSTATUS(status) : -1};
    }

private:
    std::string program_;
    fs::path folder_;
};

// ---- The command as a process of its own, for what a shell line cannot show exactly ---------

// A child running the command on the given standard input and output, with SIGPIPE ignored or at
// its default.
pid_t start(const std::vector<std::string>& arguments, int input, int output,
            bool ignore_broken_pipe = false, int errors = STDERR_FILENO) {
    // execv takes char*, though it changes nothing.
    std::vector<char*> argv(arguments.size() + 1, nullptr);
    std::transform(arguments.begin(), arguments.end(), argv.begin(), [](const std::string& each) {
        return const_cast<char*>(each.c_str());  // NOLINT(cppcoreguidelines-pro-type-const-cast)
    });
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(input, STDIN_FILENO);
        ::dup2(output, STDOUT_FILENO);
        ::dup2(errors, STDERR_FILENO);
        std::signal(SIGPIPE, ignore_broken_pipe ? SIG_IGN : SIG_DFL);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    return child;
}

// Whatever arrives on `from` within the time given: the test fails, rather than hangs, if the
// command holds back what it should have written.
std::string read_within(int from, std::size_t wanted, int milliseconds) {
    std::string got;
    std::array<char, 4096> block{};
    while (got.size() < wanted) {
        pollfd ready{from, POLLIN, 0};
        if (::poll(&ready, 1, milliseconds) <= 0) {
            break;
        }
        const ssize_t read = ::read(from, block.data(), block.size());
        if (read <= 0) {
            break;
        }
        got.append(block.data(), static_cast<std::size_t>(read));
    }
    return got;
}

// The child's exit status, or -1 where it has not ended within the time given (it is then
// ended), or 128 and the signal's number where a signal ended it.
int ended_within(pid_t child, int milliseconds) {
    for (int waited = 0; waited <= milliseconds; waited += 10) {
        int status = 0;
        if (::waitpid(child, &status, WNOHANG) == child) {
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        ::usleep(10'000);
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    return -1;
}

struct pipe_ends {
    int read = -1;
    int write = -1;

    pipe_ends() {
        std::array<int, 2> ends{};
        if (::pipe2(ends.data(), O_CLOEXEC) == 0) {  // the child holds only what it is given
            read = ends[0];
            write = ends[1];
        }
    }
    pipe_ends(const pipe_ends&) = delete;
    pipe_ends& operator=(const pipe_ends&) = delete;
    ~pipe_ends() {
        close_read();
        close_write();
    }
    void close_read() { read = read >= 0 ? ::close(read), -1 : -1; }
    void close_write() { write = write >= 0 ? ::close(write), -1 : -1; }
};

std::string program() {
    const char* path = std::getenv("TEXT_CASE");  // NOLINT(concurrency-mt-unsafe)
    return path != nullptr ? path : "";
}

// Long enough for any machine, emulators included, and far longer than any pause the command
// could be excused for: only a command that waits for more input fails it.
constexpr int patience = 20'000;

// Lines typed at a terminal come back as they are typed, and one end-of-file ends the run.
TEST(CommandAtATerminal, ConvertsEachLineAsItIsTypedAndEndsAtOneEndOfFile) {
    const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    ASSERT_EQ(::grantpt(terminal), 0);
    ASSERT_EQ(::unlockpt(terminal), 0);
    ::fcntl(terminal, F_SETFD, FD_CLOEXEC);
    const int typed = ::open(::ptsname(terminal), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(typed, 0);
    pipe_ends out;
    const pid_t child = start({program(), "title"}, typed, out.write);
    ::close(typed);
    out.close_write();

    for (const auto& [line, shown] :
         {std::pair{"жан-поль\n", "Жан-Поль\n"}, std::pair{"IS HERE\n", "Is Here\n"}}) {
        ASSERT_EQ(::write(terminal, line, std::strlen(line)),
                  static_cast<ssize_t>(std::strlen(line)));
        EXPECT_EQ(read_within(out.read, std::strlen(shown), patience), shown);
    }
    const char end_of_file = '\x04';
    ASSERT_EQ(::write(terminal, &end_of_file, 1), 1);
    EXPECT_EQ(ended_within(child, patience), 0);
    ::close(terminal);
}

// What a slow writer has written comes out while it still waits to write more; the title case
// goes on across the pause.
TEST(CommandInAPipeline, PassesOnWhatASlowWriterHasWritten) {
    pipe_ends in;
    pipe_ends out;
    const pid_t child = start({program(), "title"}, in.read, out.write);
    in.close_read();
    out.close_write();
    ASSERT_EQ(::write(in.write, "hello wor", 9), 9);
    EXPECT_EQ(read_within(out.read, 9, patience), "Hello Wor");
    ASSERT_EQ(::write(in.write, "LD bye", 6), 6);
    EXPECT_EQ(read_within(out.read, 6, patience), "ld Bye");
    in.close_write();
    EXPECT_EQ(ended_within(child, patience), 0);
    EXPECT_EQ(read_within(out.read, 1, patience), "");
}

struct gone_reader {
    std::string label;
    std::vector<std::string> arguments;
    bool ignore_broken_pipe;
    int status;  // 128 + SIGPIPE where the signal ends it
    std::string_view message;
};

void PrintTo(const gone_reader& row, std::ostream* out) { *out << row.label; }

class CommandToAGoneReader : public testing::TestWithParam<gone_reader> {};

// A reader that has gone away before anything is written (the input never ends): ended by SIGPIPE
// as any filter is, unless the parent ignores the signal, which asks to hear of the failed write
// instead.
TEST_P(CommandToAGoneReader, EndsAsTheParentAsked) {
    const gone_reader& row = GetParam();
    std::vector<std::string> arguments{program()};
    arguments.insert(arguments.end(), row.arguments.begin(), row.arguments.end());
    pipe_ends out;
    pipe_ends err;
    out.close_read();
    const int endless = ::open("/dev/zero", O_RDONLY | O_CLOEXEC);
    const pid_t command = start(arguments, endless, out.write, row.ignore_broken_pipe, err.write);
    ::close(endless);
    out.close_write();
    err.close_write();
    EXPECT_EQ(ended_within(command, patience), row.status);
    EXPECT_EQ(read_within(err.read, 1000, patience), row.message);
}

INSTANTIATE_TEST_SUITE_P(
    Writes, CommandToAGoneReader,
    testing::Values(
        gone_reader{"conversion", {"upper"}, false, 128 + SIGPIPE, ""},
        gone_reader{"help", {"--help"}, false, 128 + SIGPIPE, ""},
        gone_reader{"version", {"--version"}, false, 128 + SIGPIPE, ""},
        gone_reader{
            "conversion_ignoring", {"upper"}, true, 1, "text-case: write error: Broken pipe\n"},
        gone_reader{"help_ignoring", {"--help"}, true, 1, "text-case: write error: Broken pipe\n"},
        gone_reader{
            "version_ignoring", {"--version"}, true, 1, "text-case: write error: Broken pipe\n"}),
    [](const testing::TestParamInfo<gone_reader>& info) { return info.param.label; });

TEST_F(Command, ConvertsAFileStandardInputAndDash) {
    file("prose", "жан-поль IS HERE\n\xFF");
    EXPECT_EQ(run("\"$TEXT_CASE\" title prose").out, "Жан-Поль Is Here\n\uFFFD");
    EXPECT_EQ(run("\"$TEXT_CASE\" upper < prose").out, "ЖАН-ПОЛЬ IS HERE\n\uFFFD");
    EXPECT_EQ(run("\"$TEXT_CASE\" lower - < prose").out, "жан-поль is here\n\uFFFD");
    EXPECT_EQ(run("\"$TEXT_CASE\" quote prose").out, R"("жан-поль IS HERE\n\xff")");
    EXPECT_EQ(run("\"$TEXT_CASE\" upper < /dev/null").out, "");
}

// The inputs form one text: a word, a character and the first change run across them.
TEST_F(Command, JoinsItsInputsIntoOneText) {
    file("first", "hello wor\xD0");
    file("second", "\xBC\x61 \xFF");
    file("third", "x");
    const outcome joined = run("echo -n ld | \"$TEXT_CASE\" title first second - third");
    EXPECT_EQ(joined.out, text_case::НачатьСПрописной("hello wor\xD0\xBC\x61 \xFFldx"));
    EXPECT_EQ(joined.exit_status, 0);
    EXPECT_EQ(joined.err, "");
    EXPECT_EQ(run("\"$TEXT_CASE\" upper second first").out,
              text_case::to_upper("\xBC\x61 \xFFhello wor\xD0"));
}

TEST_F(Command, GoesOnPastAnInputItCannotRead) {
    file("good", "good");
    const outcome missing = run("\"$TEXT_CASE\" upper missing good . good");
    EXPECT_EQ(missing.out, "GOODGOOD");
    EXPECT_EQ(missing.err,
              "text-case: missing: No such file or directory\ntext-case: .: Is a directory\n");
    EXPECT_EQ(missing.exit_status, 1);
}

TEST_F(Command, ReportsAFailedWriteAndEndsQuietlyWhenTheReaderIsGone) {
    file("text", std::string(1 << 20, 'a'));
    const outcome full = run("\"$TEXT_CASE\" upper text > /dev/full");
    EXPECT_EQ(full.exit_status, 1);
    EXPECT_EQ(full.err, "text-case: write error: No space left on device\n");

    // Like any filter whose reader has gone: no message, ended by SIGPIPE (status 141 in bash).
    const outcome closed =
        run("\"$TEXT_CASE\" upper text | head -c 1 >/dev/null; exit ${PIPESTATUS[0]}");
    EXPECT_EQ(closed.exit_status, 141);
    EXPECT_EQ(closed.err, "");
}

// Messages about inputs: an input that is the output itself is refused, and the others still
// converted; a name with control characters is shown escaped, never raw to the terminal.
TEST_F(Command, SaysWhatIsWrongWithAnInput) {
    struct case_row {
        std::string line;
        std::string out;
        std::string err;
    };
    file("good", "good");
    for (const case_row& row : {
             case_row{"\"$TEXT_CASE\" upper same good >> same; cat same", "same\nGOOD",
                      "text-case: same: input file is output file\n"},
             case_row{"\"$TEXT_CASE\" upper - good < same >> same; cat same", "same\nGOOD",
                      "text-case: -: input file is output file\n"},
             case_row{"\"$TEXT_CASE\" upper \"$(printf \"a\\033[31mb\")\" good", "GOOD",
                      "text-case: \"a\\x1b[31mb\": No such file or directory\n"},
             case_row{"\"$TEXT_CASE\" upper \"$(printf \"\\377\")\" good", "GOOD",
                      "text-case: \"\\xff\": No such file or directory\n"},
         }) {
        file("same", "same\n");
        const outcome result = run(row.line);
        EXPECT_EQ(result.out, row.out) << row.line;
        EXPECT_EQ(result.err, row.err) << row.line;
    }
    EXPECT_EQ(run("\"$TEXT_CASE\" upper same good >> same").exit_status, 1);
}

// Standard input named twice is read to its end once; the second time it is found empty.
TEST_F(Command, ReadsStandardInputOnce) {
    file("good", "good");
    const outcome twice = run("echo -n abc | \"$TEXT_CASE\" upper - good -");
    EXPECT_EQ(twice.out, "ABCGOOD");
    EXPECT_EQ(twice.exit_status, 0);
}

// --help and --version fail on a full device as a conversion does.
TEST_F(Command, ReportsAFailedAnswer) {
    for (const std::string option : {"--help", "--version"}) {
        const outcome full = run("\"$TEXT_CASE\" " + option + " > /dev/full");
        EXPECT_EQ(full.exit_status, 1) << option;
        EXPECT_EQ(full.err, "text-case: write error: No space left on device\n") << option;
    }
}

// The manual page and --help name the same modes and options, in the same order.
TEST_F(Command, ManualPageNamesWhatHelpNames) {
#ifndef TEXT_CASE_MANUAL
    GTEST_SKIP() << "this build makes no manual page";
#else
    const char* const manual = TEXT_CASE_MANUAL;
    std::vector<std::string> in_manual;
    std::ifstream page(manual);
    bool tagged = false;
    for (std::string line; std::getline(page, line);) {
        if (tagged && line.starts_with(".B ")) {
            std::string name;
            for (std::size_t at = 3; at < line.size(); ++at) {
                name += line.compare(at, 2, "\\-") == 0 ? (++at, '-') : line[at];
            }
            in_manual.push_back(name);
        }
        tagged = line == ".TP";
    }
    std::vector<std::string> in_help;
    std::istringstream help(run("\"$TEXT_CASE\" --help").out);
    bool listing = false;
    for (std::string line; std::getline(help, line);) {
        if (line == "MODE is one of:" || line == "Options:") {
            listing = true;
        } else if (line.empty()) {
            listing = false;
        } else if (listing && line.starts_with("  ") && line[2] != ' ') {
            in_help.push_back(line.substr(2, line.find(' ', 2) - 2));
        }
    }
    EXPECT_EQ(in_manual, (std::vector<std::string>{"title", "upper", "lower", "quote", "--help",
                                                   "--version"}));
    EXPECT_EQ(in_help, in_manual);
#endif
}

TEST_F(Command, RejectsAWrongCommandLine) {
    for (const std::string arguments : {"", "shout", "--shout upper", "-u", "-- --help"}) {
        const outcome wrong = run("\"$TEXT_CASE\" " + arguments + " < /dev/null");
        EXPECT_EQ(wrong.exit_status, 2) << arguments;
        EXPECT_EQ(wrong.out, "") << arguments;
        EXPECT_NE(wrong.err.find("usage: text-case MODE [FILE...]"), std::string::npos)
            << arguments;
    }
}

TEST_F(Command, AnswersHelpAndVersionOnStandardOutput) {
    const outcome help = run("\"$TEXT_CASE\" --help");
    EXPECT_EQ(help.exit_status, 0);
    EXPECT_TRUE(help.out.starts_with("usage: text-case MODE [FILE...]\n"));
    const outcome version = run("\"$TEXT_CASE\" upper --version");
    EXPECT_EQ(version.exit_status, 0);
    EXPECT_EQ(version.out, std::string("text-case ") + TEXT_CASE_VERSION + " (Unicode 8.0.0)\n");
}

}  // namespace
