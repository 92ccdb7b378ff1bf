/*
 * Joins the parts into one text, ending each with a newline and putting a space between the two
 * capacities, so that neighbouring values cannot run together, and hashes that text.
 */
#include "catalog/shape_hash.h"

#include "catalog/field_text_budget.h"
#include "catalog/film_table.h"
#include "catalog/shape_sources.h"
#include "store/content_hash.h"

namespace orvandex {

PageHash ShapeHash(const Collator& collator) {
  std::string shape = kShapeSourcesHash;
  shape += '\n';
  shape += collator.Identity();
  shape += '\n';
  shape += std::to_string(FilmTable::kCapacity) + " " +
           std::to_string(FieldTextBudget::kMostCharacters) + "\n";
  return ContentHash128(shape);
}

std::string ShapeProgramVersion() { return kShapeProgramVersion; }

}  // namespace orvandex
