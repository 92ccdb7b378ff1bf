// The page of one director or one genre ("0_" k ".html", "000_" k ".html"), and its entry line
// on the summary page. Both kinds of page have the same form; only the title word, the heading
// and the file name prefix differ.
#pragma once

#include <span>
#include <string_view>

#include "catalog/film_table.h"
#include "store/staged_output.h"

namespace orvandex {

struct NamePageKind {
  std::u16string_view title_word;     // "Director " or "Genere ", followed by the entry's index
  std::u16string_view heading_start;  // " Режиссер: <strong>" or " Жанр: <strong>"
  std::u16string_view file_prefix;    // "0_" or "000_"
};

// Writes the whole page of entry `k` with text `entry`, one FilmLink line for each of `rows` (in
// the given order), and closes it. Returns how many films it lists.
int WriteNamePage(OutputFile& page, const NamePageKind& kind, int k, std::u16string_view entry,
                  std::span<const int> rows, const FilmTable& films);

// The summary's line for entry `k`: a link to its page, the entry and the count of its films.
std::u16string NameSummaryLine(const NamePageKind& kind, int k, std::u16string_view entry,
                               int count);

}  // namespace orvandex
