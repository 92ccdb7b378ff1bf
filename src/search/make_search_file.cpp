#include "search/make_search_file.h"

#include <vector>

#include "catalog/folder_scan.h"
#include "catalog/reading_pass.h"
#include "catalog/site_layout.h"
#include "catalog/site_run_lock.h"
#include "platform/run_threads.h"
#include "search/search_page_rules.h"
#include "store/staged_output.h"

namespace orvandex {

namespace {

constexpr std::u16string_view kSeparator = u"; ";

}  // namespace

SearchFileSummary MakeSearchFile(const std::u16string& root_folder, Catalog& catalog,
                                 const Env& env, const YieldFn& yield) {
  const RunThreads threads;
  const std::u16string film_folder = FilmFolder(root_folder);
  const LockedSite site = LockSiteForRun(root_folder, env.files, yield);
  FilmTable& films = catalog.films;
  ScanFilmFolder(root_folder, env, films);
  const int count = films.count();

  SearchFileSummary summary;
  summary.path = root_folder + std::u16string(kSearchFileName);
  summary.film_count = count;
  summary.finished_pages = site.finished_pages;

  // Each page's fields go into its own row on the worker that read it; the search line takes
  // the listed films in row order.
  std::vector<std::vector<SearchPageFields::Listed>> listed(count + 1);
  std::u16string search_text;
  ReadFilmPagesInRowOrder(
      film_folder, films, env, yield,
      [&](int i, ReadableFile& file, FieldTextBudget& budget) {
        SearchPageFields page = ReadSearchPageFields(file, env.collator, &budget);
        FilmRow& row = films.row(i);
        row.title = std::move(page.title);
        row.quality = std::move(page.quality);
        row.second_title = std::move(page.second_title);
        listed[i] = std::move(page.listed);
      },
      [&](int i) {
        for (const auto& film : listed[i]) {
          search_text += film.title;
          search_text += kSeparator;
          search_text += film.second_title;
          search_text += kSeparator;
          ++summary.listed_count;
        }
      });
  // The line ends without the last separator.
  if (search_text.size() > kSeparator.size()) {
    search_text.resize(search_text.size() - kSeparator.size());
  }

  StagedOutput output(env.files, root_folder);
  OutputFile& file = output.Create(summary.path);
  file.WriteLine(search_text);
  // The last moment at which a run can stop and keep nothing; once placing has begun, it ends.
  YieldOrStop(yield, {YieldPoint::Stage::kBeforePlacing, 0, 0});
  summary.up_to_date = output.Commit().unchanged == 1;
  return summary;
}

}  // namespace orvandex
