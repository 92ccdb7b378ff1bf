// Numbers and counts as the check's findings and its report write them: "3", "1 film",
// "2 films".
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orvandex {

// `n` in decimal digits.
std::u16string Number(size_t n);

// `n` and the word for one of them or for many: Counted(2, u"film", u"films") is "2 films".
std::u16string Counted(size_t n, std::u16string_view one, std::u16string_view many);

}  // namespace orvandex
