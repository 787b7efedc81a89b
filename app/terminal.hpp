// Standard output, the demo's only way out.
#pragma once

#include <string_view>

namespace demo::terminal {

// Hands the text to standard output in one write. A failed write is dropped: the run has nowhere
// to report it and goes on as if it had succeeded.
void write_out(std::string_view text) noexcept;

}  // namespace demo::terminal
