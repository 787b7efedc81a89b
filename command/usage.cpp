/*
 * Builds the command's help in two forms from the same set of strings: plain text for a terminal
 * and a roff manual page. The plain form breaks lines itself, at a fixed width, and sets entries
 * in columns; the manual page only escapes the strings and adds requests, leaving the line breaks
 * to the formatter. The shared strings therefore carry no markup of either kind, and a change of
 * wording reaches both. Nothing is kept between calls.
 */
#include "usage.hpp"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace usage {
namespace {

constexpr std::size_t columns = 80;

// The words of `text`, filled into lines of at most `columns`, each after `indent` spaces; the
// first line, of which `used` columns are already written, goes on where it is.
std::string filled(std::string_view text, std::size_t indent, std::size_t used = 0) {
    std::string out;
    // Counted in bytes, so the width is exact for ASCII text only.
    std::size_t line = std::max(indent, used);
    while (!text.empty()) {
        const std::size_t space = text.find(' ');
        const std::string_view word = text.substr(0, space);
        text.remove_prefix(space == std::string_view::npos ? text.size() : space + 1);
        // The 1 is the space before the word: at column 74 a word of 5 still fits, ending at 80,
        // and one of 6 moves down. A word longer than a whole line is never split.
        if (!out.empty() && line + 1 + word.size() > columns) {
            out += '\n' + std::string(indent, ' ');
            line = indent;
        } else if (!out.empty()) {
            out += ' ';
            ++line;
        }
        out += word;
        line += word.size();
    }
    return out + '\n';
}

// "  name    text", the texts in a column of their own.
template <std::size_t N>
std::string listed(const std::array<entry, N>& entries) {
    constexpr std::size_t text_column = 14;
    std::string out;
    for (const entry& each : entries) {
        out += "  " + std::string(each.name);
        // A name of 5 characters gets 7 spaces. Names must stay under 12: at 12 the gap is gone,
        // and beyond that the unsigned subtraction wraps round to a huge count.
        out += std::string(text_column - 2 - each.name.size(), ' ');
        out += filled(each.text, text_column);
    }
    return out;
}

// Text as roff reads it: a backslash and a minus sign escaped, and nothing taken for a request.
std::string roff(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c == '\\') {
            out += "\\e";
        } else if (c == '-') {
            // A bare '-' may be set as a hyphen, which would spoil options copied from the page or
            // searched for in it.
            out += "\\-";
        } else {
            out += c;
        }
    }
    // roff reads a line that starts with either character as a request; the zero-width \& in front
    // prevents it. Only the start of the text is checked, so the text must be a single line.
    if (out.starts_with('.') || out.starts_with('\'')) {
        out.insert(0, "\\&");
    }
    return out;
}

// .TP takes the next line as the tag and what follows as its indented paragraph, so each name must
// fit on one line.
template <std::size_t N>
std::string tagged(const std::array<entry, N>& entries) {
    std::string out;
    for (const entry& each : entries) {
        out += ".TP\n.B " + roff(each.name) + "\n" + roff(each.text) + "\n";
    }
    return out;
}

}  // namespace

std::string help() {
    // The headings' lengths are passed on as columns already used: 13 are taken, so 67 remain on
    // the first line.
    constexpr std::string_view status_heading = "Exit status: ";
    constexpr std::string_view environment_heading = "Environment: ";
    return "usage: " + std::string(synopsis) + "\n\n" + filled(summary, 0) + "\nMODE is one of:\n" +
           listed(modes) + "\n" + filled(description, 0) + "\nOptions:\n" + listed(options) + "\n" +
           std::string(status_heading) + filled(exit_status, 0, status_heading.size()) + "\n" +
           std::string(environment_heading) + filled(environment, 0, environment_heading.size());
}

std::string manual_page(std::string_view version) {
    // Quotes keep an argument with spaces, such as "User Commands", in one piece for .TH. The text
    // goes in unescaped, so the version must hold no quotation mark or backslash.
    const auto quoted = [](std::string_view text) { return '"' + std::string(text) + '"'; };
    return ".TH TEXT-CASE 1 " + quoted("") + " " + quoted("text-case " + std::string(version)) +
           " " + quoted("User Commands") + "\n" +  //
           ".SH NAME\n" + roff("text-case - " + std::string(purpose)) + "\n" + ".SH SYNOPSIS\n.B " +
           roff("text-case") + "\n.I MODE\n.RI [ FILE ...]\n" + ".SH DESCRIPTION\n" +
           roff(summary) + "\n.PP\n" + roff(description) + "\n" + ".SH MODES\n" +
           tagged(modes) +                                   //
           ".SH OPTIONS\n" + tagged(options) +               //
           ".SH EXIT STATUS\n" + roff(exit_status) + "\n" +  //
           ".SH ENVIRONMENT\n" + roff(environment) + "\n";
}

}  // namespace usage
