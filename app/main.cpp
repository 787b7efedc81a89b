// The demonstration run: fixed records, converted in stages, each result printed at once.
#include <memory>

#include "print.hpp"
#include "text_case.hpp"

using text_case::Part;
using text_case::ПараСтрок;

int main() {
    Part part{1, "кемсур"};
    part.ПерваяПрописная();
    demo::print(part.Name);

    const auto пример = std::make_unique<Part>(Part{8427, " ПРОГРАММЫ НА "});
    пример->НижнийРегистр();
    demo::print(пример->Name);

    const auto строка = std::make_unique<ПараСтрок>(ПараСтрок{"GO ", "Qt"});
    строка->ПерваяПрописная();
    demo::print(строка->первая, строка->вторая);
}
