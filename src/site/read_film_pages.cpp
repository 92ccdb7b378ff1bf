#include "site/read_film_pages.h"

#include <cstdint>
#include <memory>
#include <vector>

#include "catalog/film_page_rules.h"
#include "catalog/reading_pass.h"
#include "platform/parallel.h"
#include "platform/run_threads.h"

namespace orvandex {

namespace {

constexpr const char* kDirectorLines = "director lines";
constexpr const char* kGenreLines = "genre lines";
// The fewest pages worth a thread of their own when the lists are filled.
constexpr size_t kLeastPagesPerFiller = 2048;

// The fields of one page and the sort keys of its texts: what the worker that read the page
// makes of it, waiting for its turn in row order.
struct KeyedPageFields {
  FilmPageFields fields;
  std::string director_key;
  std::string genre_key;
  // The sort keys of fields.director_lines and fields.genre_lines, entry by entry.
  std::vector<std::string> director_line_keys;
  std::vector<std::string> genre_line_keys;
  QualityKind quality_kind = QualityKind::kInCollection;
  std::vector<QualityKind> quality_line_kinds;  // one per entry of fields.quality_lines
};

// Reads one page and makes the sort keys of its texts, on a worker thread.
KeyedPageFields ReadKeyedPageFields(ReadableFile& file, const Collator& collator,
                                    FieldTextBudget& budget) {
  KeyedPageFields page;
  page.fields = ReadFilmPageFields(file, collator, &budget);
  // The film's director and genre are the texts of its last director and genre lines.
  for (const auto& director : page.fields.director_lines) {
    page.director_line_keys.push_back(collator.SortKey(director));
  }
  for (const auto& genre : page.fields.genre_lines) {
    page.genre_line_keys.push_back(collator.SortKey(genre));
  }
  page.director_key = page.director_line_keys.empty() ? collator.SortKey(page.fields.director)
                                                      : page.director_line_keys.back();
  page.genre_key = page.genre_line_keys.empty() ? collator.SortKey(page.fields.genre)
                                                : page.genre_line_keys.back();
  page.quality_kind = QualityKindOf(page.fields.quality, collator);
  page.quality_line_kinds.reserve(page.fields.quality_lines.size());
  for (const auto& line : page.fields.quality_lines) {
    page.quality_line_kinds.push_back(QualityKindOf(line.code, collator));
  }
  return page;
}

// Puts the director lines (or the genre lines) of pages 1 to pages.size() - 1 into `list`, page
// after page, each line with its key; a list that cannot take them all is an error naming
// `film_folder`. Where each page's lines go is worked out first, so the pages are moved into
// their places on several threads at once.
void FillInReadingOrder(NameList& list, const std::vector<std::unique_ptr<KeyedPageFields>>& pages,
                        std::vector<std::u16string> FilmPageFields::*lines,
                        std::vector<std::string> KeyedPageFields::*keys, const char* what,
                        const std::u16string& film_folder) {
  const int count = static_cast<int>(pages.size()) - 1;
  std::vector<int> first(count + 2, 0);  // the index of page i's first line
  for (int i = 1; i <= count; ++i) {
    first[i + 1] = first[i] + static_cast<int>((pages[i]->fields.*lines).size());
  }
  list.Clear();
  list.Extend(first[count + 1], what, film_folder);
  // The pieces of rows 1 to count, each on a thread of its own.
  ForEachPiece(ThreadsOfRun(),
               PieceBounds(static_cast<size_t>(count), kLeastPagesPerFiller, SIZE_MAX),
               [&](size_t begin, size_t end) {
                 for (int i = 1 + static_cast<int>(begin); i < 1 + static_cast<int>(end); ++i) {
                   KeyedPageFields& page = *pages[i];
                   for (size_t k = 0; k < (page.fields.*lines).size(); ++k) {
                     list.Set(first[i] + static_cast<int>(k), std::move((page.fields.*lines)[k]),
                              std::move((page.*keys)[k]));
                   }
                 }
               });
}

}  // namespace

FilmKeysAndKinds ReadFilmPages(const std::u16string& film_folder, Catalog& catalog, const Env& env,
                               const AskTranslatePages& ask_translate, const YieldFn& yield) {
  FilmTable& films = catalog.films;
  const int count = films.count();
  FilmKeysAndKinds by_row;
  by_row.quality_kinds.assign(count + 1, QualityKind::kInCollection);
  by_row.director_keys.resize(count + 1);
  by_row.genre_keys.resize(count + 1);
  // Each page's fields go into its own row on the worker that read it; what depends on the
  // order of the pages (the lists, the sought and untranslated films) is put together below.
  std::vector<std::unique_ptr<KeyedPageFields>> pages(count + 1);
  ReadFilmPagesInRowOrder(
      film_folder, films, env, yield,
      [&](int i, ReadableFile& file, FieldTextBudget& budget) {
        pages[i] =
            std::make_unique<KeyedPageFields>(ReadKeyedPageFields(file, env.collator, budget));
        KeyedPageFields& page = *pages[i];
        FilmRow& row = films.row(i);
        FilmPageFields& fields = page.fields;
        row.title = std::move(fields.title);
        row.quality = std::move(fields.quality);
        row.director = std::move(fields.director);
        row.genre = std::move(fields.genre);
        by_row.quality_kinds[i] = page.quality_kind;
        by_row.director_keys[i] = std::move(page.director_key);
        by_row.genre_keys[i] = std::move(page.genre_key);
      },
      [](int) {});

  // The lists in reading order, and the lines of the sought and untranslated films.
  FillInReadingOrder(catalog.directors, pages, &FilmPageFields::director_lines,
                     &KeyedPageFields::director_line_keys, kDirectorLines, film_folder);
  FillInReadingOrder(catalog.genres, pages, &FilmPageFields::genre_lines,
                     &KeyedPageFields::genre_line_keys, kGenreLines, film_folder);
  for (int i = 1; i <= count; ++i) {
    const KeyedPageFields& page = *pages[i];
    for (size_t q = 0; q < page.fields.quality_lines.size(); ++q) {
      AddAskTranslateLine(ask_translate, page.quality_line_kinds[q], films.row(i).file_name,
                          page.fields.quality_lines[q].title);
    }
  }
  return by_row;
}

}  // namespace orvandex
