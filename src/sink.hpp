// Where converted bytes go, and the scratch room the conversions write into first.
//
// Every conversion writes a bounded slice of its input at a time into a fixed scratch buffer and
// hands that to a sink, so its working memory stays the same whatever the length of the text, and
// the same code serves std::string, std::u8string and the command's output.
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "memory.hpp"

namespace text_case::detail {

// Makes room for a text of `size` bytes; a large one gets large pages where the system has them.
template <class String>
void reserve_room(String& text, std::size_t size) {
    if (size > text.capacity()) {
        text.reserve(size);
        if (size >= large_text) {
            prefer_large_pages(text.data(), text.capacity());
        }
    }
}

// How a sink grows its text when an append does not fit.
enum class growth {
    // The text's own rule (doubling): right for a text that a caller keeps appending to.
    geometric,
    // Room for the whole result was reserved up front, since its length is usually that of the
    // input; should it run out, it grows by an eighth at a time, so that the finished text never
    // holds much more room than it uses.
    planned,
};

// Appends bytes, in order and in pieces of any size, to a std::string or std::u8string.
class sink {
public:
    template <class String>
    explicit sink(String& text, growth how = growth::geometric) noexcept
        : text_(&text), append_(&append_to<String>), how_(how) {}

    void append(const char* data, std::size_t size) {
        if (size != 0) {
            append_(text_, data, size, how_);
        }
    }

private:
    template <class String>
    static void append_to(void* target, const char* data, std::size_t size, growth how) {
        String& text = *static_cast<String*>(target);
        const std::size_t needed = text.size() + size;
        if (how == growth::planned && needed > text.capacity()) {
            reserve_room(text, needed + needed / 8);
        }
        // char may alias any object, so the bytes can be read as char8_t as well.
        text.append(reinterpret_cast<const typename String::value_type*>(data), size);
    }

    void* text_;
    void (*append_)(void*, const char*, std::size_t, growth);
    growth how_;
};

// The conversions read their input in slices of this many bytes. A slice's output always fits the
// scratch buffer: no character grows to more than four bytes per byte read (a quoted \x escape),
// and a slice may run a few bytes past its end to finish its last character, word or vector.
inline constexpr std::size_t slice_size = 4096;
inline constexpr std::size_t max_growth = 4;
inline constexpr std::size_t slice_overrun = 64;

class scratch {
public:
    [[nodiscard]] char* begin() noexcept { return room_.data(); }
    // Hands what was written, from begin() to `end`, to the sink.
    void flush(char* end, sink& out) {
        out.append(room_.data(), static_cast<std::size_t>(end - room_.data()));
    }

private:
    std::array<char, max_growth * (slice_size + slice_overrun)> room_;
};

// A whole-text result that holds much more room than it uses gives the rest back. Small texts
// are left alone: their room costs little, and giving it back would cost an allocation.
template <class String>
void trim_room(String& text) {
    constexpr std::size_t small = 256;
    if (text.capacity() > small && text.capacity() - text.size() > text.size() / 8) {
        text.shrink_to_fit();
    }
}

}  // namespace text_case::detail
