/*
 * Exercises the text records, whose case operations change the object itself, so within a test
 * each expectation builds on the step before it. Besides the converted texts, the tests cover when
 * a buffer is kept, how a pair swaps its texts and how it prints.
 */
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

// A text that needs no change is kept as it is: same buffer, nothing copied. A title-case text
// that differs only near its end, or in its length, is replaced.
TEST(Part, KeepsATextThatDoesNotChange) {
    // Pairs a text with the member function that should leave it alone, so one loop can drive all
    // three operations.
    struct keeping {
        const char* text;
        void (Part::*operation)();
    };
    for (const auto& [text, operation] : {
             // The texts are too long for a string's internal buffer. A short text could be
             // rewritten there without its address changing, and the check would miss it.
             keeping{"ALREADY UPPER CASE, AND LONG ENOUGH TO LIVE ON THE HEAP",
                     &Part::ВерхнийРегистр},
             keeping{"already lower case, and long enough to live on the heap",
                     &Part::НижнийРегистр},
             keeping{"Already Title Case, And Long Enough To Live On The Heap",
                     &Part::ПерваяПрописная},
             keeping{"Жан-Поль Сартр, Программы На Go Qt, Ǆemal", &Part::ПерваяПрописная},
         }) {
        Part part{2, text};
        const char* const buffer = part.Name.data();
        (part.*operation)();
        // Both sides are character pointers, so this compares addresses, not contents.
        EXPECT_EQ(part.Name.data(), buffer) << text;
        EXPECT_EQ(part.Name, text);
    }
    // The first text differs only in its last letter, R to r. In the second, the byte FF becomes
    // the three bytes of U+FFFD, so the result is two bytes longer.
    for (const std::string_view changed :
         {"Title Case Up To The Very Last LetteR", "Title Case And Then A Malformed Byte \xFF"}) {
        Part part{3, std::string(changed)};
        part.ПерваяПрописная();
        EXPECT_EQ(part.Name, text_case::НачатьСПрописной(changed));
        EXPECT_NE(part.Name, changed);
    }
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

// The first text ends inside a word. If that state carried over, "CD" would become "cd" instead of
// "Cd".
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
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ((ПараСтрок{"Go ", "Qt"}).String(), R"("Go "+"Qt")");
    EXPECT_EQ((ПараСтрок{"", ""}).String(), R"(""+"")");
    EXPECT_EQ((ПараСтрок{"a+b", "\"\n"}).String(), R"("a+b"+"\"\n")");
}

TEST(ПараСтрок, StreamsAsString) {
    ПараСтрок pair{"Go ", "Qt"};
    const ПараСтрок* none = nullptr;
    std::ostringstream out;
    // A pointer streams the pair it points at, and a null one streams the word nullptr.
    out << pair << '|' << &pair << '|' << none;
    EXPECT_EQ(out.str(), R"("Go "+"Qt"|"Go "+"Qt"|nullptr)");
}

}  // namespace
