// text_case: case conversion of UTF-8 text.
//
// Texts are UTF-8 bytes in std::string; functions read them through std::string_view and return
// new texts. Malformed bytes never make anything fail: where a conversion decodes, each byte that
// is not part of a well-formed sequence reads as U+FFFD, one byte at a time.
//
// Upper and lower case are the simple (one-to-one) case mappings of Unicode 8.0.0, carried in the
// library's own generated tables; nothing depends on the system's Unicode version.
#pragma once

#include <any>
#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace text_case {

// ---- Conversions --------------------------------------------------------------------------------

// Title case: the first character and every character after a word separator (White_Space or
// Hyphen) take their upper-case mapping, all others their lower-case mapping. A word starts with
// the upper-case form, not the title-case form: "ǆemal" gives "Ǆemal". Malformed bytes come out
// as U+FFFD.
[[nodiscard]] std::string НачатьСПрописной(std::string_view s);

// Whole-text upper and lower case: every character mapped alike, with no notion of words. A text
// in which nothing changes comes back byte for byte, malformed bytes included; otherwise the bytes
// before the first changed character are kept and everything from it on is written anew, so
// later malformed bytes come out as U+FFFD.
[[nodiscard]] std::string to_upper(std::string_view text);
[[nodiscard]] std::string to_lower(std::string_view text);

// The text in double quotes, with escapes: \" and \\, \a \b \t \n \v \f \r, \xNN for other
// control characters and for each malformed byte, \uNNNN and \UNNNNNNNN for characters that are
// not printable. Printable characters (letters, marks, numbers, punctuation, symbols and the
// ASCII space) stand as they are.
[[nodiscard]] std::string quote(std::string_view text);

// ---- Records ------------------------------------------------------------------------------------
// Plain values: any texts, empty ones included, are valid. The case operations replace the texts
// in place; a text that the conversion leaves as it is stays untouched, without a copy.

// A numbered name.
struct Part {
    std::intptr_t Id = 0;  // identifies the record; no operation reads it
    std::string Name;

    void ПерваяПрописная();  // Name in title case
    void НижнийРегистр();    // Name in lower case
    void ВерхнийРегистр();   // Name in upper case
};

// A pair of texts. The case operations convert each text on its own: title case starts afresh
// on the second text.
struct ПараСтрок {
    std::string первая;
    std::string вторая;

    void Exchange();  // swaps the two texts
    // Both texts quoted and joined by a plus sign: "Go "+"Qt". Its default text form.
    [[nodiscard]] std::string String() const;
    void ВерхнийРегистр();
    void НижнийРегистр();
    void ПерваяПрописная();
};

// Streams a pair, or the pair a pointer refers to, as String().
std::ostream& operator<<(std::ostream& out, const ПараСтрок& pair);
std::ostream& operator<<(std::ostream& out, const ПараСтрок* pair);

// ---- Capabilities -------------------------------------------------------------------------------
// A capability names some of the case operations. It is structural: a record provides it when it
// has every one of those operations under the same name, taking no argument and returning
// nothing. The records never name the capabilities.
//
// A capability value refers to a record and runs the record's own operations on it, so the
// change shows in the record its owner holds. It is fixed to that record when it is made, from a
// reference; a record held by value provides no capability, since the operations change the
// record in place.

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

namespace detail {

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

template <class Capability>
Capability bind(void* record, const operations& table) noexcept;

}  // namespace detail

// Whether a record provides a capability, for every operation of it, in slot order.
template <class Record, class Capability>
concept provides = (detail::first_missing(Capability::slots, detail::operations_table<Record>) ==
                    nullptr);

namespace detail {

// What the three capabilities share: a record's address and its table of operations.
template <class Capability>
class capability {
public:
    // Implicit, so that a record can be stored directly where the capability is expected.
    template <provides<Capability> Record>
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

}  // namespace detail

class ВНижнийРегистр : public detail::capability<ВНижнийРегистр> {
public:
    static constexpr std::string_view name = "ВНижнийРегистр";
    static constexpr std::array slots{detail::lower_case_slot};
    using capability::capability;

    void НижнийРегистр() const { run(detail::lower_case_slot); }
};

class СПрописной : public detail::capability<СПрописной> {
public:
    static constexpr std::string_view name = "СПрописной";
    static constexpr std::array slots{detail::title_case_slot};
    using capability::capability;

    void ПерваяПрописная() const { run(detail::title_case_slot); }
};

class ПреобразоватьРегистр : public detail::capability<ПреобразоватьРегистр> {
public:
    static constexpr std::string_view name = "ПреобразоватьРегистр";
    static constexpr std::array slots{detail::upper_case_slot, detail::lower_case_slot};
    using capability::capability;

    void ВерхнийРегистр() const { run(detail::upper_case_slot); }
    void НижнийРегистр() const { run(detail::lower_case_slot); }
};

// ---- Values of any kind -------------------------------------------------------------------------
// any_value holds a copy of any copyable value, or nothing, and can be asked at run time for a
// capability. A reference to a record (std::ref(record), or a pointer to it) provides what the
// record provides; every other kind, a record held by value included, provides nothing.

namespace detail {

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

[[noreturn]] void capability_missing(const kind* held, std::string_view capability,
                                     const slot* missing) noexcept;

}  // namespace detail

template <class T, class Excluded>
concept other_than = !std::same_as<std::remove_cvref_t<T>, Excluded>;

class any_value {
public:
    any_value() noexcept = default;

    // Implicit, like std::any: any value converts to a value of any kind.
    template <other_than<any_value> T>
    any_value(T value) : value_(std::move(value)), kind_(&detail::kind_of<T>) {}

    [[nodiscard]] bool has_value() const noexcept { return kind_ != nullptr; }
    // The held kind as the compiler spells it, "text_case::Part*" say; empty for an empty value.
    [[nodiscard]] std::string_view kind_name() const noexcept { return kind_ ? kind_->name : ""; }

private:
    template <class Capability>
    friend std::optional<Capability> try_as(const any_value& value);
    template <class Capability>
    friend Capability as(const any_value& value);

    std::any value_;
    const detail::kind* kind_ = nullptr;
};

// The capability of the record that the value refers to, or nothing if the kind lacks it.
template <class Capability>
[[nodiscard]] std::optional<Capability> try_as(const any_value& value) {
    if (!value.has_value() ||
        detail::first_missing(Capability::slots, *value.kind_->table) != nullptr) {
        return std::nullopt;
    }
    return detail::bind<Capability>(value.kind_->record(value.value_), *value.kind_->table);
}

// The capability of the record that the value refers to. A kind that lacks it is a fault in the
// program: the query writes what is missing to standard error and ends the process with status 2.
template <class Capability>
[[nodiscard]] Capability as(const any_value& value) {
    if (auto found = try_as<Capability>(value)) {
        return *found;
    }
    const detail::slot* missing =
        value.has_value() ? detail::first_missing(Capability::slots, *value.kind_->table) : nullptr;
    detail::capability_missing(value.kind_, Capability::name, missing);
}

}  // namespace text_case
