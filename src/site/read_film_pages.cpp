#include "site/read_film_pages.h"

#include <algorithm>
#include <memory>
#include <thread>
#include <vector>

#include "catalog/film_page_rules.h"
#include "catalog/reading_pass.h"

namespace orvandex {

namespace {

constexpr const char* kDirectorLines = "director lines";
constexpr const char* kGenreLines = "genre lines";
// Pages below this many share one thread when the lists are filled.
constexpr int kPagesPerFiller = 2048;

// What the worker makes of one page, waiting for its turn in row order.
struct ReadPage {
  FilmPageFields fields;
  std::string director_key;
  std::string genre_key;
  // The sort keys of fields.director_lines and fields.genre_lines, entry by entry.
  std::vector<std::string> director_line_keys;
  std::vector<std::string> genre_line_keys;
  QualityKind quality_kind = QualityKind::kInCollection;
  std::vector<QualityKind> quality_line_kinds;  // one per entry of fields.quality_lines
};

// The fields of one page and the sort keys of its texts, made on a worker thread.
ReadPage ReadOnePage(ReadableFile& file, const Collator& collator) {
  ReadPage page;
  page.fields = ReadFilmPageFields(file, collator);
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
void FillInReadingOrder(NameList& list, const std::vector<std::unique_ptr<ReadPage>>& pages,
                        std::vector<std::u16string> FilmPageFields::*lines,
                        std::vector<std::string> ReadPage::*keys, const char* what,
                        const std::u16string& film_folder) {
  const int count = static_cast<int>(pages.size()) - 1;
  std::vector<int> first(count + 2, 0);  // the index of page i's first line
  for (int i = 1; i <= count; ++i) {
    first[i + 1] = first[i] + static_cast<int>((pages[i]->fields.*lines).size());
  }
  list.Clear();
  list.Extend(first[count + 1], what, film_folder);
  const auto fill = [&](int from, int to) {
    for (int i = from; i < to; ++i) {
      ReadPage& page = *pages[i];
      for (size_t k = 0; k < (page.fields.*lines).size(); ++k) {
        list.Set(first[i] + static_cast<int>(k), std::move((page.fields.*lines)[k]),
                 std::move((page.*keys)[k]));
      }
    }
  };
  const int threads = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1,
                                 std::max(1, count / kPagesPerFiller));
  std::vector<std::thread> fillers;
  for (int t = 1; t < threads; ++t) {
    fillers.emplace_back(fill, 1 + count * t / threads, 1 + count * (t + 1) / threads);
  }
  fill(1, 1 + count / threads);
  for (auto& filler : fillers) filler.join();
}

}  // namespace

FilmPagesRead ReadFilmPages(const std::u16string& film_folder, Catalog& catalog, const Env& env,
                            const AskTranslatePages& ask_translate, const YieldFn& yield) {
  FilmTable& films = catalog.films;
  const int count = films.count();
  FilmPagesRead read;
  read.quality_kinds.assign(count + 1, QualityKind::kInCollection);
  read.director_keys.resize(count + 1);
  read.genre_keys.resize(count + 1);
  // Each page's fields go into its own row on the worker that read it; what depends on the
  // order of the pages (the lists, the sought and untranslated films) is put together below.
  // Each page's own, made on the worker that reads it.
  std::vector<std::unique_ptr<ReadPage>> pages(count + 1);
  ReadFilmPagesInRowOrder(
      film_folder, films, env, yield,
      [&](int i, ReadableFile& file) {
        pages[i] = std::make_unique<ReadPage>(ReadOnePage(file, env.collator));
        ReadPage& page = *pages[i];
        FilmRow& row = films.row(i);
        FilmPageFields& fields = page.fields;
        row.title = std::move(fields.title);
        row.quality = std::move(fields.quality);
        row.director = std::move(fields.director);
        row.genre = std::move(fields.genre);
        read.quality_kinds[i] = page.quality_kind;
        read.director_keys[i] = std::move(page.director_key);
        read.genre_keys[i] = std::move(page.genre_key);
      },
      [](int) {});

  // The lists in reading order, and the lines of the sought and untranslated films.
  FillInReadingOrder(catalog.directors, pages, &FilmPageFields::director_lines,
                     &ReadPage::director_line_keys, kDirectorLines, film_folder);
  FillInReadingOrder(catalog.genres, pages, &FilmPageFields::genre_lines,
                     &ReadPage::genre_line_keys, kGenreLines, film_folder);
  for (int i = 1; i <= count; ++i) {
    const ReadPage& page = *pages[i];
    for (size_t q = 0; q < page.fields.quality_lines.size(); ++q) {
      AddAskTranslateLine(ask_translate, page.quality_line_kinds[q], films.row(i).file_name,
                          page.fields.quality_lines[q].title);
    }
  }
  return read;
}

}  // namespace orvandex
