// Throughput of title case, upper case, lower case and quoting on the same texts, side by side
// with ICU's case mapping. Run bench/compare.mjs to see the ratios.
#include <benchmark/benchmark.h>
#include <unicode/ucasemap.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "text_case.hpp"
#include "texts.hpp"

namespace {

// Every allocation the process makes is counted, to show which operations allocate at all.
std::size_t allocations = 0;

}  // namespace

void* operator new(std::size_t size) {
    ++allocations;
    if (void* block = std::malloc(size == 0 ? 1 : size)) {
        return block;
    }
    throw std::bad_alloc();
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t /*size*/) noexcept { std::free(block); }

namespace {

using text_case_function = std::string (*)(std::string_view);

void set_counters(benchmark::State& state, std::size_t bytes, std::size_t allocations_before) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.counters["allocations"] = benchmark::Counter(
        static_cast<double>(allocations - allocations_before), benchmark::Counter::kAvgIterations);
}

void run_ours(benchmark::State& state, text_case_function convert, const std::string& text) {
    const std::size_t before = allocations;
    for (auto _ : state) {
        benchmark::DoNotOptimize(convert(text));
    }
    set_counters(state, text.size(), before);
}

using icu_function = int32_t (*)(const UCaseMap*, char*, int32_t, const char*, int32_t,
                                 UErrorCode*);

void run_icu(benchmark::State& state, icu_function convert, const std::string& text) {
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<UCaseMap, decltype(&ucasemap_close)> map(ucasemap_open("", 0, &status),
                                                                   ucasemap_close);
    std::vector<char> out(text.size() * 3 + 16);
    const std::size_t before = allocations;
    for (auto _ : state) {
        status = U_ZERO_ERROR;
        benchmark::DoNotOptimize(convert(map.get(), out.data(), static_cast<int32_t>(out.size()),
                                         text.data(), static_cast<int32_t>(text.size()), &status));
    }
    if (U_FAILURE(status)) {
        state.SkipWithError(u_errorName(status));
    }
    set_counters(state, text.size(), before);
}

// ucasemap_utf8ToTitle takes a non-const map, since it opens its word breaker on first use.
int32_t icu_title(const UCaseMap* map, char* out, int32_t capacity, const char* in, int32_t size,
                  UErrorCode* status) {
    return ucasemap_utf8ToTitle(const_cast<UCaseMap*>(map), out, capacity, in, size, status);
}

// The records' operations on a text that needs no change: one scan, no allocation, no copy.
void record_unchanged(benchmark::State& state, bool upper, const std::string& text) {
    text_case::Part part{1, text};
    std::size_t during_calls = 0;
    for (auto _ : state) {
        const std::size_t before = allocations;
        upper ? part.ВерхнийРегистр() : part.НижнийРегистр();
        during_calls += allocations - before;
        benchmark::DoNotOptimize(part.Name.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.counters["allocations"] =
        benchmark::Counter(static_cast<double>(during_calls), benchmark::Counter::kAvgIterations);
}

// The same conversion into a string the caller keeps, as ICU's callers pass their buffer.
void run_ours_into(benchmark::State& state, text_case::conversion kind, const std::string& text) {
    std::string out;
    const std::size_t before = allocations;
    for (auto _ : state) {
        text_case::convert(kind, text, out);
        benchmark::DoNotOptimize(out.data());
    }
    set_counters(state, text.size(), before);
}

// The floor: a copy of the text into a buffer that is already there.
void run_memcpy(benchmark::State& state, const std::string& text) {
    std::vector<char> out(text.size());
    for (auto _ : state) {
        std::memcpy(out.data(), text.data(), text.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    set_counters(state, text.size(), allocations);
}

std::string quote_pair(std::string_view text) {
    const std::size_t half = text.size() / 2;
    return text_case::ПараСтрок{std::string(text.substr(0, half)), std::string(text.substr(half))}
        .String();
}

// A large text is made when a benchmark first needs it, so that a run of the small ones alone
// does not wait for it.
const std::string& large_text(std::string_view piece) {
    static std::map<std::string_view, std::string> made;
    const auto [at, fresh] = made.try_emplace(piece);
    if (fresh) {
        at->second = bench::repeated(piece, bench::large_text_size);
    }
    return at->second;
}

}  // namespace

int main(int argc, char** argv) {
    static const auto texts = bench::samples();
    for (const bench::sample& s : texts) {
        const std::string name(s.name);
        benchmark::RegisterBenchmark(("memcpy/copy/" + name).c_str(), run_memcpy, s.text);
        benchmark::RegisterBenchmark(("ours/title/" + name).c_str(), run_ours,
                                     text_case::НачатьСПрописной, s.text);
        benchmark::RegisterBenchmark(("ours/upper/" + name).c_str(), run_ours, text_case::to_upper,
                                     s.text);
        benchmark::RegisterBenchmark(("ours/lower/" + name).c_str(), run_ours, text_case::to_lower,
                                     s.text);
        benchmark::RegisterBenchmark(("ours/quote/" + name).c_str(), run_ours, quote_pair, s.text);
        for (const auto& [operation, kind] :
             {std::pair{"title", text_case::conversion::title_case},
              std::pair{"upper", text_case::conversion::upper_case},
              std::pair{"lower", text_case::conversion::lower_case}}) {
            benchmark::RegisterBenchmark(("into/" + std::string(operation) + "/" + name).c_str(),
                                         run_ours_into, kind, s.text);
        }
        benchmark::RegisterBenchmark(("icu/title/" + name).c_str(), run_icu, icu_title, s.text);
        benchmark::RegisterBenchmark(("icu/upper/" + name).c_str(), run_icu, ucasemap_utf8ToUpper,
                                     s.text);
        benchmark::RegisterBenchmark(("icu/lower/" + name).c_str(), run_icu, ucasemap_utf8ToLower,
                                     s.text);
    }
    // Large texts, where the cost of memory (page faults, the room a result holds) shows.
    for (const bench::large_sample& s : bench::large_samples) {
        const std::string name(s.name);
        const auto add = [&](const std::string& benchmark_name, auto run, auto... arguments) {
            benchmark::RegisterBenchmark(benchmark_name.c_str(), [=, piece = s.piece](
                                                                     benchmark::State& state) {
                run(state, arguments..., large_text(piece));
            })->Unit(benchmark::kMillisecond);
        };
        add("memcpy/copy/" + name, run_memcpy);
        add("ours/title/" + name, run_ours, text_case::НачатьСПрописной);
        add("ours/upper/" + name, run_ours, text_case::to_upper);
        add("ours/lower/" + name, run_ours, text_case::to_lower);
        add("icu/title/" + name, run_icu, icu_title);
        add("icu/upper/" + name, run_icu, ucasemap_utf8ToUpper);
        add("icu/lower/" + name, run_icu, ucasemap_utf8ToLower);
    }
    static const std::string lower_russian = text_case::to_lower(texts[0].text);
    benchmark::RegisterBenchmark("record/upper_unchanged/ascii_upper", record_unchanged, true,
                                 texts[2].text);
    benchmark::RegisterBenchmark("record/lower_unchanged/russian_lower", record_unchanged, false,
                                 lower_russian);

    // Which kernel set ran, and which this machine has, for bench/compare.mjs.
    std::string sets;
    for (const std::string_view set : text_case::kernel_sets()) {
        if (!sets.empty()) {
            sets += ',';
        }
        sets += set;
    }
    benchmark::AddCustomContext("kernel_sets", sets);
    benchmark::AddCustomContext("active_kernels", std::string(text_case::active_kernels()));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
