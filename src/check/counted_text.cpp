/*
 * Puts counts into words for the findings; just 1 takes the singular, so 0 gives "0 films".
 */
#include "check/counted_text.h"

#include "site/page_text.h"

namespace orvandex {

std::u16string Number(size_t n) { return DecimalText(static_cast<long long>(n)); }

std::u16string Counted(size_t n, std::u16string_view one, std::u16string_view many) {
  std::u16string text = Number(n);
  text += u' ';
  text += n == 1 ? one : many;
  return text;
}

}  // namespace orvandex
