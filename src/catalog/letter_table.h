// LetterTable: the 30 letter pages of the site (row 0 the symbol page, rows 1 to 29 the letters
// "А" to "Я" without Ё, Ъ, Ы and Ь): file name, label and the film count of the last index run.
// Filled once when the program starts and kept for its life.
#pragma once

#include <array>
#include <string>

namespace orvandex {

struct LetterRow {
  std::u16string page_file;
  std::u16string letter_label;
  std::u16string letter_count;  // as decimal text; empty before the first run
};

struct LetterTable {
  static constexpr int kLetterPageCount = 29;  // the last letter row
  std::array<LetterRow, kLetterPageCount + 1> rows;
};

// Stores the fixed file names and labels of all 30 rows; leaves the counts alone.
void InitLetterTable(LetterTable& table);

}  // namespace orvandex
