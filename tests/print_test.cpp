/*
 * Pins down how demo::joined turns mixed operands into one string, with a space only where neither
 * neighbour is a text.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "print.hpp"
#include "text_case.hpp"

namespace {

TEST(Print, JoinsTextsAsTheyStand) {
    EXPECT_EQ(demo::joined(std::string("Go "), std::string("Qt")), "Go Qt");
    EXPECT_EQ(demo::joined(std::string_view("Go"), "Qt"), "GoQt");
    EXPECT_EQ(demo::joined(std::string()), "");
}

TEST(Print, SpacesOnlyBetweenTwoOperandsThatAreNoTexts) {
    const text_case::ПараСтрок pair{"a", "b"};
    EXPECT_EQ(demo::joined(1, 2), "1 2");
    EXPECT_EQ(demo::joined(1, "x", std::intptr_t{-2}), "1x-2");
    EXPECT_EQ(demo::joined("x", 1, 2, "y"), "x1 2y");
    // A pointer to a pair prints the pair it points at, and neither operand counts as a text.
    EXPECT_EQ(demo::joined(pair, &pair), R"("a"+"b" "a"+"b")");
    EXPECT_EQ(demo::joined("<", pair, ">"), R"(<"a"+"b">)");
}

}  // namespace
