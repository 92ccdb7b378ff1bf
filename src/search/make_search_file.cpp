#include "search/make_search_file.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "catalog/folder_scan.h"
#include "catalog/reading_pass.h"
#include "catalog/section_coding.h"
#include "catalog/site_layout.h"
#include "catalog/site_run_lock.h"
#include "platform/parallel.h"
#include "platform/run_threads.h"
#include "search/search_page_rules.h"
#include "store/staged_output.h"

namespace orvandex {

namespace {

constexpr std::u16string_view kSeparator = u"; ";
// The search file is made of the film pages alone: nothing else shapes it.
constexpr uint64_t kInputsHash = 0;

// The page's fields in the byte form of the digest's section of "Make search file".
std::string SectionOf(const SearchPageFields& page) {
  SectionWriter out;
  out.PutText(page.title);
  out.PutText(page.quality);
  out.PutText(page.second_title);
  out.PutNumber(page.listed.size());
  for (const auto& film : page.listed) {
    out.PutText(film.title);
    out.PutText(film.second_title);
  }
  return std::move(out).Finish();
}

// The page as SectionOf wrote it; false for a damaged section.
bool PageOfSection(std::string_view section, SearchPageFields& page) {
  SectionReader in(section);
  uint64_t listed = 0;
  // Each listed film takes two lengths of a byte at least.
  if (!in.GetText(page.title) || !in.GetText(page.quality) || !in.GetText(page.second_title) ||
      !in.GetNumber(listed) || listed > section.size() / 2) {
    return false;
  }
  page.listed.resize(listed);
  for (auto& film : page.listed) {
    if (!in.GetText(film.title) || !in.GetText(film.second_title)) return false;
  }
  return in.AtEnd();
}

// The run's summary as the digest keeps it for an unchanged run: the films the line lists.
std::string OutcomeOf(const SearchFileSummary& summary) {
  SectionWriter out;
  out.PutNumber(static_cast<uint64_t>(summary.listed_count));
  return std::move(out).Finish();
}

bool TakeOutcome(std::string_view bytes, SearchFileSummary& summary) {
  SectionReader in(bytes);
  uint64_t listed = 0;
  if (!in.GetNumber(listed) || listed > static_cast<uint64_t>(INT32_MAX) || !in.AtEnd()) {
    return false;
  }
  summary.listed_count = static_cast<int>(listed);
  summary.up_to_date = true;
  return true;
}

}  // namespace

SearchFileSummary MakeSearchFile(const std::u16string& root_folder, Catalog& catalog,
                                 const Env& env, const YieldFn& yield, DigestUse digest_use) {
  const RunThreads threads;
  const std::u16string film_folder = FilmFolder(root_folder);
  const LockedSite site = LockSiteForRun(root_folder, env.files, yield, LeftoverRemoval::kByTheRun);
  FilmTable& films = catalog.films;
  // The leftovers of killed runs go while the film folder is listed and the digest read.
  std::optional<PageRecall> recalled;
  RunTogether(
      ThreadsOfRun(),
      [&] {
        recalled.emplace(root_folder, env, films, DigestSection::kSearch,
                         digest_use == DigestUse::kIgnore, RecallStart::kOutcomeFirst);
      },
      [&] { RemoveRunLeftovers(root_folder, env.files); });
  PageRecall& recall = *recalled;
  const int count = films.count();

  SearchFileSummary summary;
  summary.path = root_folder + std::u16string(kSearchFileName);
  summary.film_count = count;
  summary.finished_pages = site.finished_pages;
  // The same film pages and the search file as the last run left it: it holds this run's line.
  const std::u16string search_file(kSearchFileName);
  const auto ours = [&](const std::u16string& target) { return target == search_file; };
  if (recall.UnchangedOutcome(
          kInputsHash, ours,
          [&](std::string_view outcome) { return TakeOutcome(outcome, summary); }, yield)) {
    YieldOrStop(yield, {YieldPoint::Stage::kBeforePlacing, 0, 0});
    summary.read_count = recall.read_count();
    recall.SaveKeptOutcome(ours);
    return summary;
  }

  // Each page's fields go into its own row on the worker that read it; the search line takes
  // the listed films in row order.
  std::vector<std::vector<SearchPageFields::Listed>> listed(count + 1);
  std::u16string search_text;
  const auto store = [&](int i, SearchPageFields& page) {
    FilmRow& row = films.row(i);
    row.title = std::move(page.title);
    row.quality = std::move(page.quality);
    row.second_title = std::move(page.second_title);
    listed[i] = std::move(page.listed);
  };
  SectionReading reading;
  reading.read = [&](int i, ReadableFile& file, FieldTextBudget& budget) {
    SearchPageFields page = ReadSearchPageFields(file, env.collator, &budget);
    std::string section = SectionOf(page);
    store(i, page);
    return section;
  };
  reading.recall = [&](int i, std::string_view section) {
    SearchPageFields page;
    if (!PageOfSection(section, page)) return false;
    store(i, page);
    return true;
  };
  ReadFilmPagesInRowOrder(film_folder, films, env, yield, recall, reading, [&](int i) {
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
  output.UseDigest(recall.digest());
  OutputFile& file = output.Create(summary.path);
  file.WriteLine(search_text);
  // The last moment at which a run can stop and keep nothing; once placing has begun, it ends.
  YieldOrStop(yield, {YieldPoint::Stage::kBeforePlacing, 0, 0});
  summary.up_to_date = output.Commit().unchanged == 1;
  summary.read_count = recall.read_count();
  // Every other written page is the navigation's: what the digest remembers of it stays.
  DigestOutcome outcome;
  outcome.inputs_hash = kInputsHash;
  outcome.written_count = 1;
  outcome.summary = OutcomeOf(summary);
  recall.Save([&] { return output.PagesInPlace(); }, output.all_known(),
              [&](const std::u16string& target) { return !ours(target); }, outcome);
  return summary;
}

}  // namespace orvandex
