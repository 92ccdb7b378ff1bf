#include "site/make_indexes.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "catalog/folder_scan.h"
#include "catalog/section_coding.h"
#include "catalog/site_layout.h"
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
#include "store/content_hash.h"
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

// What shapes the navigation besides the film pages and the build: the home page's settings and
// the dates it shows.
uint64_t InputsHashOf(const HomePageSettings& settings, const HomePageDates& dates) {
  SectionWriter out;
  out.PutText(settings.catalog_site_url);
  out.PutText(settings.catalog_site_label);
  out.PutText(settings.xvid_site_url);
  out.PutText(settings.contact_address_text);
  out.PutText(DateText(dates.today));
  out.PutNumber(static_cast<uint64_t>(dates.footer_year));
  return ContentHash(std::move(out).Finish());
}

// The run's summary as the digest keeps it for an unchanged run: the counts it reports and the
// letter table's counts, which the run leaves in the catalogue.
std::string OutcomeOf(const IndexSummary& summary, const LetterTable& letters) {
  SectionWriter out;
  out.PutNumber(static_cast<uint64_t>(summary.director_count));
  out.PutNumber(static_cast<uint64_t>(summary.genre_count));
  out.PutNumber(static_cast<uint64_t>(summary.page_count));
  for (const LetterRow& row : letters.rows) out.PutText(row.letter_count);
  return std::move(out).Finish();
}

// Takes OutcomeOf's bytes into `summary` and the letter table; false when they are damaged,
// with neither touched.
bool TakeOutcome(std::string_view bytes, IndexSummary& summary, LetterTable& letters) {
  SectionReader in(bytes);
  uint64_t counts[3] = {};
  for (uint64_t& count : counts) {
    if (!in.GetNumber(count) || count > static_cast<uint64_t>(INT32_MAX)) return false;
  }
  std::array<std::u16string, LetterTable::kLetterPageCount + 1> letter_counts;
  for (std::u16string& count : letter_counts) {
    if (!in.GetText(count)) return false;
  }
  if (!in.AtEnd()) return false;
  summary.director_count = static_cast<int>(counts[0]);
  summary.genre_count = static_cast<int>(counts[1]);
  summary.page_count = static_cast<int>(counts[2]);
  summary.pages.unchanged = summary.page_count;
  for (size_t r = 0; r < letter_counts.size(); ++r) {
    letters.rows[r].letter_count = std::move(letter_counts[r]);
  }
  return true;
}

}  // namespace

IndexSummary MakeIndexes(const std::u16string& root_folder, Catalog& catalog, const Env& env,
                         const HomePageSettings& settings, const YieldFn& yield,
                         DigestUse digest_use) {
  const RunThreads threads;
  const SitePaths paths(root_folder);
  const std::u16string film_folder = FilmFolder(root_folder);
  const LockedSite site = LockSiteForRun(root_folder, env.files, yield, LeftoverRemoval::kByTheRun);
  const HomePageDates dates = ReadHomePageDates(env.clock);
  const uint64_t inputs_hash = InputsHashOf(settings, dates);
  // The leftovers of killed runs go while the film folder is listed and the digest read.
  std::optional<PageRecall> recalled;
  RunTogether(
      ThreadsOfRun(),
      [&] {
        recalled.emplace(root_folder, env, catalog.films, DigestSection::kIndexes,
                         digest_use == DigestUse::kIgnore, RecallStart::kOutcomeFirst);
      },
      [&] { RemoveRunLeftovers(root_folder, env.files); });
  PageRecall& recall = *recalled;
  RequireFolder(paths.index_folder(), env.files);
  const FilmTable& films = catalog.films;
  // The search file is the other command's page: every other written page is this command's.
  const std::u16string search_file(kSearchFileName);
  const auto ours = [&](const std::u16string& target) { return target != search_file; };

  // The same film pages, the same pages in place and the same settings and dates: the pages
  // this run would write are there already.
  IndexSummary summary;
  summary.film_count = films.count();
  summary.finished_pages = site.finished_pages;
  if (recall.UnchangedOutcome(
          inputs_hash, ours,
          [&](std::string_view outcome) { return TakeOutcome(outcome, summary, catalog.letters); },
          yield)) {
    catalog.directors.Clear();
    catalog.genres.Clear();
    YieldOrStop(yield, {YieldPoint::Stage::kBeforePlacing, 0, 0});
    summary.read_count = recall.read_count();
    recall.SaveKeptOutcome(ours);
    return summary;
  }

  // Nothing replaces a page of the site until the home page is complete.
  StagedOutput output(env.files, root_folder);
  output.UseDigest(recall.digest());
  OutputFile& director_summary = OpenDirectorSummary(output, paths, catalog.letters);
  OutputFile& genre_summary = OpenGenreSummary(output, paths);
  const AskTranslatePages ask_translate = OpenAskTranslatePages(output, paths);

  FilmKeysAndKinds by_row = ReadFilmPages(film_folder, catalog, env, ask_translate, yield, recall);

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

  // The letter pages take only the film table, so they are written while the director and
  // genre pages are; those stay on this thread, which yields after each genre page.
  RunTogether(
      ThreadsOfRun(),
      [&] {
        WriteDirectorPages(catalog.directors, films, *by_director, env.collator, output, paths,
                           director_summary);
        WriteGenrePages(catalog.genres, films, *by_genre, output, paths, genre_summary, yield);
        CloseSummaryPages(director_summary, genre_summary, ask_translate);
      },
      [&] { WriteLetterPages(films, catalog.letters, env.collator, output, paths); });

  const HomePageCounts counts = CountsOfHomePage(catalog, by_row.quality_kinds);
  WriteHomePage(counts, catalog.letters, settings, dates, output, paths);

  summary.director_count = counts.director_count;
  summary.genre_count = counts.genre_count;
  summary.page_count = output.file_count();
  // The last moment at which a run can stop and keep nothing; once placing has begun, it ends.
  YieldOrStop(yield, {YieldPoint::Stage::kBeforePlacing, 0, 0});
  summary.pages = output.Commit();
  summary.read_count = recall.read_count();
  // What the digest remembers of the search file, the other command's page, stays.
  DigestOutcome outcome;
  outcome.inputs_hash = inputs_hash;
  outcome.written_count = static_cast<uint32_t>(summary.page_count);
  outcome.summary = OutcomeOf(summary, catalog.letters);
  recall.Save([&] { return output.PagesInPlace(); }, output.all_known(),
              [&](const std::u16string& target) { return !ours(target); }, outcome);
  return summary;
}

}  // namespace orvandex
