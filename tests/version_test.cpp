// The version is stated once in the chief header; its parts must agree with its text, which the
// build reads as the project's version.
#include <gtest/gtest.h>

#include <string>

#include "text_case.hpp"

TEST(Version, PartsAgreeWithTheText) {
    EXPECT_EQ(std::to_string(TEXT_CASE_VERSION_MAJOR) + "." +
                  std::to_string(TEXT_CASE_VERSION_MINOR) + "." +
                  std::to_string(TEXT_CASE_VERSION_PATCH),
              TEXT_CASE_VERSION);
    EXPECT_STREQ(TEXT_CASE_VERSION, TEXT_CASE_PROJECT_VERSION);
}
