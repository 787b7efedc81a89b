// Which kernels this build has, which of them the processor can run, and which the conversions use.
#include "kernels.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <span>
#include <string_view>
#include <utility>

#include "text_case.hpp"

namespace text_case {
namespace detail::simd {

std::span<const kernels* const> available() noexcept {
    static const auto sets = [] {
        std::array<const kernels*, 4> runnable{};
        std::size_t count = 0;
        for (const candidate& each : dispatch_table()) {
            if (count < runnable.size() && each.runs()) {
                runnable[count++] = each.set;
            }
        }
        return std::pair{runnable, count};
    }();
    return std::span(sets.first).first(sets.second);
}

namespace {

constexpr std::string_view portable = "portable";

// The set of that name, if this build and processor have it; null for the portable code.
const kernels* named(std::string_view name, bool& found) noexcept {
    found = name == portable;
    for (const kernels* const set : available()) {
        if (set->name == name) {
            found = true;
            return set;
        }
    }
    return nullptr;
}

// The fastest set, unless the environment names another that this processor runs.
const kernels* first_choice() noexcept {
    const kernels* const fastest = available().empty() ? nullptr : available().back();
    // Read once, at start-up, before any thread of the caller's can change the environment.
    const char* const wanted = std::getenv("TEXT_CASE_KERNELS");  // NOLINT(concurrency-mt-unsafe)
    if (wanted == nullptr) {
        return fastest;
    }
    bool found = false;
    const kernels* const set = named(wanted, found);
    return found ? set : fastest;
}

std::atomic<bool> at_once{false};

}  // namespace

std::atomic<const kernels*> chosen_set{first_choice()};

void choose(const kernels* set) noexcept { chosen_set.store(set, std::memory_order_relaxed); }

bool retrying_at_once() noexcept { return at_once.load(std::memory_order_relaxed); }

void retry_at_once(bool set) noexcept { at_once.store(set, std::memory_order_relaxed); }

}  // namespace detail::simd

std::string_view active_kernels() noexcept {
    const detail::simd::kernels* const set = detail::simd::chosen();
    return set == nullptr ? detail::simd::portable : set->name;
}

std::span<const std::string_view> kernel_sets() noexcept {
    static const auto names = [] {
        std::array<std::string_view, 4> all{detail::simd::portable};
        const auto sets = detail::simd::available();
        std::transform(sets.begin(), sets.end(), all.begin() + 1,
                       [](const detail::simd::kernels* set) { return set->name; });
        return all;
    }();
    return std::span(names).first(1 + detail::simd::available().size());
}

bool use_kernels(std::string_view name) noexcept {
    bool found = false;
    const detail::simd::kernels* const set = detail::simd::named(name, found);
    if (found) {
        detail::simd::choose(set);
    }
    return found;
}

}  // namespace text_case
