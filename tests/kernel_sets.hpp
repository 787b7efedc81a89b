// Runs a check once on each kernel set that this build and processor have, portable code first.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "text_case.hpp"

namespace kernel_sets {

template <class Check>
void on_each(Check check) {
    const std::string active(text_case::active_kernels());
    for (const std::string_view set : text_case::kernel_sets()) {
        ASSERT_TRUE(text_case::use_kernels(set));
        SCOPED_TRACE(testing::Message() << "kernel set " << set);
        check(set);
    }
    text_case::use_kernels(active);
}

}  // namespace kernel_sets
