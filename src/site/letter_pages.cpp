#include "site/letter_pages.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/row_order_pool.h"
#include "platform/run_threads.h"
#include "site/page_frame.h"
#include "site/page_text.h"

namespace orvandex {

namespace {

constexpr int kSymbolRow = 0;
constexpr std::u16string_view kSymbolPageTitle = u"#";
constexpr std::u16string_view kSymbolPageHeading = u"символ или цифра";
constexpr std::u16string_view kHeadingStart = u"<font size=\"2\"><strong> ";
constexpr std::u16string_view kHeadingEnd = u"</strong><p><font size=\"2\"><p>";

// Which letter rows a title's first character belongs to, one bit per row 1 to 29 (no bit: the
// symbol page). The first-character test looks at the first UTF-16 unit only, so its answer is
// computed once per unit and remembered, and each title costs one look-up.
class FirstCharacterRows {
 public:
  FirstCharacterRows(const LetterTable& letters, const Collator& collator)
      : collator_(collator), known_(kUnits, kUnknown) {
    for (int r = 1; r <= LetterTable::kLetterPageCount; ++r) {
      letters_[r] = letters.rows[r].letter_label.empty() ? u'\0' : letters.rows[r].letter_label[0];
    }
  }

  // REQUIRES: `title` is not empty.
  uint32_t RowsOf(std::u16string_view title) {
    uint32_t& rows = known_[title[0]];
    if (rows == kUnknown) rows = Compute(title);
    return rows;
  }

 private:
  static constexpr size_t kUnits = 0x10000;
  static constexpr uint32_t kUnknown = 0xFFFFFFFF;

  uint32_t Compute(std::u16string_view title) const {
    uint32_t rows = 0;
    for (int r = 1; r <= LetterTable::kLetterPageCount; ++r) {
      if (collator_.FirstCharEquals(title, letters_[r])) rows |= uint32_t{1} << r;
    }
    return rows;
  }

  const Collator& collator_;
  std::array<char16_t, LetterTable::kLetterPageCount + 1> letters_{};
  std::vector<uint32_t> known_;
};

void WriteLetterPage(OutputFile& page, std::u16string_view title, std::u16string_view heading,
                     const std::vector<int>& rows, const FilmTable& films) {
  WritePageHead(page);
  page.WriteLine(Joined({PageTitleHead(title), kBackLinkEnd, kHeadingStart, heading, kHeadingEnd}));
  for (int k : rows) {
    const FilmRow& film = films.row(k);
    page.WriteLine(FilmLink(film.file_name, film.title));
  }
  page.WriteLine(PageCloseLine());
  page.Close();
}

}  // namespace

void WriteLetterPages(const FilmTable& films, LetterTable& letters, const Collator& collator,
                      StagedOutput& output, const SitePaths& paths) {
  // The films of each page, in film-table order, found in one pass over the table.
  std::array<std::vector<int>, LetterTable::kLetterPageCount + 1> listed;
  FirstCharacterRows first_character_rows(letters, collator);
  for (int k = 1; k <= films.count(); ++k) {
    const FilmRow& film = films.row(k);
    if (collator.IsEmpty(film.title) || collator.IsEmpty(film.file_name)) continue;
    const uint32_t rows = first_character_rows.RowsOf(film.title);
    if (rows == 0) {
      listed[kSymbolRow].push_back(k);
      continue;
    }
    for (int r = 1; r <= LetterTable::kLetterPageCount; ++r) {
      if (rows & (uint32_t{1} << r)) listed[r].push_back(k);
    }
  }

  // Rows 1 to 29, then the symbol page; the pages are independent and written on worker threads.
  RunInRowOrder(
      ThreadsOfRun(), LetterTable::kLetterPageCount + 1,
      [&](int k) {
        const int r = k <= LetterTable::kLetterPageCount ? k : kSymbolRow;
        const LetterRow& letter = letters.rows[r];
        const bool symbol = r == kSymbolRow;
        WriteLetterPage(output.Create(paths.IndexPage(letter.page_file)),
                        symbol ? kSymbolPageTitle : std::u16string_view(letter.letter_label),
                        symbol ? kSymbolPageHeading : std::u16string_view(letter.letter_label),
                        listed[r], films);
      },
      [&](int k) {
        const int r = k <= LetterTable::kLetterPageCount ? k : kSymbolRow;
        letters.rows[r].letter_count = DecimalText(static_cast<long long>(listed[r].size()));
      });
}

}  // namespace orvandex
