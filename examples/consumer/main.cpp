/*
 * Exits with 0 only if a hyphenated name title-cases exactly as expected.
 */
#include <text_case.hpp>

#include <cstdio>

int main() {
    const std::string title = text_case::НачатьСПрописной("жан-поль сартр");
    std::printf("%s %s\n", title.c_str(), TEXT_CASE_VERSION);
    return title == "Жан-Поль Сартр" ? 0 : 1;
}
