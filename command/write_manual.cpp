// Writes the manual page of text-case to standard output; the build runs it.
#include <cstdio>
#include <string>

#include "text_case.hpp"
#include "usage.hpp"

int main() {
    const std::string page = usage::manual_page(TEXT_CASE_VERSION);
    return std::fwrite(page.data(), 1, page.size(), stdout) == page.size() ? 0 : 1;
}
