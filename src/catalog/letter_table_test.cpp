/*
 * Fills a table with InitLetterTable and checks chosen rows in full, then the letters of rows 1 to
 * 29 read as one string.
 */
#include "catalog/letter_table.h"

#include <gtest/gtest.h>

#include "platform/codec.h"

namespace orvandex {
namespace {

TEST(LetterTableTest, HoldsTheSitesPageNamesAndLabels) {
  LetterTable table;
  InitLetterTable(table);
  struct Row {
    int row;
    const char* page_file;
    const char* label;
  };
  // The rows lie around the jumps in the file numbers: up to row 9 the number is the row plus one,
  // from row 10 it equals the row, except that row 26 repeats 25.
  const Row expected[] = {
      {0, "0_01_symb.html", "0-9,A-Z,символ"},
      {1, "0_02_a.html", "А"},
      {9, "0_10_i.html", "И"},
      {10, "0_10_iy.html", "Й"},
      {25, "0_25_sh.html", "Ш"},
      {26, "0_25_shch.html", "Щ"},
      {27, "0_27_ye.html", "Э"},
      {29, "0_29_ya.html", "Я"},
  };
  for (const Row& r : expected) {
    EXPECT_EQ(Utf8(table.rows[r.row].page_file), r.page_file) << r.row;
    EXPECT_EQ(Utf8(table.rows[r.row].letter_label), r.label) << r.row;
    EXPECT_TRUE(table.rows[r.row].letter_count.empty());
  }
  EXPECT_EQ(LetterTable::kLetterPageCount, 29);
}

TEST(LetterTableTest, LettersAreTheCyrillicCapitalsWithoutЁЪЫЬ) {
  LetterTable table;
  InitLetterTable(table);
  std::u16string letters;
  for (int r = 1; r <= LetterTable::kLetterPageCount; ++r) {
    // With one character per label, the character at position r - 1 of the joined string belongs
    // to row r.
    ASSERT_EQ(table.rows[r].letter_label.size(), 1u);
    letters += table.rows[r].letter_label;
  }
  EXPECT_EQ(Utf8(letters), "АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЭЮЯ");
}

}  // namespace
}  // namespace orvandex
