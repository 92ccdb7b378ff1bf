#include "search/make_search_file.h"

#include <vector>

#include "catalog/folder_scan.h"
#include "catalog/reading_pass.h"
#include "catalog/site_layout.h"
#include "platform/staged_output.h"
#include "search/search_page_rules.h"

namespace orvandex {

namespace {

constexpr std::u16string_view kSeparator = u"; ";

}  // namespace

SearchFileSummary MakeSearchFile(const std::u16string& root_folder, Catalog& catalog,
                                 const Env& env, const YieldFn& yield) {
  const std::u16string film_folder = FilmFolder(root_folder);
  FilmTable& films = catalog.films;
  ScanFilmFolder(root_folder, env, films);
  const int count = films.count();

  SearchFileSummary summary;
  summary.path = root_folder + std::u16string(kSearchFileName);
  summary.film_count = count;

  std::u16string search_text;
  ReadFilmPagesInRowOrder<SearchPageFields>(
      film_folder, films, env, yield,
      [&](std::u16string_view text) { return ReadSearchPageFields(text, env.collator); },
      [&](int i, SearchPageFields& page) {
        FilmRow& row = films.row(i);
        row.title = std::move(page.title);
        row.quality = std::move(page.quality);
        row.second_title = std::move(page.second_title);
        for (const auto& listed : page.listed) {
          search_text += listed.title;
          search_text += kSeparator;
          search_text += listed.second_title;
          search_text += kSeparator;
          ++summary.listed_count;
        }
      });
  // The line ends without the last separator.
  if (search_text.size() > kSeparator.size()) {
    search_text.resize(search_text.size() - kSeparator.size());
  }

  StagedOutput output(env.files);
  OutputFile& file = output.Create(summary.path);
  file.WriteLine(search_text);
  output.Commit();
  return summary;
}

}  // namespace orvandex
