/*
 * Classifies a quality code by comparing it under the collator, not unit by unit.
 */
#include "site/quality_kind.h"

#include "catalog/quality_codes.h"

namespace orvandex {

QualityKind QualityKindOf(std::u16string_view code, const Collator& collator) {
  if (collator.Equal(code, kSoughtCode)) return QualityKind::kSought;
  if (collator.Equal(code, kUntranslatedCode)) return QualityKind::kUntranslated;
  // Every code that matches neither lands here.
  return QualityKind::kInCollection;
}

}  // namespace orvandex
