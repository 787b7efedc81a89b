/*
 * Ends the program when a value lacks a capability asked of it: one line on stderr names the kind
 * held, the capability and, if given, the missing operation, and the exit status is 2.
 */
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "text_case.hpp"

namespace text_case::detail {

namespace {

std::string failure_message(const kind* held, std::string_view capability, const slot* missing) {
    std::string message = "text_case: fatal error: ";
    if (held == nullptr) {
        return message.append("an empty value provides no capability, so not ").append(capability);
    }
    message.append(held->name).append(" does not provide ").append(capability);
    if (missing != nullptr) {
        message.append(": it has no operation ").append(missing->name);
        // Tested before the plain case, whose condition holds here too and would blame the lack of
        // a reference where one is already held.
        if (held->refers_to_const && held->by_reference->*missing->entry != nullptr) {
            message.append(
                " (the record it refers to is const, and the operation changes the "
                "record in place)");
        } else if (held->by_reference->*missing->entry != nullptr) {
            message.append(
                " (only a reference to it has one: the operation changes the record in place)");
        }
    }
    return message;
}

}  // namespace

void capability_missing(const kind* held, std::string_view capability,
                        const slot* missing) noexcept {
    // Building the string may throw, which in a noexcept function would end in std::terminate; the
    // fallback needs no string.
    try {
        const std::string message = failure_message(held, capability, missing) + '\n';
        std::fwrite(message.data(), 1, message.size(), stderr);
    } catch (...) {
        std::fputs("text_case: fatal error: a capability query failed\n", stderr);
    }
    // Static destructors and atexit handlers still run, but the callers' locals are not destroyed.
    std::exit(2);
}

}  // namespace text_case::detail
