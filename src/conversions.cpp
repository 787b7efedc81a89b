// The public ways into the engines: whole texts, texts in pieces, char and char8_t.
#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>

#include "engines.hpp"
#include "sink.hpp"
#include "text_case.hpp"
#include "utf8.hpp"

namespace text_case {
namespace {

std::string_view bytes_of(std::u8string_view text) noexcept {
    return {reinterpret_cast<const char*>(text.data()), text.size()};
}
std::string_view bytes_of(std::string_view text) noexcept { return text; }

// The one place where a conversion picks its engine. `upper` and `changed` are the state that
// carries from one piece of a text to the next.
void convert_complete(conversion kind, std::string_view text, bool& upper, bool& changed,
                      detail::sink& out) {
    switch (kind) {
    case conversion::title_case:
        detail::title_case_into(text, upper, out);
        return;
    case conversion::upper_case:
        detail::upper_case_into(text, changed, out);
        return;
    case conversion::lower_case:
        detail::lower_case_into(text, changed, out);
        return;
    case conversion::quoted:
        detail::quote_into(text, out);
        return;
    }
}

void convert_whole(conversion kind, std::string_view text, detail::sink& out) {
    bool upper = true;
    bool changed = false;
    if (kind == conversion::quoted) {
        out.append("\"", 1);
    }
    convert_complete(kind, text, upper, changed, out);
    if (kind == conversion::quoted) {
        out.append("\"", 1);
    }
}

// Whether the text lies in the room of `out`, which a conversion is about to write.
template <class String>
bool lies_in(std::string_view text, const String& out) noexcept {
    const auto* const room = reinterpret_cast<const char*>(out.data());
    const std::less<> before;
    return !text.empty() && !before(text.data(), room) &&
           before(text.data(), room + out.capacity());
}

template <class String>
void convert_into(conversion kind, std::string_view text, String& out);

// Apart from the short path: a string kept from call to call mostly has the size wanted already,
// and a resize inline would have every call set up for the allocation it may make.
template <class String>
[[gnu::noinline]] void resize(String& out, std::size_t size) {
    out.resize(size);
}

// Any text, through a sink; apart from the short path, which needs no sink and so no frame for it.
template <class String>
[[gnu::noinline]] void convert_through_sink(conversion kind, std::string_view text, String& out) {
    if (lies_in(text, out)) {
        // The text lives in `out` itself, which is about to be overwritten.
        String result;
        convert_into(kind, text, result);
        out.swap(result);
        return;
    }
    out.clear();
    detail::sink sink(out, text);
    convert_whole(kind, text, sink);
}

// The short texts' conversions, by their kind's place among the conversions.
using short_conversion = std::string_view (*)(std::string_view, detail::short_text_room&) noexcept;
constexpr std::array<short_conversion, 3> short_conversions{
    detail::title_case_short, detail::upper_case_short, detail::lower_case_short};
static_assert(static_cast<std::size_t>(conversion::title_case) == 0 &&
              static_cast<std::size_t>(conversion::upper_case) == 1 &&
              static_cast<std::size_t>(conversion::lower_case) == 2);

template <class String>
void convert_into(conversion kind, std::string_view text, String& out) {
    // An empty text takes the other path, so that neither text below can be empty (or null).
    if (text.size() - 1 < detail::short_text && kind != conversion::quoted && !lies_in(text, out)) {
        // Most texts are names, words and fields: one step, and one copy into `out`.
        detail::short_text_room room;
        const std::string_view mapped =
            short_conversions[static_cast<std::size_t>(kind)](text, room);
        // Neither text can lie in `out`, so its room is written directly, without the checks
        // for overlap that an assignment makes.
        if (out.size() != mapped.size()) {
            resize(out, mapped.size());
        }
        detail::copy_short(mapped.data(), mapped.size(), reinterpret_cast<char*>(out.data()));
        return;
    }
    convert_through_sink(kind, text, out);
}

template <class String>
String converted(conversion kind, std::string_view text) {
    String result;
    convert_into(kind, text, result);
    detail::trim_room(result);
    return result;
}

}  // namespace

std::string НачатьСПрописной(std::string_view s) {
    return converted<std::string>(conversion::title_case, s);
}
std::string to_title(std::string_view text) {
    return converted<std::string>(conversion::title_case, text);
}
std::string to_upper(std::string_view text) {
    return converted<std::string>(conversion::upper_case, text);
}
std::string to_lower(std::string_view text) {
    return converted<std::string>(conversion::lower_case, text);
}
std::string quote(std::string_view text) {
    return converted<std::string>(conversion::quoted, text);
}

std::string convert(conversion kind, std::string_view text) {
    return converted<std::string>(kind, text);
}
std::u8string convert(conversion kind, std::u8string_view text) {
    return converted<std::u8string>(kind, bytes_of(text));
}
void convert(conversion kind, std::string_view text, std::string& out) {
    convert_into(kind, text, out);
}
void convert(conversion kind, std::u8string_view text, std::u8string& out) {
    convert_into(kind, bytes_of(text), out);
}

// ---- Conversions in pieces ----------------------------------------------------------------------

// A piece that lies in `out` itself would move, or be written over, as `out` grows: it is read
// from a copy.
template <class String>
void converter::feed_into(std::string_view piece, String& out) {
    if (lies_in(piece, out)) {
        const String copy(reinterpret_cast<const typename String::value_type*>(piece.data()),
                          piece.size());
        feed_into(bytes_of(copy), out);
        return;
    }
    detail::sink sink(out);
    feed(piece, sink);
}

void converter::feed(std::string_view piece, std::string& out) { feed_into(piece, out); }
void converter::feed(std::u8string_view piece, std::u8string& out) {
    feed_into(bytes_of(piece), out);
}
void converter::finish(std::string& out) {
    detail::sink sink(out);
    finish(sink);
}
void converter::finish(std::u8string& out) {
    detail::sink sink(out);
    finish(sink);
}

void converter::feed(std::string_view piece, detail::sink& out) {
    if (kind_ == conversion::quoted && !opened_) {
        out.append("\"", 1);
        opened_ = true;
    }
    // An unfinished character from the last piece takes bytes from this one until it is either
    // complete or known to be malformed; a byte that breaks it stays in the piece, since it may
    // start a character of its own.
    while (held_ != 0 && !piece.empty()) {
        std::array<char, 4> longer = unfinished_;
        const auto length = static_cast<std::size_t>(held_ + 1);
        longer[held_] = piece.front();
        const bool unfinished =
            utf8::unfinished_tail(longer.data(), longer.data() + length) == length;
        const utf8::decoded read = utf8::decode(longer.data(), longer.data() + length);
        if (unfinished || (read.well_formed && read.length == length)) {
            unfinished_ = longer;
            held_ = static_cast<std::uint8_t>(length);
            piece.remove_prefix(1);
        }
        if (!unfinished) {
            convert_complete(kind_, {unfinished_.data(), held_}, upper_, changed_, out);
            held_ = 0;
        }
    }
    const std::size_t tail = utf8::unfinished_tail(piece.data(), piece.data() + piece.size());
    convert_complete(kind_, piece.substr(0, piece.size() - tail), upper_, changed_, out);
    std::copy(piece.end() - static_cast<std::ptrdiff_t>(tail), piece.end(), unfinished_.begin());
    held_ = static_cast<std::uint8_t>(held_ + tail);
}

void converter::finish(detail::sink& out) {
    if (kind_ == conversion::quoted && !opened_) {
        out.append("\"", 1);
    }
    convert_complete(kind_, {unfinished_.data(), held_}, upper_, changed_, out);
    if (kind_ == conversion::quoted) {
        out.append("\"", 1);
    }
    *this = converter(kind_);
}

}  // namespace text_case
