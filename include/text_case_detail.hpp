// The machinery behind the capabilities and values of any kind in text_case.hpp. Nothing here
// is needed to use the library; read text_case.hpp first.
#pragma once

#include <any>
#include <array>
#include <concepts>
#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>
#include <type_traits>

namespace text_case::detail {

// Where the conversions append their bytes; defined in the library's sources.
class sink;

// ---- Capabilities -------------------------------------------------------------------------------

// A kind's case operations, called on a record given by address; null where the kind lacks one.
struct operations {
    void (*ВерхнийРегистр)(void*) = nullptr;
    void (*НижнийРегистр)(void*) = nullptr;
    void (*ПерваяПрописная)(void*) = nullptr;
};

template <class Record>
concept has_upper_case = requires(Record& record) {
    { record.ВерхнийРегистр() } -> std::same_as<void>;
};
template <class Record>
concept has_lower_case = requires(Record& record) {
    { record.НижнийРегистр() } -> std::same_as<void>;
};
template <class Record>
concept has_title_case = requires(Record& record) {
    { record.ПерваяПрописная() } -> std::same_as<void>;
};

template <class Record>
constexpr operations operations_of() noexcept {
    operations found;
    if constexpr (has_upper_case<Record>) {
        found.ВерхнийРегистр = [](void* record) { static_cast<Record*>(record)->ВерхнийРегистр(); };
    }
    if constexpr (has_lower_case<Record>) {
        found.НижнийРегистр = [](void* record) { static_cast<Record*>(record)->НижнийРегистр(); };
    }
    if constexpr (has_title_case<Record>) {
        found.ПерваяПрописная = [](void* record) {
            static_cast<Record*>(record)->ПерваяПрописная();
        };
    }
    return found;
}

template <class Record>
inline constexpr operations operations_table = operations_of<Record>();

// One operation of a capability: its name, and where a kind's table keeps it.
struct slot {
    std::string_view name;
    void (*operations::*entry)(void*);
};

inline constexpr slot upper_case_slot{"ВерхнийРегистр", &operations::ВерхнийРегистр};
inline constexpr slot lower_case_slot{"НижнийРегистр", &operations::НижнийРегистр};
inline constexpr slot title_case_slot{"ПерваяПрописная", &operations::ПерваяПрописная};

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

// Whether a record has every operation of a capability.
template <class Record, class Capability>
concept implements = (first_missing(Capability::slots, operations_table<Record>) == nullptr);

template <class Capability>
Capability bind(void* record, const operations& table) noexcept;

// What the three capabilities share: a record's address and its table of operations.
template <class Capability>
class capability {
public:
    // Implicit, so that a record can be stored directly where the capability is expected.
    template <implements<Capability> Record>
    capability(Record& record) noexcept
        : record_(std::addressof(record)), operations_(&operations_table<Record>) {}

protected:
    void run(const slot& operation) const { (operations_->*operation.entry)(record_); }

private:
    friend Capability bind<Capability>(void* record, const operations& table) noexcept;

    capability(void* record, const operations* table) noexcept
        : record_(record), operations_(table) {}

    void* record_;
    const operations* operations_;
};

// ---- Values of any kind -------------------------------------------------------------------------

template <class T>
constexpr std::string_view type_name() noexcept {
    // GCC and clang spell the type out in the signature: "[with T = int; ...]", "[T = int]".
    const std::string_view signature = __PRETTY_FUNCTION__;
    const std::size_t start = signature.find("T = ") + 4;
    return signature.substr(start, signature.find_first_of(";]", start) - start);
}

template <class Kind>
struct referred_record {};
template <class Record>
struct referred_record<Record*> {
    using type = Record;
    static Record* in(const std::any& value) { return std::any_cast<Record*>(value); }
};
template <class Record>
struct referred_record<std::reference_wrapper<Record>> {
    using type = Record;
    static Record* in(const std::any& value) {
        return &std::any_cast<const std::reference_wrapper<Record>&>(value).get();
    }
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
    // For a kind held by value: the operations a reference to such a value would have.
    const operations* by_reference;
};

template <class Kind>
constexpr kind describe() noexcept {
    if constexpr (requires { typename referred_record<Kind>::type; }) {
        using Record = typename referred_record<Kind>::type;
        if constexpr (!std::is_const_v<Record>) {
            return {type_name<Kind>(), &operations_table<Record>,
                    [](const std::any& value) -> void* { return referred_record<Kind>::in(value); },
                    &no_operations};
        }
    }
    return {type_name<Kind>(), &no_operations, nullptr, &operations_table<Kind>};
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

[[noreturn]] void capability_missing(const kind* held, std::string_view capability,
                                     const slot* missing) noexcept;

}  // namespace text_case::detail
