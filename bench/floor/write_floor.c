/* The floor for the demo's cost: a static C program that writes the demo's nine texts with
   write(2) and does nothing else. bench/measure_demo.sh compares case_demo against it. */
#include <string.h>
#include <unistd.h>

int main(void) {
    static const char* const texts[] = {
        "Кемсур",         " программы на ", "Go Qt", " ПРОГРАММЫ НА ", "GO QT",
        " программы на ", "go qt",          " Программы На ", "Go Qt",
    };
    for (size_t i = 0; i < sizeof texts / sizeof texts[0]; ++i) {
        (void)!write(STDOUT_FILENO, texts[i], strlen(texts[i]));
    }
    return 0;
}
