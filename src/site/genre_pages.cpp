#include "site/genre_pages.h"

#include <string_view>
#include <vector>

#include "catalog/site_layout.h"
#include "platform/row_order_pool.h"
#include "platform/run_threads.h"
#include "site/name_page.h"
#include "site/page_frame.h"

namespace orvandex {

namespace {

constexpr NamePageKind kGenrePage = {u"Genere ", u" Жанр: <strong>", kGenrePagePrefix};

constexpr std::u16string_view kSummaryTitle = u"Genere";
constexpr std::u16string_view kSummaryHeading = u"ЖАНР";

}  // namespace

OutputFile& OpenGenreSummary(StagedOutput& output, const SitePaths& paths) {
  OutputFile& summary = output.Create(paths.IndexPage(kGenreSummaryName));
  WritePageHead(summary);
  summary.WriteLine(ListPageHeading(kSummaryTitle, kSummaryHeading));
  return summary;
}

void WriteGenrePages(const NameList& genres, const FilmTable& films, const FilmGroups& by_genre,
                     StagedOutput& output, const SitePaths& paths, OutputFile& summary,
                     const YieldFn& yield) {
  // The genre pages are independent of each other and are written on worker threads; each one's
  // yield, and then its line on the summary, come in entry order on the calling thread once the
  // page is written.
  const int count = genres.count();
  std::vector<int> films_listed(count);
  RunInRowOrder(
      ThreadsOfRun(), count,
      [&](int row) {
        const int i = row - 1;
        OutputFile& page = output.Create(paths.GenrePage(i));
        films_listed[i] = WriteNamePage(page, kGenrePage, i, genres.entry(i),
                                        by_genre.Rows(genres.key(i)), films);
      },
      [&](int row) {
        const int i = row - 1;
        YieldOrStop(yield, {YieldPoint::Stage::kGenrePage, row, count});
        summary.WriteLine(NameSummaryLine(kGenrePage, i, genres.entry(i), films_listed[i]));
      });
}

}  // namespace orvandex
