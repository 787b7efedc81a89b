// The machinery behind the capabilities and values of any kind in text_case.hpp. Nothing here
// is needed to use the library; read text_case.hpp first.
#pragma once

#include <algorithm>
#include <any>
#include <array>
#include <concepts>
#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>
#include <type_traits>

// What a shared build of the library exports: the public API alone. On Windows a caller of the
// DLL imports it, which TEXT_CASE_SHARED (set by the build's CMake target) tells.
#if defined(_WIN32)
#if defined(TEXT_CASE_BUILDING_SHARED)
#define TEXT_CASE_API __declspec(dllexport)
#elif defined(TEXT_CASE_SHARED)
#define TEXT_CASE_API __declspec(dllimport)
#else
#define TEXT_CASE_API
#endif
#elif defined(__GNUC__)
#define TEXT_CASE_API __attribute__((visibility("default")))
#else
#define TEXT_CASE_API
#endif

namespace text_case::detail {

// Where the conversions append their bytes; defined in the library's sources.
class sink;

// ---- Capabilities -------------------------------------------------------------------------------

// The shape of a case operation: a non-static member function of the record that takes no
// argument and returns nothing. It may be const or noexcept; a data member, a static function, a
// function with (even defaulted) parameters or a callable object is no such operation.
template <class Record>
using operation_of = void (Record::*)();
template <class Record>
using const_operation_of = void (Record::*)() const;

// A record a capability can refer to: a class that is neither const nor volatile, since the case
// operations change the record in place.
template <class Record>
concept changeable_record =
    std::is_class_v<Record> && !std::is_const_v<Record> && !std::is_volatile_v<Record>;

// Whether the record has the operation, as a member function that is not const, or as one
// that is.
template <class Record>
concept mutable_upper_case = requires {
    static_cast<operation_of<Record>>(&Record::ВерхнийРегистр);
};
template <class Record>
concept const_upper_case = requires {
    static_cast<const_operation_of<Record>>(&Record::ВерхнийРегистр);
};
template <class Record>
concept mutable_lower_case = requires {
    static_cast<operation_of<Record>>(&Record::НижнийРегистр);
};
template <class Record>
concept const_lower_case = requires {
    static_cast<const_operation_of<Record>>(&Record::НижнийРегистр);
};
template <class Record>
concept mutable_title_case = requires {
    static_cast<operation_of<Record>>(&Record::ПерваяПрописная);
};
template <class Record>
concept const_title_case = requires {
    static_cast<const_operation_of<Record>>(&Record::ПерваяПрописная);
};

template <class Record>
concept has_upper_case = changeable_record<Record> &&
    (mutable_upper_case<Record> || const_upper_case<Record>);
template <class Record>
concept has_lower_case = changeable_record<Record> &&
    (mutable_lower_case<Record> || const_lower_case<Record>);
template <class Record>
concept has_title_case = changeable_record<Record> &&
    (mutable_title_case<Record> || const_title_case<Record>);

// The member function's exact type, so that an overload with parameters is never the one called.
template <class Record, bool is_mutable>
using shape = std::conditional_t<is_mutable, operation_of<Record>, const_operation_of<Record>>;

// A kind's case operations, called on a record given by address; null where the kind lacks one.
struct operations {
    void (*ВерхнийРегистр)(void*) = nullptr;
    void (*НижнийРегистр)(void*) = nullptr;
    void (*ПерваяПрописная)(void*) = nullptr;
};

template <class Record>
constexpr operations operations_of() noexcept {
    operations found;
    if constexpr (has_upper_case<Record>) {
        found.ВерхнийРегистр = [](void* record) {
            using exact = shape<Record, mutable_upper_case<Record>>;
            (static_cast<Record*>(record)->*static_cast<exact>(&Record::ВерхнийРегистр))();
        };
    }
    if constexpr (has_lower_case<Record>) {
        found.НижнийРегистр = [](void* record) {
            using exact = shape<Record, mutable_lower_case<Record>>;
            (static_cast<Record*>(record)->*static_cast<exact>(&Record::НижнийРегистр))();
        };
    }
    if constexpr (has_title_case<Record>) {
        found.ПерваяПрописная = [](void* record) {
            using exact = shape<Record, mutable_title_case<Record>>;
            (static_cast<Record*>(record)->*static_cast<exact>(&Record::ПерваяПрописная))();
        };
    }
    return found;
}

template <class Record>
inline constexpr operations operations_table = operations_of<Record>();

// One operation of a capability: its name, where a kind's table keeps it, and its number.
enum class operation_number : std::size_t { upper_case, lower_case, title_case };

struct slot {
    std::string_view name;
    void (*operations::*entry)(void*);
    operation_number number;
};

inline constexpr slot upper_case_slot{"ВерхнийРегистр", &operations::ВерхнийРегистр,
                                      operation_number::upper_case};
inline constexpr slot lower_case_slot{"НижнийРегистр", &operations::НижнийРегистр,
                                      operation_number::lower_case};
inline constexpr slot title_case_slot{"ПерваяПрописная", &operations::ПерваяПрописная,
                                      operation_number::title_case};

// Which operations a kind has, as plain booleans, so that the answer is the same whatever the
// build's instrumentation does to pointers.
template <class Kind>
inline constexpr std::array<bool, 3> operations_present{has_upper_case<Kind>, has_lower_case<Kind>,
                                                        has_title_case<Kind>};

template <class Kind, std::size_t N>
constexpr bool has_all(const std::array<slot, N>& slots) noexcept {
    return std::ranges::all_of(slots, [](const slot& each) {
        return operations_present<Kind>[static_cast<std::size_t>(each.number)];
    });
}

// The first of the slots, in order, that the table lacks; null if it has them all.
template <std::size_t N>
constexpr const slot* first_missing(const std::array<slot, N>& slots,
                                    const operations& table) noexcept {
    for (const slot& each : slots) {
        if (table.*each.entry == nullptr) {
            return &each;
        }
    }
    return nullptr;
}

template <class Capability>
class capability;

template <class T>
concept is_capability = std::derived_from<T, capability<T>>;

// Whether a record (or a reference to one) has every operation of a capability. A capability
// is no record: it refers to one.
template <class Record, class Capability>
concept implements = !is_capability<std::remove_reference_t<Record>> &&
                     has_all<std::remove_reference_t<Record>>(Capability::slots);

// Whether one capability offers every operation of another, so that it can be narrowed to it.
template <class Wider, class Narrower>
concept offers = is_capability<Wider> && std::ranges::all_of(Narrower::slots, [](const slot& each) {
    return std::ranges::any_of(Wider::slots,
                               [&](const slot& wider) { return wider.number == each.number; });
});

template <class Capability>
Capability bind(void* record, const operations& table) noexcept;

// What the three capabilities share: a record's address and its table of operations.
template <class Capability>
class capability {
public:
    // Implicit, so that a record can be stored directly where the capability is expected.
    template <class Record>
    requires implements<Record, Capability> capability(Record& record)
    noexcept : record_(std::addressof(record)), operations_(&operations_table<Record>) {}

    // Narrowing another capability refers to the same record, with the record's own operations.
    template <class Wider>
    requires(!std::same_as<Wider, Capability> && offers<Wider, Capability>)
        capability(const Wider& wider)
    noexcept : record_(wider.record_), operations_(wider.operations_) {}

protected:
    void run(const slot& operation) const { (operations_->*operation.entry)(record_); }

private:
    template <class Other>
    friend class capability;
    friend Capability bind<Capability>(void* record, const operations& table) noexcept;

    capability(void* record, const operations* table) noexcept
        : record_(record), operations_(table) {}

    void* record_;
    const operations* operations_;
};

// ---- Values of any kind -------------------------------------------------------------------------

// A kind's name as the compiler spells it in a function's signature.
template <class T>
constexpr std::string_view raw_type_name() noexcept {
#if defined(_MSC_VER) && !defined(__clang__)
    // "... __cdecl text_case::detail::raw_type_name<int(*)[3]>(void) noexcept"
    const std::string_view signature = __FUNCSIG__;
    const std::size_t start = signature.find("raw_type_name<") + 14;
    return signature.substr(start, signature.rfind(">(void)") - start);
#else
    // GCC: "... [with T = int (*)[3]; std::string_view = ...]"; clang: "... [T = int (*)[3]]".
    const std::string_view signature = __PRETTY_FUNCTION__;
    const std::size_t start = signature.find("T = ") + 4;
    const std::size_t gcc_end = signature.find("; ", start);
    return signature.substr(
        start, (gcc_end != std::string_view::npos ? gcc_end : signature.rfind(']')) - start);
#endif
}

// A kind's name in one spelling for every compiler: "text_case::Part*", "std::string".
template <std::size_t Capacity>
struct kind_name_text {
    std::array<char, Capacity> chars{};
    std::size_t size = 0;

    [[nodiscard]] constexpr std::string_view view() const noexcept { return {chars.data(), size}; }
};

template <std::size_t Capacity>
constexpr kind_name_text<Capacity> normalised(std::string_view raw) noexcept {
    constexpr std::array<std::pair<std::string_view, std::string_view>, 7> spellings{{
        {"std::basic_string<char,std::char_traits<char>,std::allocator<char> >", "std::string"},
        {"std::__cxx11::basic_string<char>", "std::string"},
        {"std::basic_string<char>", "std::string"},
        {"std::__cxx11::", "std::"},
        {"class ", ""},
        {"struct ", ""},
        {"enum ", ""},
    }};
    const auto identifier = [](char c) {
        return c == '_' || c == ':' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
               (c >= '0' && c <= '9');
    };
    kind_name_text<Capacity> name;
    for (std::size_t at = 0; at < raw.size();) {
        bool replaced = false;
        for (const auto& [spelling, replacement] : spellings) {
            if (raw.substr(at).starts_with(spelling) && (at == 0 || !identifier(raw[at - 1]))) {
                for (const char c : replacement) {
                    name.chars[name.size++] = c;
                }
                at += spelling.size();
                replaced = true;
                break;
            }
        }
        if (replaced) {
            continue;
        }
        // Compilers differ in the spaces they put before a pointer or reference mark, before a
        // closing angle bracket, and before a function type's parameters: "Part *" and "Part*",
        // "vector<string >" and "vector<string>", "void ()" and "void()" are one kind. A
        // pointer or reference to a function keeps its space: "void (*)()".
        if (raw[at] == ' ' && at + 1 < raw.size()) {
            const std::string_view next = raw.substr(at + 1);
            const bool parameters =
                next.front() == '(' && !next.starts_with("(*") && !next.starts_with("(&");
            if (next.front() == '*' || next.front() == '&' || next.front() == '>' || parameters) {
                ++at;
                continue;
            }
        }
        name.chars[name.size++] = raw[at++];
    }
    return name;
}

template <class T>
struct kind_name_of {
    static constexpr std::string_view raw = raw_type_name<T>();
    static constexpr kind_name_text<raw.size()> text = normalised<raw.size()>(raw);
};

template <class T>
constexpr std::string_view type_name() noexcept {
    return kind_name_of<T>::text.view();
}

// The record that a kind of value refers to: a pointer or a std::reference_wrapper to a record
// that a capability can change.
template <class Kind>
struct referred_record {};
template <changeable_record Record>
struct referred_record<Record*> {
    using type = Record;
    static Record* in(const std::any& value) { return *std::any_cast<Record*>(&value); }
};
template <changeable_record Record>
struct referred_record<std::reference_wrapper<Record>> {
    using type = Record;
    static Record* in(const std::any& value) {
        return &std::any_cast<const std::reference_wrapper<Record>&>(value).get();
    }
};

// A pointer or a std::reference_wrapper to a const record: the record has operations, but none
// can run on it.
template <class Kind>
struct const_referred_record {};
template <changeable_record Record>
struct const_referred_record<const Record*> {
    using type = Record;
};
template <changeable_record Record>
struct const_referred_record<std::reference_wrapper<const Record>> {
    using type = Record;
};

inline constexpr operations no_operations{};

// What a query needs to know about the kind of value held.
struct kind {
    std::string_view name;
    // The operations reachable through a value of this kind: those of the record it refers to;
    // none for every other kind.
    const operations* table;
    // The record that a value of this kind refers to; null where the table is empty.
    void* (*record)(const std::any& value);
    // For a kind held by value, or referring to a const record: the operations that a reference
    // to a record that can change would have.
    const operations* by_reference;
    bool refers_to_const = false;
};

template <class Kind>
constexpr kind describe() noexcept {
    if constexpr (requires { typename referred_record<Kind>::type; }) {
        using Record = typename referred_record<Kind>::type;
        return {type_name<Kind>(), &operations_table<Record>,
                [](const std::any& value) -> void* { return referred_record<Kind>::in(value); },
                &no_operations};
    } else if constexpr (requires { typename const_referred_record<Kind>::type; }) {
        using Record = typename const_referred_record<Kind>::type;
        return {type_name<Kind>(), &no_operations, nullptr, &operations_table<Record>, true};
    } else {
        return {type_name<Kind>(), &no_operations, nullptr, &operations_table<Kind>};
    }
}

template <class Kind>
inline constexpr kind kind_of = describe<Kind>();

// The capability bound to a record and its table; only after a query has checked the table.
template <class Capability>
Capability bind(void* record, const operations& table) noexcept {
    return Capability(record, &table);
}

template <class T, class Excluded>
concept other_than = !std::same_as<std::remove_cvref_t<T>, Excluded>;

[[noreturn]] TEXT_CASE_API void capability_missing(const kind* held, std::string_view capability,
                                                   const slot* missing) noexcept;

}  // namespace text_case::detail
