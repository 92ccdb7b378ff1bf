#include "site/read_film_pages.h"

#include "catalog/film_page_rules.h"
#include "catalog/reading_pass.h"

namespace orvandex {

namespace {

constexpr const char* kDirectorLines = "director lines";
constexpr const char* kGenreLines = "genre lines";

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
ReadPage ReadOnePage(std::u16string_view text, const Collator& collator) {
  ReadPage page;
  page.fields = ReadFilmPageFields(text, collator);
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

}  // namespace

FilmPagesRead ReadFilmPages(const std::u16string& film_folder, Catalog& catalog, const Env& env,
                            const AskTranslatePages& ask_translate, const YieldFn& yield) {
  FilmTable& films = catalog.films;
  catalog.directors.Clear();
  catalog.genres.Clear();

  FilmPagesRead read;
  read.quality_kinds.assign(films.count() + 1, QualityKind::kInCollection);
  ReadFilmPagesInRowOrder<ReadPage>(
      film_folder, films, env, yield,
      [&](std::u16string_view text) { return ReadOnePage(text, env.collator); },
      [&](int i, ReadPage& page) {
        FilmRow& row = films.row(i);
        FilmPageFields& fields = page.fields;
        for (size_t q = 0; q < fields.quality_lines.size(); ++q) {
          AddAskTranslateLine(ask_translate, page.quality_line_kinds[q], row.file_name,
                              fields.quality_lines[q].title);
        }
        for (size_t k = 0; k < fields.director_lines.size(); ++k) {
          catalog.directors.Append(std::move(fields.director_lines[k]),
                                   std::move(page.director_line_keys[k]), kDirectorLines);
        }
        for (size_t k = 0; k < fields.genre_lines.size(); ++k) {
          catalog.genres.Append(std::move(fields.genre_lines[k]),
                                std::move(page.genre_line_keys[k]), kGenreLines);
        }
        row.title = std::move(fields.title);
        row.quality = std::move(fields.quality);
        row.director = std::move(fields.director);
        row.genre = std::move(fields.genre);
        read.quality_kinds[i] = page.quality_kind;
        read.by_director.Add(std::move(page.director_key), i);
        read.by_genre.Add(std::move(page.genre_key), i);
      });
  return read;
}

}  // namespace orvandex
