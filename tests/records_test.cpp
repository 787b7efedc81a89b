#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "text_case.hpp"

namespace {

using text_case::Part;
using text_case::ПараСтрок;

TEST(Part, ConvertsItsName) {
    Part part{8427, " ПРОГРАММЫ НА "};
    part.ВерхнийРегистр();
    EXPECT_EQ(part.Name, " ПРОГРАММЫ НА ");
    part.НижнийРегистр();
    EXPECT_EQ(part.Name, " программы на ");
    part.ПерваяПрописная();
    EXPECT_EQ(part.Name, " Программы На ");
    EXPECT_EQ(part.Id, 8427);
}

TEST(Part, EmptyNameStaysEmpty) {
    Part part{1, ""};
    part.ПерваяПрописная();
    part.НижнийРегистр();
    part.ВерхнийРегистр();
    EXPECT_EQ(part.Name, "");
}

// A text that needs no change is kept as it is: same buffer, nothing copied.
TEST(Part, KeepsATextThatDoesNotChange) {
    Part part{2, "ALREADY UPPER CASE, AND LONG ENOUGH TO LIVE ON THE HEAP"};
    const char* const buffer = part.Name.data();
    part.ВерхнийРегистр();
    EXPECT_EQ(part.Name.data(), buffer);
    part.Name = "already lower case, and long enough to live on the heap";
    const char* const lower_buffer = part.Name.data();
    part.НижнийРегистр();
    EXPECT_EQ(part.Name.data(), lower_buffer);
}

TEST(ПараСтрок, ConvertsBothTexts) {
    ПараСтрок pair{"GO ", "Qt"};
    pair.ПерваяПрописная();
    EXPECT_EQ(pair.первая, "Go ");
    EXPECT_EQ(pair.вторая, "Qt");
    pair.ВерхнийРегистр();
    EXPECT_EQ(pair.первая, "GO ");
    EXPECT_EQ(pair.вторая, "QT");
    pair.НижнийРегистр();
    EXPECT_EQ(pair.первая, "go ");
    EXPECT_EQ(pair.вторая, "qt");
}

TEST(ПараСтрок, TitleCaseStartsAfreshOnTheSecondText) {
    ПараСтрок pair{"ab", "CD"};
    pair.ПерваяПрописная();
    EXPECT_EQ(pair.первая, "Ab");
    EXPECT_EQ(pair.вторая, "Cd");
}

TEST(ПараСтрок, ExchangeSwapsAndSwapsBack) {
    ПараСтрок pair{"первая", "second"};
    pair.Exchange();
    EXPECT_EQ(pair.первая, "second");
    EXPECT_EQ(pair.вторая, "первая");
    pair.Exchange();
    EXPECT_EQ(pair.первая, "первая");
    EXPECT_EQ(pair.вторая, "second");
}

TEST(ПараСтрок, StringQuotesBothTexts) {
    EXPECT_EQ((ПараСтрок{"Go ", "Qt"}).String(), R"("Go "+"Qt")");
    EXPECT_EQ((ПараСтрок{"", ""}).String(), R"(""+"")");
    EXPECT_EQ((ПараСтрок{"a+b", "\"\n"}).String(), R"("a+b"+"\"\n")");
}

TEST(ПараСтрок, StreamsAsString) {
    ПараСтрок pair{"Go ", "Qt"};
    const ПараСтрок* none = nullptr;
    std::ostringstream out;
    out << pair << '|' << &pair << '|' << none;
    EXPECT_EQ(out.str(), R"("Go "+"Qt"|"Go "+"Qt"|nullptr)");
}

}  // namespace
