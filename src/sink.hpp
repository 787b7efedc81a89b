// Where converted bytes go, and the scratch room the conversions write into first.
//
// Every conversion writes a bounded slice of its input at a time into a fixed scratch buffer and
// hands that to a sink, so its working memory stays the same whatever the length of the text, and
// the same code serves std::string, std::u8string and the command's output.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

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

// Appends bytes, in order and in pieces of any size, to a std::string or std::u8string.
//
// A sink for a caller's growing text lets it grow by its own rule (doubling). A sink for a whole
// result knows the input it converts, and makes room once it has seen a slice of it: for as much
// as the whole input will likely give at the rate seen so far, so that the finished text seldom
// moves and holds little more room than it uses. (A second allocation would not only copy: two
// blocks alive at once can push the allocator into returning memory to the system on each call,
// and taking it back costs a page fault per page.)
class sink {
public:
    template <class String>
    explicit sink(String& text) noexcept : text_(&text), append_(&append_to<String>) {}

    template <class String>
    sink(String& text, std::string_view input) noexcept
        : text_(&text), append_(&append_to<String>), input_(input) {}

    // `read_up_to`, where known, is how far the input has been read to give these bytes.
    void append(const char* data, std::size_t size, const char* read_up_to = nullptr) {
        if (size != 0) {
            append_(*this, data, size, read_up_to);
        }
    }

private:
    template <class String>
    static void append_to(const sink& self, const char* data, std::size_t size,
                          const char* read_up_to) {
        String& text = *static_cast<String*>(self.text_);
        const std::size_t needed = text.size() + size;
        if (self.input_.data() != nullptr && needed > text.capacity()) {
            reserve_room(text, self.projected(needed, read_up_to));
        }
        // char may alias any object, so the bytes can be read as char8_t as well.
        text.append(reinterpret_cast<const typename String::value_type*>(data), size);
    }

    [[nodiscard]] std::size_t projected(std::size_t needed, const char* read_up_to) const noexcept {
        const auto read = read_up_to == nullptr
                              ? std::size_t{0}
                              : static_cast<std::size_t>(read_up_to - input_.data());
        if (read >= input_.size()) {
            return needed + closing_room;
        }
        const std::size_t rest = input_.size() - read;
        if (needed <= read || read == 0) {
            return needed + rest + closing_room;  // nothing has grown so far, or nothing is known
        }
        const double rate = static_cast<double>(needed) / static_cast<double>(read);
        const auto total = needed + static_cast<std::size_t>(static_cast<double>(rest) * rate);
        return total + total / 32;
    }

    // Once the input is read, only a closing mark (a quote) may follow.
    static constexpr std::size_t closing_room = 2;

    void* text_;
    void (*append_)(const sink&, const char*, std::size_t, const char*);
    std::string_view input_;
};

// The conversions read their input in slices of this many bytes; a slice may run a few bytes past
// its end to finish its last character, word or vector block.
inline constexpr std::size_t slice_size = 4096;
inline constexpr std::size_t slice_overrun = 64;

// The most bytes each engine writes for one byte it reads. Title case and case mapping: three,
// since a malformed byte comes out as U+FFFD. Quoting: six, since U+007F comes out as \u007f. Each
// engine checks its own figure where it writes; the scratch room is sized by the largest.
inline constexpr std::size_t title_case_growth = 3;
inline constexpr std::size_t case_mapping_growth = 3;
inline constexpr std::size_t quoting_growth = 6;
inline constexpr std::size_t max_growth =
    std::max({title_case_growth, case_mapping_growth, quoting_growth});

// Past what they write, copies and vector stores may store up to a vector block of bytes that the
// next write covers.
inline constexpr std::size_t store_overrun = 64;

// A text this short is converted in one step, into room of its own on the stack.
inline constexpr std::size_t short_text = 64;

class scratch {
public:
    static constexpr std::size_t size = max_growth * (slice_size + slice_overrun) + store_overrun;

    [[nodiscard]] char* begin() noexcept { return room_.data(); }
    // Hands what was written, from begin() to `end`, to the sink; the input was read up to
    // `read_up_to` to give it.
    void flush(char* end, sink& out, const char* read_up_to) {
        out.append(room_.data(), static_cast<std::size_t>(end - room_.data()), read_up_to);
    }

private:
    std::array<char, size> room_;
};

// Converts [at, end) a slice at a time, for every engine alike. `convert_slice(at, limit, room)`
// converts from `at`, which it moves on to `limit` or a little past it to finish what it started,
// writes into the scratch room and returns the end of what it wrote; each slice then goes to the
// sink, which learns how far the input has been read.
template <class ConvertSlice>
void convert_in_slices(const char* at, const char* const end, sink& out,
                       ConvertSlice convert_slice) {
    scratch room;
    while (at != end) {
        const char* const limit =
            at + std::min<std::size_t>(slice_size, static_cast<std::size_t>(end - at));
        char* const written = convert_slice(at, limit, room.begin());
        room.flush(written, out, at);
    }
}

// Copies `size` bytes, at least one, from `from` to `out` in a few moves of fixed size, which may
// overlap but stay within the bytes: for the short results, which a call to memcpy would cost more.
inline void copy_short(const char* from, std::size_t size, char* out) noexcept {
    constexpr std::size_t step = 16;
    if (size >= step) {
        for (std::size_t done = 0; done + step < size; done += step) {
            std::memcpy(out + done, from + done, step);
        }
        std::memcpy(out + size - step, from + size - step, step);
    } else if (size >= 8) {
        std::memcpy(out, from, 8);
        std::memcpy(out + size - 8, from + size - 8, 8);
    } else if (size >= 4) {
        std::memcpy(out, from, 4);
        std::memcpy(out + size - 4, from + size - 4, 4);
    } else {
        out[0] = from[0];
        out[size / 2] = from[size / 2];
        out[size - 1] = from[size - 1];
    }
}

// Copies the bytes [from, to) into scratch room at `out`, returns the end of the copy. Runs between
// changes are mostly short, and a call to memcpy costs more than such a copy: those go sixteen
// bytes at a time, reading no further than `end` and writing at most fifteen bytes past the run,
// which the scratch room has to spare; near the end of the text, a run of up to sixteen bytes goes
// as two overlapping copies of fixed size.
inline char* copy_run(const char* from, const char* to, const char* end, char* out) noexcept {
    constexpr std::size_t step = 16;
    constexpr std::size_t short_run = 4 * step;
    const auto size = static_cast<std::size_t>(to - from);
    if (size <= short_run && static_cast<std::size_t>(end - from) >= short_run) {
        for (std::size_t done = 0; done < size; done += step) {
            std::memcpy(out + done, from + done, step);
        }
    } else if (size > step) {
        std::memcpy(out, from, size);
    } else if (size != 0) {
        copy_short(from, size, out);
    }
    return out + size;
}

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
