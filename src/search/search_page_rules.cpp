#include "search/search_page_rules.h"

#include "catalog/page_line_reader.h"
#include "catalog/page_line_rules.h"
#include "catalog/quality_kind.h"

namespace orvandex {

namespace {

constexpr std::u16string_view kBlankTilde = u" ~";
constexpr char16_t kSemicolon = u';';

// Every blank followed by a tilde becomes a semicolon, from left to right; the pairs are
// compared as texts, and the scan runs to the length the text had when it began.
void BlankTildesToSemicolons(std::u16string& text, const Collator& collator) {
  if (text.size() < 2) return;
  const size_t bound = text.size() - 1;
  for (size_t j = 0; j < bound; ++j) {
    if (j + 2 > text.size()) break;
    if (collator.Equal(std::u16string_view(text).substr(j, 2), kBlankTilde)) {
      text.replace(j, 2, 1, kSemicolon);
    }
  }
}

void RewriteForList(std::u16string& text, const Collator& collator) {
  QuotesToApostrophes(text);
  BlankTildesToSemicolons(text, collator);
}

// The rules for one line; `fields` holds what the earlier lines of the page gave.
// Charges `budget` (when given) with the text that the line stores, copies included.
void ApplySearchPageLine(const PageLine& line, const Collator& collator, SearchPageFields& fields,
                         FieldTextBudget* budget) {
  if (line.empty()) return;
  // The rewrites leave nothing they would change again, so running them once when a title is
  // taken gives what running them on every later line of the page gives.
  if (auto title = TitleOfLine(line, collator)) {
    ChargeFieldText(budget, title->size());
    fields.title.assign(*title);
    RewriteForList(fields.title, collator);
  }
  if (auto second = SecondTitleOfLine(line, collator)) {
    ChargeFieldText(budget, second->size());
    fields.second_title.assign(*second);
    RewriteForList(fields.second_title, collator);
  }
  if (auto code = QualityOfLine(line, collator)) {
    ChargeFieldText(budget, code->size());
    fields.quality.assign(*code);
    if (QualityKindOf(fields.quality, collator) != QualityKind::kInCollection) {
      ChargeFieldText(budget, fields.title.size() + fields.second_title.size());
      fields.listed.push_back({fields.title, fields.second_title});
    }
  }
}

}  // namespace

// Title and second-title lines are kept whole; the quality code comes from a line's end.
LineKeep SearchPageLineKeep(std::u16string_view head, const Collator& collator) {
  return HasTitleColour(head, collator) || HasSecondTitleColour(head, collator) ? LineKeep::kWhole
                                                                                : LineKeep::kHead;
}

SearchPageFields ReadSearchPageFields(ReadableFile& page, const Collator& collator,
                                      FieldTextBudget* budget) {
  SearchPageFields fields;
  PageLineReader lines(page, &SearchPageLineKeep, collator);
  while (const PageLine* line = lines.Next()) {
    ApplySearchPageLine(*line, collator, fields, budget);
  }
  return fields;
}

}  // namespace orvandex
