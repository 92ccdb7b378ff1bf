// The line rules of "Make search file": title, second title and quality code of one film page,
// both titles rewritten for the list (double quotes become apostrophes, " ~" becomes ";").
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "catalog/field_text_budget.h"
#include "catalog/page_line.h"
#include "platform/collator.h"
#include "platform/file_system.h"

namespace orvandex {

struct SearchPageFields {
  std::u16string title;
  std::u16string quality;
  std::u16string second_title;
  // The pieces the page adds to the search line: for every quality line whose code is "0" or
  // "1", the title and the second title at that moment.
  struct Listed {
    std::u16string title;
    std::u16string second_title;
    bool operator==(const Listed&) const = default;
  };
  std::vector<Listed> listed;

  bool operator==(const SearchPageFields&) const = default;
};

// What the reader keeps of a line for these rules: title and second-title lines whole, of every
// other line its first characters.
LineKeep SearchPageLineKeep(std::u16string_view head, const Collator& collator);

// Reads `page` line by line and applies the rules to every line in order, charging `budget`
// (when given) with the text that the fields take. Throws Error when the page cannot be read
// or the budget is spent.
SearchPageFields ReadSearchPageFields(ReadableFile& page, const Collator& collator,
                                      FieldTextBudget* budget = nullptr);

}  // namespace orvandex
