// A driver for the fuzz targets where libFuzzer is not at hand: GCC, and the cross builds that run
// under an emulator (the vector kernels of ARM, a big-endian machine). It replays every file of
// the folders it is given, then gives the target texts made at random from a fixed seed, so that
// a run is the same each time and on every machine. The texts are built of the pieces that the
// conversions treat apart: runs of ASCII and of each script's characters, separators, malformed
// bytes of every kind, slices of the seeds, from a few bytes to several slices long.
//   TARGET_random [--runs=N] [--seed=N] [--max-len=N] [FOLDER...]
// A broken property aborts the run; the input that broke it is written first to
// `random-input-failure` in the working folder, for the target to replay alone.
#include <algorithm>
#include <array>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "checks.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

// The input being converted, for the abort handler to save.
std::string_view current_input;

// Called by abort(), which a broken property or a sanitizer's report ends in, on the one thread.
extern "C" void save_current_input(int /*signal*/) {
    if (std::FILE* const file = std::fopen("random-input-failure", "wb"); file != nullptr) {
        std::fwrite(current_input.data(), 1, current_input.size(), file);
        std::fclose(file);
    }
    std::signal(SIGABRT, SIG_DFL);
    std::raise(SIGABRT);
}

void run_one(std::string_view input) {
    current_input = input;
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
}

struct code_range {
    char32_t first;
    char32_t last;
};

// Where the conversions' paths part: scripts of two, three and four bytes with and without case,
// the punctuation of typographic prose, characters whose mappings change their length, and code
// points that gained case only after Unicode 8.0.0 (Adlam, Osage), which must stay as they are.
constexpr std::array<code_range, 22> ranges{{
    {0x80, 0x7FF},      {0xC0, 0x24F},      {0x370, 0x3FF},      {0x400, 0x52F},
    {0x531, 0x587},     {0x10A0, 0x10FF},   {0x1E00, 0x1EFF},    {0x1F00, 0x1FFF},
    {0x2000, 0x206F},   {0x2100, 0x218F},   {0x2C00, 0x2C7F},    {0x2C80, 0x2D2F},
    {0x3000, 0x30FF},   {0x4E00, 0x9FFF},   {0xA640, 0xA7FF},    {0xAC00, 0xD7A3},
    {0xFF00, 0xFFFF},   {0x800, 0xFFFF},    {0x10000, 0x10FFFF}, {0x10400, 0x104FF},
    {0x1E900, 0x1E95F}, {0x1F300, 0x1F64F},
}};

// White space and hyphens beyond ASCII, and characters that look like them and are neither.
constexpr std::array<char32_t, 29> word_breaks{
    0x85,   0xA0,   0x1680, 0x2000, 0x2005, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F,
    0x3000, 0xAD,   0x58A,  0x1806, 0x2010, 0x2011, 0x2E17, 0x30FB, 0xFE63, 0xFF0D,
    0xFF65, 0x200B, 0x180E, 0x2012, 0x2013, 0x2014, 0x2212, 0x2019, 0xFEFF,
};

// ASCII as prose and fields hold it, more spaces than anything, with control characters too.
constexpr std::string_view ascii_choices =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789     --\t\n\r\v\f'\".,;_\\\x01"
    "\x7F";

class text_maker {
public:
    text_maker(std::uint64_t seed, std::size_t max_length, std::vector<std::string> seeds)
        : random_(seed), max_length_(max_length), seeds_(std::move(seeds)) {}

    std::string make() {
        // Most texts short, as names and fields are; some a few slices long.
        const std::size_t length = pick(4) == 0   ? below(max_length_ + 1)
                                   : pick(2) == 0 ? below(1025)
                                                  : below(97);
        std::string text;
        while (text.size() < length) {
            add_piece(text);
        }
        text.resize(length);
        for (std::size_t flips = pick(4) == 0 ? below(4) : 0; flips > 0 && !text.empty(); --flips) {
            text[below(text.size())] = static_cast<char>(below(256));
        }
        return text;
    }

private:
    // The engine's numbers are the same with every standard library; a distribution's are not.
    std::size_t below(std::size_t bound) { return static_cast<std::size_t>(random_() % bound); }
    std::size_t pick(std::size_t choices) { return below(choices); }
    char32_t within(code_range range) {
        return static_cast<char32_t>(range.first + below(range.last - range.first + 1));
    }

    void add_character(std::string& text, char32_t c) {
        if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        fuzz::append_utf8(text, c);
    }

    void add_piece(std::string& text) {
        switch (pick(7)) {
        case 0: {  // a run of ASCII
            for (std::size_t n = 1 + below(48); n > 0; --n) {
                text += ascii_choices[below(ascii_choices.size())];
            }
            break;
        }
        case 1:
        case 2: {  // words of one script, with spaces or hyphens between some
            const code_range range = ranges[below(ranges.size())];
            for (std::size_t n = 1 + below(40); n > 0; --n) {
                add_character(text, within(range));
                if (pick(6) == 0) {
                    text += pick(3) == 0 ? '-' : ' ';
                }
            }
            break;
        }
        case 3:
            add_character(text, word_breaks[below(word_breaks.size())]);
            break;
        case 4:
            add_malformed(text);
            break;
        case 5: {  // bytes of any value
            for (std::size_t n = 1 + below(16); n > 0; --n) {
                text += static_cast<char>(below(256));
            }
            break;
        }
        default: {  // a slice of a seed
            if (seeds_.empty()) {
                break;
            }
            const std::string& seed = seeds_[below(seeds_.size())];
            if (!seed.empty()) {
                const std::size_t from = below(seed.size());
                text.append(seed, from, 1 + below(std::min<std::size_t>(seed.size() - from, 512)));
            }
            break;
        }
        }
    }

    void add_malformed(std::string& text) {
        static constexpr std::array<std::string_view, 10> forms{
            "\xC0\xAF",         "\xC1\xBF",         "\xE0\x80\xAF",
            "\xE0\x9F\xBF",     "\xED\xA0\x80",     "\xED\xBF\xBF",
            "\xF0\x80\x80\xAF", "\xF4\x90\x80\x80", "\xF8\x88\x80\x80\x80",
            "\xFE\xFF",
        };
        switch (pick(4)) {
        case 0:
            text += forms[below(forms.size())];
            break;
        case 1:  // a stray continuation byte
            text += static_cast<char>(0x80 + below(0x40));
            break;
        case 2: {  // a character cut short
            std::string whole;
            add_character(whole, within(ranges[below(ranges.size())]));
            text.append(whole, 0, below(whole.size()));
            break;
        }
        default:  // a byte that starts nothing
            text += static_cast<char>(0xF5 + below(11));
            break;
        }
    }

    std::mt19937_64 random_;
    std::size_t max_length_;
    std::vector<std::string> seeds_;
};

std::string read_file(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Whether `argument` is the option `name`, whose number then goes to `value`.
bool option(std::string_view argument, std::string_view name, std::uint64_t& value) {
    if (!argument.starts_with(name)) {
        return false;
    }
    value = std::stoull(std::string(argument.substr(name.size())));
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::uint64_t runs = 20000;
    std::uint64_t seed = 1;
    std::uint64_t max_length = 20000;
    std::vector<std::string> seeds;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (option(argument, "--runs=", runs) || option(argument, "--seed=", seed) ||
            option(argument, "--max-len=", max_length)) {
            continue;
        }
        const std::filesystem::path path(argument);
        if (std::filesystem::is_directory(path)) {
            for (const auto& entry : std::filesystem::directory_iterator(path)) {
                seeds.push_back(read_file(entry.path()));
            }
        } else {
            seeds.push_back(read_file(path));
        }
    }
    std::signal(SIGABRT, save_current_input);

    std::sort(seeds.begin(), seeds.end());  // the folders' order is the file system's
    for (const std::string& each : seeds) {
        run_one(each);
    }
    text_maker maker(seed, max_length, seeds);
    for (std::uint64_t i = 0; i < runs; ++i) {
        const std::string text = maker.make();
        run_one(text);
    }
    std::printf("%zu seeds and %llu random inputs, seed %llu: every property holds\n", seeds.size(),
                static_cast<unsigned long long>(runs), static_cast<unsigned long long>(seed));
    return 0;
}
