#include "site/make_indexes.h"

#include <optional>
#include <string>
#include <vector>

#include "catalog/folder_scan.h"
#include "catalog/site_run_lock.h"
#include "platform/parallel.h"
#include "platform/run_threads.h"
#include "site/ask_translate_pages.h"
#include "site/director_pages.h"
#include "site/film_groups.h"
#include "site/genre_pages.h"
#include "site/home_page.h"
#include "site/letter_pages.h"
#include "site/page_frame.h"
#include "site/read_film_pages.h"
#include "site/site_paths.h"
#include "store/staged_output.h"

namespace orvandex {

namespace {

// Ends the four summary pages: "directors.html" with the extra "</font>", then "genere.html",
// "ask.html" and "translate.html".
void CloseSummaryPages(OutputFile& director_summary, OutputFile& genre_summary,
                       const AskTranslatePages& ask_translate) {
  director_summary.WriteLine(FontPageCloseLine());
  director_summary.Close();
  genre_summary.WriteLine(PageCloseLine());
  genre_summary.Close();
  CloseAskTranslatePages(ask_translate);
}

// The films, the sought and the untranslated ones among them (`quality_kinds` by row), and the
// entries of the director and genre lists once they are prepared.
HomePageCounts CountsOfHomePage(const Catalog& catalog,
                                const std::vector<QualityKind>& quality_kinds) {
  HomePageCounts counts;
  counts.film_count = catalog.films.count();
  for (int i = 1; i <= catalog.films.count(); ++i) {
    if (quality_kinds[i] == QualityKind::kSought) ++counts.sought_count;
    if (quality_kinds[i] == QualityKind::kUntranslated) ++counts.untranslated_count;
  }
  counts.director_count = catalog.directors.count();
  counts.genre_count = catalog.genres.count();
  return counts;
}

}  // namespace

IndexSummary MakeIndexes(const std::u16string& root_folder, Catalog& catalog, const Env& env,
                         const HomePageSettings& settings, const YieldFn& yield) {
  const RunThreads threads;
  const SitePaths paths(root_folder);
  const std::u16string film_folder = FilmFolder(root_folder);
  const LockedSite site = LockSiteForRun(root_folder, env.files, yield);
  ScanFilmFolder(root_folder, env, catalog.films);
  RequireFolder(paths.index_folder(), env.files);
  const FilmTable& films = catalog.films;

  // Nothing replaces a page of the site until the home page is complete.
  StagedOutput output(env.files, root_folder);
  OutputFile& director_summary = OpenDirectorSummary(output, paths, catalog.letters);
  OutputFile& genre_summary = OpenGenreSummary(output, paths);
  const AskTranslatePages ask_translate = OpenAskTranslatePages(output, paths);

  FilmKeysAndKinds by_row = ReadFilmPages(film_folder, catalog, env, ask_translate, yield);

  // The director side and the genre side share nothing: each list is sorted and its films
  // grouped at the same time as the other's.
  std::optional<FilmGroups> by_director;
  std::optional<FilmGroups> by_genre;
  RunTogether(
      ThreadsOfRun(),
      [&] {
        PrepareNameList(catalog.directors);
        by_director.emplace(by_row.director_keys);
      },
      [&] {
        PrepareNameList(catalog.genres);
        by_genre.emplace(by_row.genre_keys);
      });

  WriteDirectorPages(catalog.directors, films, *by_director, env.collator, output, paths,
                     director_summary);
  WriteGenrePages(catalog.genres, films, *by_genre, output, paths, genre_summary, yield);
  CloseSummaryPages(director_summary, genre_summary, ask_translate);

  WriteLetterPages(films, catalog.letters, env.collator, output, paths);

  const HomePageCounts counts = CountsOfHomePage(catalog, by_row.quality_kinds);
  WriteHomePage(counts, catalog.letters, settings, env.clock, output, paths);

  IndexSummary summary;
  summary.film_count = films.count();
  summary.director_count = counts.director_count;
  summary.genre_count = counts.genre_count;
  summary.page_count = output.file_count();
  summary.finished_pages = site.finished_pages;
  // The last moment at which a run can stop and keep nothing; once placing has begun, it ends.
  YieldOrStop(yield, {YieldPoint::Stage::kBeforePlacing, 0, 0});
  summary.pages = output.Commit();
  return summary;
}

}  // namespace orvandex
