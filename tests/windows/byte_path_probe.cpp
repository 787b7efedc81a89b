// The wrong way to reach a Windows console: the demo's complete text as UTF-8 bytes through
// WriteFile. The console check must reject what this shows, or it proves nothing.
#include <windows.h>

#include <string_view>

int main() {
    constexpr std::string_view text =
        "Кемсур программы на Go Qt ПРОГРАММЫ НА GO QT программы на go qt Программы На Go Qt";
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()),
              &written, nullptr);
}
