// The demo's print: operands in their default text forms, back to back, in one write.
#pragma once

#include <array>
#include <charconv>
#include <concepts>
#include <limits>
#include <string>
#include <string_view>

#include "terminal.hpp"

namespace demo {

template <class T>
concept text = std::convertible_to<const T&, std::string_view>;

// A value that states its own default text form.
template <class T>
concept self_describing = requires(const T& value) {
    { value.String() } -> std::convertible_to<std::string>;
};

template <class T>
concept whole_number = std::integral<T> && !std::same_as<T, bool> && !std::same_as<T, char> &&
                       !std::same_as<T, wchar_t> && !std::same_as<T, char8_t> &&
                       !std::same_as<T, char16_t> && !std::same_as<T, char32_t>;

// A pointer to such a value: it prints as the value it points to.
template <class T>
concept pointer_to_self_describing = requires(const T& pointer) {
    { pointer->String() } -> std::convertible_to<std::string>;
    { pointer == nullptr } -> std::convertible_to<bool>;
};

template <class T>
concept printable =
    text<T> || whole_number<T> || self_describing<T> || pointer_to_self_describing<T>;

template <printable T>
void append_text_form(std::string& out, const T& operand) {
    if constexpr (text<T>) {
        out += std::string_view(operand);
    } else if constexpr (whole_number<T>) {
        // The most digits the kind holds, one more for the digit it holds in part, and a sign.
        std::array<char, std::numeric_limits<T>::digits10 + 2> digits{};
        out.append(digits.data(),
                   std::to_chars(digits.data(), digits.data() + digits.size(), operand).ptr);
    } else if constexpr (self_describing<T>) {
        out += operand.String();
    } else {
        out += operand != nullptr ? operand->String() : "nullptr";
    }
}

// The operands' text forms back to back; a space goes between two neighbours only when neither
// of them is a text, so texts are joined exactly as they stand.
template <printable... Operands>
std::string joined(const Operands&... operands) {
    std::string out;
    bool after_non_text = false;
    (
        [&] {
            constexpr bool is_text = text<Operands>;
            if (after_non_text && !is_text) {
                out += ' ';
            }
            append_text_form(out, operands);
            after_non_text = !is_text;
        }(),
        ...);
    return out;
}

template <printable First, printable... Rest>
void print(const First& first, const Rest&... rest) {
    platform::write_out(joined(first, rest...));
}

}  // namespace demo
