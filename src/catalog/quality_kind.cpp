/*
 * Maps a quality code to its list by trying two fixed codes in turn through the caller's collator.
 */
#include "catalog/quality_kind.h"

namespace orvandex {

namespace {

constexpr std::u16string_view kSoughtCode = u"0";
constexpr std::u16string_view kUntranslatedCode = u"1";

}  // namespace

QualityKind QualityKindOf(std::u16string_view code, const Collator& collator) {
  if (collator.Equal(code, kSoughtCode)) return QualityKind::kSought;
  if (collator.Equal(code, kUntranslatedCode)) return QualityKind::kUntranslated;
  // No code is rejected: "2" fails both comparisons and ends here.
  return QualityKind::kInCollection;
}

}  // namespace orvandex
