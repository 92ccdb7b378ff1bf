#include "site/read_film_pages.h"

#include "catalog/film_page_rules.h"
#include "catalog/row_order_pool.h"
#include "platform/codec.h"

namespace orvandex {

namespace {

constexpr const char* kDirectorLines = "director lines";
constexpr const char* kGenreLines = "genre lines";

// What the worker makes of one page, waiting for its turn in row order.
struct ReadPage {
  FilmPageFields fields;
  std::string director_key;
  std::string genre_key;
  QualityKind quality_kind = QualityKind::kInCollection;
  std::vector<QualityKind> quality_line_kinds;  // one per entry of fields.quality_lines
};

ReadPage ReadOnePage(const std::u16string& path, const Env& env) {
  ReadPage page;
  {
    const std::u16string text = DecodeCp1251(env.files.ReadFile(path));
    page.fields = ReadFilmPageFields(text, env.collator);
  }
  page.director_key = env.collator.SortKey(page.fields.director);
  page.genre_key = env.collator.SortKey(page.fields.genre);
  page.quality_kind = QualityKindOf(page.fields.quality, env.collator);
  page.quality_line_kinds.reserve(page.fields.quality_lines.size());
  for (const auto& line : page.fields.quality_lines) {
    page.quality_line_kinds.push_back(QualityKindOf(line.code, env.collator));
  }
  return page;
}

}  // namespace

FilmPagesRead ReadFilmPages(const std::u16string& film_folder, Catalog& catalog, const Env& env,
                            const AskTranslatePages& ask_translate, const YieldFn& yield) {
  FilmTable& films = catalog.films;
  const int count = films.count();
  catalog.directors.Clear();
  catalog.genres.Clear();

  FilmPagesRead read;
  read.quality_kinds.assign(count + 1, QualityKind::kInCollection);
  std::vector<ReadPage> pending(count + 1);
  RunInRowOrder(
      count, [&](int i) { pending[i] = ReadOnePage(film_folder + films.row(i).file_name, env); },
      [&](int i) {
        ReadPage page = std::move(pending[i]);
        pending[i] = ReadPage();
        FilmRow& row = films.row(i);
        FilmPageFields& fields = page.fields;
        for (size_t q = 0; q < fields.quality_lines.size(); ++q) {
          AddAskTranslateLine(ask_translate, page.quality_line_kinds[q], row.file_name,
                              fields.quality_lines[q].title);
        }
        for (auto& director : fields.director_lines) {
          catalog.directors.Append(std::move(director), kDirectorLines);
        }
        for (auto& genre : fields.genre_lines) {
          catalog.genres.Append(std::move(genre), kGenreLines);
        }
        row.title = std::move(fields.title);
        row.quality = std::move(fields.quality);
        row.director = std::move(fields.director);
        row.genre = std::move(fields.genre);
        read.quality_kinds[i] = page.quality_kind;
        read.by_director.Add(std::move(page.director_key), i);
        read.by_genre.Add(std::move(page.genre_key), i);
        YieldOrStop(yield, {YieldPoint::Stage::kFilmPage, i, count});
      });
  return read;
}

}  // namespace orvandex
