// One conversion of a large text, as a caller pays for it: the time of the call and the memory it
// needed at its peak beyond the text and the result. One conversion per process, so that each
// peak is its own.
//   large_text <title|upper|lower> <english|russian> <MiB>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include "text_case.hpp"
#include "texts.hpp"

namespace {

long resident_kib() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmRSS:")) {
            return std::strtol(line.c_str() + 6, nullptr, 10);
        }
    }
    return 0;
}

long peak_kib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fputs("usage: large_text <title|upper|lower> <english|russian> <MiB>\n", stderr);
        return 2;
    }
    const std::string_view mode = argv[1];
    const std::string_view prose =
        std::string_view(argv[2]) == "russian" ? bench::russian_prose : bench::english_prose;
    const std::string text = bench::repeated(prose, std::strtoul(argv[3], nullptr, 10) << 20U);
    const auto convert = mode == "title"   ? text_case::НачатьСПрописной
                         : mode == "upper" ? text_case::to_upper
                                           : text_case::to_lower;

    const long before = resident_kib();
    const auto start = std::chrono::steady_clock::now();
    const std::string result = convert(text);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    const long beyond = peak_kib() - before - static_cast<long>(result.capacity() / 1024);

    std::printf("%s %s %zu MiB: %.3f s, %.0f MB/s, peak beyond text and result %ld KiB\n", argv[1],
                argv[2], text.size() >> 20U, took.count(),
                static_cast<double>(text.size()) / took.count() / 1e6, beyond);
}
