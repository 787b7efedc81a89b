// text_case: case conversion of UTF-8 text.
//
// Texts are UTF-8 bytes in std::string; functions read them through std::string_view and return
// new texts. Malformed bytes never make anything fail: where a conversion decodes, each byte that
// is not part of a well-formed sequence reads as U+FFFD, one byte at a time.
//
// Upper and lower case are the simple (one-to-one) case mappings of Unicode 8.0.0, carried in the
// library's own generated tables; nothing depends on the system's Unicode version.
#pragma once

#if (defined(_MSVC_LANG) ? _MSVC_LANG : __cplusplus) < 202002L
#error "text_case needs C++20: compile with -std=c++20 (or /std:c++20)"
#endif

// The version, stated here once: the build reads it from this header.
#define TEXT_CASE_VERSION_MAJOR 1
#define TEXT_CASE_VERSION_MINOR 1
#define TEXT_CASE_VERSION_PATCH 0
#define TEXT_CASE_VERSION "1.1.0"

#include <any>
#include <array>
#include <concepts>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "text_case_detail.hpp"

namespace text_case {

// ---- Conversions --------------------------------------------------------------------------------

// Title case: the first character and every character after a word separator (White_Space or
// Hyphen) take their upper-case mapping, all others their lower-case mapping. A word starts with
// the upper-case form, not the title-case form: "ǆemal" gives "Ǆemal". Malformed bytes come out
// as U+FFFD.
[[nodiscard]] TEXT_CASE_API std::string НачатьСПрописной(std::string_view s);
[[nodiscard]] TEXT_CASE_API std::string to_title(std::string_view text);  // the same

// Whole-text upper and lower case: every character mapped alike, with no notion of words. A text
// in which nothing changes comes back byte for byte, malformed bytes included; otherwise the bytes
// before the first changed character are kept and everything from it on is written anew, so
// later malformed bytes come out as U+FFFD.
[[nodiscard]] TEXT_CASE_API std::string to_upper(std::string_view text);
[[nodiscard]] TEXT_CASE_API std::string to_lower(std::string_view text);

// The text in double quotes, with escapes: \" and \\, \a \b \t \n \v \f \r, \xNN for the other
// control characters below U+0020 and for each malformed byte, \uNNNN and \UNNNNNNNN for every
// other character that is not printable (U+007F is \u007f). Printable characters (letters,
// marks, numbers, punctuation, symbols and the ASCII space) stand as they are.
[[nodiscard]] TEXT_CASE_API std::string quote(std::string_view text);

// The same four, chosen by value, also for UTF-8 held as char8_t, and into a caller's string:
// `out` becomes the result and keeps its room, so a loop that reuses it stops allocating.
// Working memory is the same for a text of any length; a returned text holds little unused room.
enum class conversion { title_case, upper_case, lower_case, quoted };

[[nodiscard]] TEXT_CASE_API std::string convert(conversion kind, std::string_view text);
[[nodiscard]] TEXT_CASE_API std::u8string convert(conversion kind, std::u8string_view text);
TEXT_CASE_API void convert(conversion kind, std::string_view text, std::string& out);
TEXT_CASE_API void convert(conversion kind, std::u8string_view text, std::u8string& out);

// ---- Conversions in pieces ----------------------------------------------------------------------
// A converter takes a text in pieces of any size, split anywhere: inside a character, inside a
// word, next to a malformed byte. What it appends to `out`, piece by piece and then at finish(),
// is byte for byte what convert() gives for all the pieces joined. It holds a few flags and at
// most three bytes of an unfinished character, never the text. A piece may lie in `out` itself.
//
//     text_case::converter upper(text_case::conversion::upper_case);
//     std::string out;
//     while (read_more(piece)) { upper.feed(piece, out); write(out); out.clear(); }
//     upper.finish(out); write(out);
class TEXT_CASE_API converter {
public:
    explicit converter(conversion kind) noexcept : kind_(kind) {}

    void feed(std::string_view piece, std::string& out);
    void feed(std::u8string_view piece, std::u8string& out);
    // Ends the text: appends what was held back (and the closing quote), and readies the
    // converter for a new text.
    void finish(std::string& out);
    void finish(std::u8string& out);

    [[nodiscard]] conversion kind() const noexcept { return kind_; }

private:
    template <class String>
    void feed_into(std::string_view piece, String& out);
    void feed(std::string_view piece, detail::sink& out);
    void finish(detail::sink& out);

    conversion kind_;
    bool upper_ = true;      // title case: the next character starts a word
    bool changed_ = false;   // upper and lower case: a character has changed; the rest is rewritten
    bool opened_ = false;    // quoting: the opening quote is out
    std::uint8_t held_ = 0;  // bytes of an unfinished character, waiting for the next piece
    std::array<char, 4> unfinished_{};
};

// ---- Kernel sets -------------------------------------------------------------------------------
// Vector kernels do most of the work where the processor has them; portable code serves the rest,
// and every other processor, with the same results. At start-up the conversions take the fastest
// set this processor runs, or the set that the environment variable TEXT_CASE_KERNELS names
// ("portable", "sse2", "avx2", "avx512", "neon") where this processor runs it; any other value
// leaves the fastest.

// The set in use: "portable" where there is none.
[[nodiscard]] TEXT_CASE_API std::string_view active_kernels() noexcept;
// Every set that this build and processor can run, "portable" first and the fastest last.
[[nodiscard]] TEXT_CASE_API std::span<const std::string_view> kernel_sets() noexcept;
// Makes every conversion, in every thread, use the named set from now on. A name that is not
// among kernel_sets() changes nothing and gives false.
TEXT_CASE_API bool use_kernels(std::string_view name) noexcept;

// ---- Records ------------------------------------------------------------------------------------
// Plain values: any texts, empty ones included, are valid. The case operations replace the texts
// in place; a text that the conversion leaves as it is stays untouched, without a copy.

// A numbered name.
struct TEXT_CASE_API Part {
    std::intptr_t Id = 0;  // identifies the record; no operation reads it
    std::string Name;

    void ПерваяПрописная();  // Name in title case
    void НижнийРегистр();    // Name in lower case
    void ВерхнийРегистр();   // Name in upper case
};

// A pair of texts. The case operations convert each text on its own: title case starts afresh
// on the second text.
struct TEXT_CASE_API ПараСтрок {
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
TEXT_CASE_API std::ostream& operator<<(std::ostream& out, const ПараСтрок& pair);
TEXT_CASE_API std::ostream& operator<<(std::ostream& out, const ПараСтрок* pair);

// ---- Capabilities -------------------------------------------------------------------------------
// A capability names some of the case operations. It is structural: a record provides it when it
// has every one of those operations under the same name, taking no argument and returning
// nothing. The records never name the capabilities.
//
// A capability value refers to a record and runs the record's own operations on it, so the
// change shows in the record its owner holds. It is fixed to that record when it is made, from a
// reference; a record held by value provides no capability, since the operations change the
// record in place. For the same reason a const record, or a reference to const, provides none,
// even where its operations are declared const. A capability narrows to another whose operations
// it has (ПреобразоватьРегистр to ВНижнийРегистр): the narrower one refers to the same record.

// The rule for each operation: a member function of the record, const or not, that takes no
// argument and returns nothing. Static functions, parameters (even defaulted ones), data members
// and callable objects do not count.
using detail::has_lower_case;
using detail::has_title_case;
using detail::has_upper_case;

// Whether a record, or a reference to one, provides a capability: every operation of it, in
// slot order.
template <class Record, class Capability>
concept provides = detail::implements<Record, Capability>;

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
// record provides; every other kind, a record held by value included, provides nothing. A null
// pointer refers to no record: it makes an empty value. A value moved from is empty.

class any_value {
public:
    any_value() noexcept = default;

    // Implicit, like std::any: any copyable value converts to a value of any kind.
    template <detail::other_than<any_value> T>
    requires std::copy_constructible<T> any_value(T value) {
        if constexpr (std::is_pointer_v<T> || std::is_null_pointer_v<T>) {
            if (value == nullptr) {
                return;
            }
        }
        value_ = std::move(value);
        kind_ = &detail::kind_of<T>;
    }

    any_value(const any_value&) = default;
    any_value& operator=(const any_value&) = default;
    any_value(any_value&& other) noexcept
        : value_(std::move(other.value_)), kind_(std::exchange(other.kind_, nullptr)) {
        other.value_.reset();
    }
    any_value& operator=(any_value&& other) noexcept {
        if (this != &other) {
            value_ = std::move(other.value_);
            kind_ = std::exchange(other.kind_, nullptr);
            other.value_.reset();
        }
        return *this;
    }
    ~any_value() = default;

    [[nodiscard]] bool has_value() const noexcept { return kind_ != nullptr; }
    // The held kind, spelt alike by every compiler: "text_case::Part*", "std::string"; empty for
    // an empty value.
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
