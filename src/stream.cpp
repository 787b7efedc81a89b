// Kept apart from the records so that programs which never stream a record link no iostreams.
#include <ostream>

#include "text_case.hpp"

namespace text_case {

std::ostream& operator<<(std::ostream& out, const ПараСтрок& pair) { return out << pair.String(); }

std::ostream& operator<<(std::ostream& out, const ПараСтрок* pair) {
    return pair != nullptr ? out << *pair : out << "nullptr";
}

}  // namespace text_case
