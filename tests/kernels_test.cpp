// Choosing the kernel set: by the environment at start-up, or by a call, from any thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "text_case.hpp"

namespace {

bool listed(std::string_view name) {
    const auto sets = text_case::kernel_sets();
    return std::find(sets.begin(), sets.end(), name) != sets.end();
}

// Run by CTest once with each name in TEXT_CASE_KERNELS, a wrong one included, and once without.
TEST(Kernels, TheEnvironmentChoosesASetThatTheProcessorRuns) {
    const auto sets = text_case::kernel_sets();
    ASSERT_FALSE(sets.empty());
    EXPECT_EQ(sets.front(), "portable");
    const char* const wanted = std::getenv("TEXT_CASE_KERNELS");  // NOLINT(concurrency-mt-unsafe)
    if (wanted != nullptr && listed(wanted)) {
        EXPECT_EQ(text_case::active_kernels(), wanted);
    } else {
        EXPECT_EQ(text_case::active_kernels(), sets.back());
    }
}

TEST(Kernels, AnUnknownNameChangesNothing) {
    const std::string active(text_case::active_kernels());
    EXPECT_FALSE(text_case::use_kernels("avx1024"));
    EXPECT_FALSE(text_case::use_kernels(""));
    EXPECT_EQ(text_case::active_kernels(), active);
}

// Conversions in one thread give the same results while another keeps changing the set.
TEST(Kernels, ChangingTheSetWhileOthersConvertGivesTheSameResults) {
    const std::string active(text_case::active_kernels());
    const std::string text =
        "Программы на Go и Qt, ΣΟΦΊΑ και λόγος, 日本語 " + std::string(300, 'x');
    const std::string upper = text_case::to_upper(text);
    const std::string title = text_case::НачатьСПрописной(text);
    bool agreed = true;
    std::thread converting([&] {
        for (int round = 0; round < 2000; ++round) {
            agreed = agreed && text_case::to_upper(text) == upper &&
                     text_case::НачатьСПрописной(text) == title;
        }
    });
    for (int round = 0; round < 2000; ++round) {
        for (const std::string_view set : text_case::kernel_sets()) {
            text_case::use_kernels(set);
        }
    }
    converting.join();
    EXPECT_TRUE(agreed);
    text_case::use_kernels(active);
}

}  // namespace
