// When to ask a vector kernel again after it could not take a single block: the text there is not
// of the kind it serves (many scripts mixed, malformed bytes), and asking at every character would
// cost more than it saves. The portable code goes on for a stretch first, and the stretch doubles
// while the kernel keeps being blocked, up to a longest one. Every engine that calls kernels
// follows this one policy.
#pragma once

#include <algorithm>
#include <cstddef>

#include "simd/kernels.hpp"

namespace text_case::detail {

class back_off {
public:
    // Whether the kernel may be asked at `at`.
    [[nodiscard]] bool may_ask(const char* at) const noexcept { return at >= retry_at_; }

    // Where the kernel may next be asked, if not before `limit`.
    [[nodiscard]] const char* resting_until(const char* at, const char* limit) const noexcept {
        return at < retry_at_ ? std::min(retry_at_, limit) : at;
    }

    // The kernel was blocked at `at`, or it took something.
    void blocked(const char* at) noexcept {
        if (at_once_) {
            return;
        }
        retry_at_ = at + stretch_;
        stretch_ = std::min(2 * stretch_, longest_stretch);
    }
    void served() noexcept { stretch_ = first_stretch; }

private:
    static constexpr std::ptrdiff_t first_stretch = 32;
    static constexpr std::ptrdiff_t longest_stretch = 4096;

    // Tests that place characters at given places of a kernel's blocks have it asked again at
    // once, so that its blocks start afresh after each such character.
    bool at_once_ = simd::retrying_at_once();
    const char* retry_at_ = nullptr;
    std::ptrdiff_t stretch_ = first_stretch;
};

}  // namespace text_case::detail
