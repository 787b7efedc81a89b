// The demonstration run: fixed records, converted in stages, each result printed at once. The
// stages call the records' operations directly; the passes reach the same records through the
// capabilities, each pass in its own way.
#include <functional>
#include <memory>
#include <vector>

#include "print.hpp"
#include "text_case.hpp"

using text_case::Part;
using text_case::ВНижнийРегистр;
using text_case::ПараСтрок;
using text_case::ПреобразоватьРегистр;
using text_case::СПрописной;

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

    const auto print_both = [&] {
        demo::print(пример->Name);
        demo::print(строка->первая, строка->вторая);
    };

    // Values of any kind, each asked outright for the capability.
    for (const text_case::any_value& value :
         std::vector<text_case::any_value>{std::ref(*пример), std::ref(*строка)}) {
        text_case::as<ПреобразоватьРегистр>(value).ВерхнийРегистр();
    }
    print_both();

    // Values of any kind, each converted only if it has the capability.
    for (const text_case::any_value& value :
         std::vector<text_case::any_value>{std::ref(*пример), std::ref(*строка)}) {
        if (const auto lower = text_case::try_as<ВНижнийРегистр>(value)) {
            lower->НижнийРегистр();
        }
    }
    print_both();

    // A list typed by the capability itself, holding the records directly.
    for (const СПрописной& record : std::vector<СПрописной>{*пример, *строка}) {
        record.ПерваяПрописная();
    }
    print_both();
}
