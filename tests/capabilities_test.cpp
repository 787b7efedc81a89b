/*
 * Checks when a record's case operations can be reached through a capability, and what happens
 * when they cannot. Compile-time assertions settle which types convert to which capability. The
 * tests then wrap records, pointers, references and plain values in any_value and ask again at run
 * time, through try_as, which yields an empty optional on refusal, or through as, which ends the
 * process with status 2 and a message. Counters and string contents show that a granted capability
 * acts on the owner's record and not on a copy. The namespace-scope records are only queried by
 * the table-driven tests, so those tests do not depend on their order.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "text_case.hpp"

namespace {

using testing::AllOf;
using testing::HasSubstr;
using text_case::any_value;
using text_case::Part;
using text_case::ВНижнийРегистр;
using text_case::ПараСтрок;
using text_case::ПреобразоватьРегистр;
using text_case::СПрописной;

// Kinds that are no records of the library.
struct OnlyLowerCase {
    // Lets a test tell a mere query, which must leave this at 0, from an actual call.
    int calls = 0;
    void НижнийРегистр() { ++calls; }
};
// The names are right and the signatures are not: one returns int, one takes an argument, one
// returns a string. A check by name alone would wrongly accept this type.
struct WrongShapes {
    int НижнийРегистр() { return 0; }
    void ВерхнийРегистр(int /*unused*/) {}
    std::string ПерваяПрописная() { return {}; }
};
// Counts what runs, to tell which operation a capability reaches.
struct Spy {
    // Keeps the order of the calls as well as their number, so a capability wired to the wrong
    // operation shows up as a wrong word at a known position.
    std::vector<std::string> ran;
    void ВерхнийРегистр() { ran.emplace_back("upper"); }
    void НижнийРегистр() { ran.emplace_back("lower"); }
    void ПерваяПрописная() { ran.emplace_back("title"); }
};

// Storing a reference where a capability is expected compiles exactly for the kinds that provide
// it.
template <class Capability, class Record>
constexpr bool stores = std::is_convertible_v<Record&, Capability>;

static_assert(stores<ВНижнийРегистр, Part> && stores<СПрописной, Part> &&
              stores<ПреобразоватьРегистр, Part>);
static_assert(stores<ВНижнийРегистр, ПараСтрок> && stores<СПрописной, ПараСтрок> &&
              stores<ПреобразоватьРегистр, ПараСтрок>);
// One matching operation is enough for the capability that needs just that one.
// ПреобразоватьРегистр also needs ВерхнийРегистр, so having half of its operations does not count.
static_assert(stores<ВНижнийРегистр, OnlyLowerCase> && !stores<СПрописной, OnlyLowerCase> &&
              !stores<ПреобразоватьРегистр, OnlyLowerCase>);
static_assert(!stores<ВНижнийРегистр, WrongShapes> && !stores<СПрописной, WrongShapes> &&
              !stores<ПреобразоватьРегистр, WrongShapes>);
// With const Part the trait tests a const Part&, through which the non-const operations could not
// be called. The int shows that a type without members gives false and not a compile error.
static_assert(!stores<ВНижнийРегистр, const Part> && !stores<ВНижнийРегистр, int>);
// A temporary has no owner to see the change, so it cannot be stored.
static_assert(!std::is_constructible_v<ВНижнийРегистр, Part&&>);

// One row of the table: how to build a value, and which of the three capabilities it should
// provide. The value is made by a function so that each test builds its own inside the test body.
struct kind_row {
    std::string label;
    std::function<any_value()> make;
    bool lower;
    bool title;
    bool convert;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// kind_row. Without it a failing row would be printed as raw bytes.
void PrintTo(const kind_row& row, std::ostream* out) { *out << row.label; }

// These four need static storage: the lambdas in the table return references and pointers to them,
// which must stay valid after the lambda has returned.
Part shared_part{1, "Name"};
ПараСтрок shared_pair{"a", "b"};
OnlyLowerCase shared_only_lower;
WrongShapes shared_wrong;

class WhichKindsProvide : public testing::TestWithParam<kind_row> {};

// Compares has_value() with the expected flag in both directions, so a capability granted by
// mistake fails just as a missing one does. No operation is called, which leaves the shared
// records unchanged.
TEST_P(WhichKindsProvide, AnswersTheConditionalQuery) {
    const kind_row& row = GetParam();
    const any_value value = row.make();
    EXPECT_EQ(text_case::try_as<ВНижнийРегистр>(value).has_value(), row.lower);
    EXPECT_EQ(text_case::try_as<СПрописной>(value).has_value(), row.title);
    EXPECT_EQ(text_case::try_as<ПреобразоватьРегистр>(value).has_value(), row.convert);
}

// The label becomes part of the test's name, so each must be unique and made of letters, digits or
// underscores. The rows pair the same record held by reference, by pointer and by value: the first
// two provide all three capabilities, the last none.
INSTANTIATE_TEST_SUITE_P(
    Kinds, WhichKindsProvide,
    testing::Values(
        kind_row{"ReferenceToPart", [] { return any_value(std::ref(shared_part)); }, true, true,
                 true},
        kind_row{"PointerToPart", [] { return any_value(&shared_part); }, true, true, true},
        kind_row{"ReferenceToPair", [] { return any_value(std::ref(shared_pair)); }, true, true,
                 true},
        kind_row{"PointerToPair", [] { return any_value(&shared_pair); }, true, true, true},
        kind_row{"PartByValue",
                 [] {
                     // A Part held by value provides nothing, although Part has the operations: a
                     // change would reach only the copy inside the any_value.
                     return any_value(Part{2, "x"});
                 },
                 false, false, false},
        kind_row{"PairByValue",
                 [] {
                     return any_value(ПараСтрок{"x", "y"});
                 },
                 false, false, false},
        kind_row{"ReferenceToConstPart", [] { return any_value(std::cref(shared_part)); }, false,
                 false, false},
        kind_row{"ReferenceToOnlyLowerCase", [] { return any_value(std::ref(shared_only_lower)); },
                 true, false, false},
        kind_row{"ReferenceToWrongShapes", [] { return any_value(std::ref(shared_wrong)); }, false,
                 false, false},
        kind_row{"Number", [] { return any_value(42); }, false, false, false},
        kind_row{"Text", [] { return any_value(std::string("text")); }, false, false, false},
        kind_row{"Empty", [] { return any_value(); }, false, false, false}),
    [](const testing::TestParamInfo<kind_row>& info) { return info.param.label; });

// Each step starts from the text the previous one left: "Mixed Case" becomes "MIXED CASE", then
// "mixed case", then "Mixed Case" again. Reading part.Name directly proves that both stored
// capabilities and the one obtained through a pointer share a single record.
TEST(Capability, ChangesTheRecordItsOwnerHolds) {
    Part part{7, "Mixed Case"};
    const ВНижнийРегистр lower = part;
    const ПреобразоватьРегистр convert = part;
    convert.ВерхнийРегистр();
    EXPECT_EQ(part.Name, "MIXED CASE");
    lower.НижнийРегистр();
    EXPECT_EQ(part.Name, "mixed case");
    text_case::as<СПрописной>(any_value(&part)).ПерваяПрописная();
    EXPECT_EQ(part.Name, "Mixed Case");
}

// Both capabilities offer НижнийРегистр, so "lower" must appear twice, once through each. The last
// call goes through a temporary capability, which is enough because the record outlives it.
TEST(Capability, ReachesTheSameOperationUnderTheSameName) {
    Spy spy;
    const ВНижнийРегистр lower = spy;
    const ПреобразоватьРегистр convert = spy;
    lower.НижнийРегистр();
    convert.НижнийРегистр();
    convert.ВерхнийРегистр();
    СПрописной(spy).ПерваяПрописная();
    EXPECT_EQ(spy.ran, (std::vector<std::string>{"lower", "lower", "upper", "title"}));
}

TEST(Capability, ConditionalQueryLeavesAKindWithoutItAlone) {
    OnlyLowerCase record;
    EXPECT_FALSE(text_case::try_as<ПреобразоватьРегистр>(any_value(std::ref(record))).has_value());
    EXPECT_EQ(record.calls, 0);
    // The optional is dereferenced unchecked, which is valid only because this kind provides the
    // operation. The count of 1 shows that the call passed through std::ref to the local record.
    text_case::try_as<ВНижнийРегистр>(any_value(std::ref(record)))->НижнийРегистр();
    EXPECT_EQ(record.calls, 1);
}

void free_function_for_names() {}

// Kind names read the same whatever the compiler.
TEST(AnyValue, NamesTheKindItHolds) {
    // Covers a value, a pointer, a pointer to an array and a pointer to a function. Names carry
    // the namespace, and library types appear in their short form, without default arguments such
    // as the allocator of a vector or the comparator of a map.
    Part part;
    int numbers[3] = {};  // NOLINT(modernize-avoid-c-arrays): its kind name is the point
    EXPECT_EQ(any_value(part).kind_name(), "text_case::Part");
    EXPECT_EQ(any_value(&part).kind_name(), "text_case::Part*");
    EXPECT_EQ(any_value(std::string()).kind_name(), "std::string");
    EXPECT_EQ(any_value(&numbers).kind_name(), "int (*)[3]");
    EXPECT_EQ(any_value(1).kind_name(), "int");
    EXPECT_EQ(any_value().kind_name(), "");
    // Standard templates, whose spaces differ between compilers.
    EXPECT_EQ(any_value(std::vector<std::string>()).kind_name(), "std::vector<std::string>");
    EXPECT_EQ(any_value(std::map<int, std::string>()).kind_name(), "std::map<int, std::string>");
    EXPECT_EQ(any_value(std::function<void()>()).kind_name(), "std::function<void()>");
    EXPECT_EQ(any_value(std::function<int(int, char)>()).kind_name(),
              "std::function<int(int, char)>");
    EXPECT_EQ(any_value(&free_function_for_names).kind_name(), "void (*)()");
}

// ---- The edges of the structural rule -----------------------------------------------------------

void free_function() {}
// Like the five types after it, this one has the right name in a form that must be refused. For
// most of them the call record.НижнийРегистр() would compile, so testing whether that expression
// is valid would not be enough to reject them.
struct StaticOperation {
    static void НижнийРегистр() {}
};
// Callable without arguments, but a default argument is not part of the function's type: the
// member is still void(int).
struct DefaultedParameter {
    void НижнийРегистр(int /*unused*/ = 0) {}
};
struct FunctionPointerMember {
    void (*НижнийРегистр)() = nullptr;
};
struct CallableMember {
    struct call {
        void operator()() const {}
    } НижнийРегистр;
};
struct FunctionMember {
    std::function<void()> НижнийРегистр;
};
struct PrivateOperation {
private:
    void НижнийРегистр() {}
};
// The counter is mutable so that a const operation can record its call. Its initializer also
// matters: const_record below is a const object declared without a value, which the language
// allows only if the members have defaults.
struct ConstOperations {
    mutable int calls = 0;
    void НижнийРегистр() const { ++calls; }
};
// The overload makes the bare member name ambiguous, so the right function must be picked by its
// signature. Since C++17 noexcept is part of the function type, and it must not prevent the match.
struct NoexceptAndOverloaded {
    int calls = 0;
    void НижнийРегистр() noexcept { ++calls; }
    void НижнийРегистр(int /*unused*/) {}
};

// Only a member function that takes no argument and returns nothing is an operation.
static_assert(!stores<ВНижнийРегистр, StaticOperation> &&
              !stores<ВНижнийРегистр, DefaultedParameter> &&
              !stores<ВНижнийРегистр, FunctionPointerMember> &&
              !stores<ВНижнийРегистр, CallableMember> && !stores<ВНижнийРегистр, FunctionMember> &&
              !stores<ВНижнийРегистр, PrivateOperation>);
static_assert(stores<ВНижнийРегистр, ConstOperations> &&
              stores<ВНижнийРегистр, NoexceptAndOverloaded>);
// A const record cannot be changed, whatever its operations say.
static_assert(!stores<ВНижнийРегистр, const ConstOperations> &&
              !std::is_convertible_v<const ConstOperations&, ВНижнийРегистр>);
// Kinds that are no records answer plainly instead of failing inside the library.
static_assert(text_case::provides<Part&, ВНижнийРегистр> &&
              text_case::provides<Part, ВНижнийРегистр> &&
              !text_case::provides<const Part&, ВНижнийРегистр> &&
              !text_case::provides<int, ВНижнийРегистр> &&
              !text_case::provides<void(), ВНижнийРегистр> &&
              !text_case::provides<ВНижнийРегистр, ВНижнийРегистр>);
// A unique_ptr can be moved but not copied. The refusal has to be visible in the constructor's
// declaration, since an error inside its body would break the build instead of making this trait
// false.
static_assert(!std::is_constructible_v<any_value, std::unique_ptr<Part>>);
// A capability narrows to one whose operations it has, never the other way.
static_assert(std::is_convertible_v<ПреобразоватьРегистр, ВНижнийРегистр> &&
              !std::is_convertible_v<ВНижнийРегистр, ПреобразоватьРегистр> &&
              !std::is_convertible_v<СПрописной, ВНижнийРегистр>);

// The parameter is a reference so that the returned capability refers to the caller's record.
// Taken by value, the record would be gone on return and the result would dangle.
ВНижнийРегистр narrowed_in_a_function(Part& part) {
    ПреобразоватьРегистр both = part;
    ВНижнийРегистр lower = both;
    return lower;  // refers to the record, not to `both`, which is gone
}

TEST(Capability, NarrowedRefersToTheRecord) {
    Part part{1, "ABC"};
    narrowed_in_a_function(part).НижнийРегистр();
    EXPECT_EQ(part.Name, "abc");
}

// The overloaded record is called twice, once through a direct conversion and once through a
// pointer in an any_value, hence 2. The int overload does not count, so a wrong choice would leave
// the number short.
TEST(Capability, OperationsOfEveryAcceptedShapeRun) {
    ConstOperations const_operations;
    NoexceptAndOverloaded overloaded;
    ВНижнийРегистр(const_operations).НижнийРегистр();
    ВНижнийРегистр(overloaded).НижнийРегистр();
    text_case::as<ВНижнийРегистр>(any_value(&overloaded)).НижнийРегистр();
    EXPECT_EQ(const_operations.calls, 1);
    EXPECT_EQ(overloaded.calls, 2);
}

// Here has_value separates the values that count as empty, such as null pointers, from those that
// hold something which merely provides no capability.
struct edge_row {
    std::string label;
    std::function<any_value()> make;
    bool has_value;
};

void PrintTo(const edge_row& row, std::ostream* out) { *out << row.label; }

class ValuesAtTheEdges : public testing::TestWithParam<edge_row> {};

// None of these provides a capability, and asking never throws or crashes.
TEST_P(ValuesAtTheEdges, ProvideNothingAndAnswerPlainly) {
    // EXPECT_EXIT runs its statement in a child process, so the exit with status 2 does not end
    // the test run. The matcher is applied to what the child wrote to standard error.
    const any_value value = GetParam().make();
    EXPECT_EQ(value.has_value(), GetParam().has_value);
    EXPECT_FALSE(text_case::try_as<ВНижнийРегистр>(value).has_value());
    EXPECT_EXIT((void)text_case::as<ВНижнийРегистр>(value), testing::ExitedWithCode(2),
                HasSubstr("ВНижнийРегистр"));
}

// The operations of Part are not volatile-qualified, so they cannot be called through a pointer to
// this object.
volatile Part volatile_part;
const ConstOperations const_record;

INSTANTIATE_TEST_SUITE_P(
    Kinds, ValuesAtTheEdges,
    testing::Values(
        edge_row{"moved_from",
                 [] {
                     // The source of the move is returned, not the target: once moved from, it
                     // must report itself empty instead of still referring to shared_part.
                     any_value from(std::ref(shared_part));
                     any_value to = std::move(from);
                     return from;  // NOLINT(bugprone-use-after-move): what is left is the point
                 },
                 false},
        edge_row{"moved_from_by_assignment",
                 [] {
                     any_value from(std::ref(shared_part));
                     any_value to;
                     to = std::move(from);
                     return from;  // NOLINT(bugprone-use-after-move)
                 },
                 false},
        edge_row{"null_pointer_to_record", [] { return any_value(static_cast<Part*>(nullptr)); },
                 false},
        edge_row{"nullptr", [] { return any_value(nullptr); }, false},
        edge_row{"pointer_to_function", [] { return any_value(&free_function); }, true},
        edge_row{"pointer_to_volatile_record", [] { return any_value(&volatile_part); }, true},
        edge_row{"reference_to_const_record", [] { return any_value(std::cref(const_record)); },
                 true},
        edge_row{"pointer_to_const_record", [] { return any_value(&const_record); }, true}),
    [](const testing::TestParamInfo<edge_row>& info) { return info.param.label; });

// The unconditional query on a kind without the capability ends the program with status 2.
using UnconditionalQueryDeathTest = testing::Test;

// The Part is held by value, so the message must also hint that a reference would work.
// OnlyLowerCase lacks just the upper-case operation, and that is the one the message has to name.
TEST_F(UnconditionalQueryDeathTest, NamesKindCapabilityAndFirstMissingOperation) {
    EXPECT_EXIT((void)text_case::as<ПреобразоватьРегистр>(any_value(Part{1, "x"})),
                testing::ExitedWithCode(2),
                AllOf(HasSubstr("text_case::Part does not provide ПреобразоватьРегистр"),
                      HasSubstr("no operation ВерхнийРегистр"),
                      HasSubstr("only a reference to it has one")));
    OnlyLowerCase only_lower;
    EXPECT_EXIT((void)text_case::as<ПреобразоватьРегистр>(any_value(std::ref(only_lower))),
                testing::ExitedWithCode(2),
                AllOf(HasSubstr("OnlyLowerCase"), HasSubstr("no operation ВерхнийРегистр")));
}

// A pointer to const and a std::cref must give the same explanation. Part does have the operation,
// so reporting it as missing would mislead the reader.
TEST_F(UnconditionalQueryDeathTest, OnAConstRecordNamesTheReason) {
    const Part part{1, "x"};
    for (const any_value& value : {any_value(&part), any_value(std::cref(part))}) {
        EXPECT_EXIT((void)text_case::as<ВНижнийРегистр>(value), testing::ExitedWithCode(2),
                    AllOf(HasSubstr("does not provide ВНижнийРегистр"),
                          HasSubstr("the record it refers to is const")));
    }
}

// A number has no constness or ownership to explain, so the message gives the kind's name and the
// operation it lacks.
TEST_F(UnconditionalQueryDeathTest, OnAKindThatIsNoRecord) {
    EXPECT_EXIT((void)text_case::as<ВНижнийРегистр>(any_value(42)), testing::ExitedWithCode(2),
                AllOf(HasSubstr("int does not provide ВНижнийРегистр"),
                      HasSubstr("no operation НижнийРегистр")));
}

// An empty value has no kind that could lack an operation, so naming ПерваяПрописная in the
// message would be wrong; the negated matcher guards against that.
TEST_F(UnconditionalQueryDeathTest, OnAnEmptyValueNamesOnlyTheCapability) {
    EXPECT_EXIT((void)text_case::as<СПрописной>(any_value()), testing::ExitedWithCode(2),
                AllOf(HasSubstr("empty value"), HasSubstr("СПрописной"),
                      testing::Not(HasSubstr("ПерваяПрописная"))));
}

}  // namespace
