/*
 * Builds the equality, first-character and slice tests on Compare, trying the cheaper answers
 * first: identical characters, then EqualAtAGlance, which here knows nothing until a subclass
 * overrides it.
 */
#include "platform/collator.h"

namespace orvandex {

Collator::Glance Collator::EqualAtAGlance(std::u16string_view, std::u16string_view) const {
  return Glance::kUnknown;
}

bool Collator::Equal(std::u16string_view a, std::u16string_view b) const {
  if (a == b) return true;
  switch (EqualAtAGlance(a, b)) {
    case Glance::kEqual: return true;
    case Glance::kUnequal: return false;
    case Glance::kUnknown: return Compare(a, b) == 0;
  }
  return false;
}

bool Collator::FirstCharEquals(std::u16string_view text, char16_t c) const {
  if (text.empty()) return false;
  return Equal(text.substr(0, 1), std::u16string_view(&c, 1));
}

bool Collator::SliceEquals(std::u16string_view text, size_t pos, std::u16string_view fixed) const {
  // Testing pos first keeps the unsigned subtraction from wrapping; adding pos and the length
  // instead could overflow.
  if (pos > text.size() || text.size() - pos < fixed.size()) return false;
  return Equal(text.substr(pos, fixed.size()), fixed);
}

const Collator& DefaultCollator() {
  static const std::unique_ptr<Collator> collator = Collator::FromEnvironment();
  return *collator;
}

}  // namespace orvandex
