// Runs the built text-case command (its path in the environment variable TEXT_CASE) through the
// shell, with files, standard input, failing inputs and failing outputs, and checks the exact bytes
// it writes, what it says on standard error and its exit status.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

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
