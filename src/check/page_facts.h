// PageFacts: what one reading of a film page gives for the check of a site: the fields as "Make
// Indexes" takes them, and what the line rules of both commands leave aside that a site owner
// would want to know (titles counted, genres without a comma, second titles dropped).
#pragma once

#include <string>
#include <vector>

#include "catalog/field_text_budget.h"
#include "catalog/film_page_rules.h"
#include "catalog/page_line_reader.h"
#include "platform/collator.h"
#include "platform/file_system.h"

namespace orvandex {

struct PageFacts {
  FilmPageFields film;  // as "Make Indexes" reads the page
  int title_lines = 0;
  // For each genre line without a comma from the genre's start on: the genre that the rule takes.
  std::vector<std::u16string> genres_without_comma;
  // For each second-title line too short to give a second title: the text that it holds (its
  // characters from kTitleTextIndex up to the next "<") and its length.
  struct DroppedSecondTitle {
    std::u16string text;
    size_t line_length;
  };
  std::vector<DroppedSecondTitle> dropped_second_titles;
  // The lines longer than any line of the page forms, which the reading passed over.
  PageLineReader::LongLines long_lines;
};

// Reads `page` once, line by line.
PageFacts ReadPageFacts(ReadableFile& page, const Collator& collator,
                        FieldTextBudget* budget = nullptr);

}  // namespace orvandex
