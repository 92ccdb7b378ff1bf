#include "search/make_search_file.h"

#include <vector>

#include "catalog/folder_scan.h"
#include "catalog/row_order_pool.h"
#include "catalog/site_layout.h"
#include "platform/codec.h"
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
  // Each page's fields stay until the pass ends: freeing on this thread memory that a worker
  // allocated would contend with the workers' allocations.
  std::vector<SearchPageFields> pages(count + 1);
  RunInRowOrder(
      count,
      [&](int i) {
        const std::string bytes = env.files.ReadFile(film_folder + films.row(i).file_name);
        pages[i] = ReadSearchPageFields(DecodeCp1251(bytes), env.collator);
      },
      [&](int i) {
        SearchPageFields& page = pages[i];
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
        YieldOrStop(yield, {YieldPoint::Stage::kFilmPage, i, count});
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
