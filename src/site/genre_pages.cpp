#include "site/genre_pages.h"

#include <string_view>

#include "catalog/site_layout.h"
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
  const int count = genres.count();
  for (int i = 0; i < count; ++i) {
    const std::u16string& entry = genres.entry(i);
    OutputFile& page = output.Create(paths.GenrePage(i));
    const int films_listed =
        WriteNamePage(page, kGenrePage, i, entry, by_genre.Rows(genres.key(i)), films);
    YieldOrStop(yield, {YieldPoint::Stage::kGenrePage, i + 1, count});
    summary.WriteLine(NameSummaryLine(kGenrePage, i, entry, films_listed));
  }
}

}  // namespace orvandex
