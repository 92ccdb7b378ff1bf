#include "check/site_check.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "catalog/film_table.h"
#include "catalog/folder_scan.h"
#include "catalog/name_list.h"
#include "catalog/output_pages.h"
#include "catalog/reading_pass.h"
#include "catalog/site_layout.h"
#include "catalog/site_run_lock.h"
#include "check/check_outcome.h"
#include "check/check_section.h"
#include "check/checked_page.h"
#include "check/counted_text.h"
#include "check/findings.h"
#include "check/key_numbers.h"
#include "check/page_facts.h"
#include "check/page_findings.h"
#include "platform/codec.h"
#include "platform/error.h"
#include "platform/parallel.h"
#include "platform/run_threads.h"
#include "platform/site_lock.h"
#include "site/page_text.h"
#include "store/leftover_temp_files.h"
#include "store/placing_record.h"
#include "store/site_digest.h"

namespace orvandex {

namespace {

constexpr std::array<std::string_view, kFindingKindCount> kKindNames = {
    "line-too-long",
    "no-title",
    "quality-before-title",
    "no-quality",
    "unknown-quality",
    "no-director",
    "empty-director",
    "no-genre",
    "genre-without-comma",
    "empty-genre",
    "repeated-field",
    "second-title-dropped",
    "name-outside-code-page",
    "name-escaped",
    "reserved-name",
    "left-out",
    "over-capacity",
    "leftover-temporary",
    "similar-directors",
    "similar-genres",
    "same-title",
};

static_assert(!kKindNames.back().empty(), "every finding kind has its name");

// What shapes the check's outcome besides the film pages: nothing (its rules are the program's).
constexpr uint64_t kCheckInputsHash = 0;
// How many of the other pages with the same title a same-title finding names; it counts the rest.
constexpr size_t kSameTitleOthersNamed = 5;
// The most threads that make the details of the same-title findings, and the fewest findings
// worth a thread of their own.
constexpr size_t kSameTitleParts = 16;
constexpr size_t kLeastSameTitlePart = 2048;
// The fewest director or genre entries worth a thread of their own when their shown texts are
// looked up.
constexpr size_t kLeastShownPart = 2048;

// The items of each number that two or more items have (`number` gives the number of each item,
// below `count`), in the order of the numbers, each group's items in ascending order; and the
// group of each item, or -1.
struct Groups {
  std::vector<std::vector<uint32_t>> members;
  std::vector<int> of_item;
};
Groups GroupsOfTwoOrMore(const std::vector<uint32_t>& number, size_t count) {
  std::vector<uint32_t> size(count);
  for (uint32_t n : number) ++size[n];
  std::vector<int> group_of(count, -1);
  Groups groups;
  for (size_t n = 0; n < count; ++n) {
    if (size[n] > 1) {
      group_of[n] = static_cast<int>(groups.members.size());
      groups.members.emplace_back().reserve(size[n]);
    }
  }
  groups.of_item.resize(number.size());
  for (size_t item = 0; item < number.size(); ++item) {
    const int group = group_of[number[item]];
    groups.of_item[item] = group;
    if (group >= 0) groups.members[group].push_back(static_cast<uint32_t>(item));
  }
  return groups;
}

// The entries of the film folder that are read as no film page (`left_out`, in the listing's
// order), each with the reason.
void CheckLeftOut(const std::vector<FileSystem::Entry>& left_out, const Collator& collator,
                  Findings& findings) {
  for (const FileSystem::Entry& entry : left_out) {
    std::u16string_view why;
    switch (entry.kind) {
      case FileSystem::EntryKind::kOrdinaryFile:
        switch (LeftOutByName(entry.name, collator)) {
          case LeftOutName::kNone: continue;
          case LeftOutName::kFolderName: why = u"a name that reads as \".\" or \"..\""; break;
          case LeftOutName::kExcludedStart: why = u"a name beginning with \"_\""; break;
        }
        break;
      case FileSystem::EntryKind::kHidden: why = u"a hidden or system file"; break;
      case FileSystem::EntryKind::kFolder: why = u"a sub-folder"; break;
      case FileSystem::EntryKind::kOther: why = u"not an ordinary file"; break;
    }
    findings.Add(FindingKind::kLeftOut, entry.name,
                 std::u16string(why) + u": not read as a film page");
  }
}

// The director and genre lines of the whole catalogue against the lists of a "Make Indexes" run,
// which refuses more than they hold. The finding is the film folder's, not a page's.
void CheckCapacities(size_t director_lines, size_t genre_lines, Findings& findings) {
  const std::u16string folder(kFilmFolderName.substr(0, kFilmFolderName.size() - 1));
  const auto check = [&](size_t lines, std::u16string_view what) {
    if (lines <= static_cast<size_t>(NameList::kCapacity)) return;
    findings.Add(FindingKind::kOverCapacity, folder,
                 Number(lines) + u" " + std::u16string(what) +
                     u" in the film pages, more than the " + DecimalText(NameList::kCapacity) +
                     u" that make-indexes takes: it stops before it writes any page");
  };
  check(director_lines, u"director lines");
  check(genre_lines, u"genre lines");
}

// Whether a writing run holds the site's lock now, looked at without taking it: the check never
// takes the lock, never makes the lock file and never waits, so a run that starts at any moment
// of the check gets its lock. Once a look finds a run, or a lock file that cannot be opened (or
// that is no file), the report says that the pages were read without the lock.
void LookAtSiteLock(const std::u16string& root_folder, const Env& env, CheckReport& report) {
  try {
    if (env.files.TryLock(SiteLockPath(root_folder), SiteLock::Mode::kLook).held_elsewhere) {
      report.read_without_lock = true;
    }
  } catch (const Error& error) {
    if (report.lock_error.empty()) report.lock_error = error.what();
    report.read_without_lock = true;
  }
}

// What the next writing run does with the record of an interrupted placing, as its recovery
// reads it: finishes the placing (pending), or refuses the record and stops. While another run
// holds the lock, a record is that run's own placing under way: the report says that the pages
// were read while another run was using the site, and nothing of the record.
void CheckPlacingRecord(const std::u16string& root_folder, const Env& env, CheckReport& report) {
  if (report.read_without_lock && report.lock_error.empty()) return;
  try {
    report.placing_pending =
        ReadPlacingRecord(env.files, root_folder, SiteOutputPages()).has_value();
  } catch (const Error& error) {
    report.placing_refused = error.what();
  }
}

// The temporary files that a run killed before its placing left in the folders that runs write,
// which an upload would send to the host with the pages. The finding is the site's: its file is
// the root folder, as the site's own names see it ("."). While another run may be writing, or an
// interrupted placing is still to be finished, files of that form can be that run's or that
// placing's own pages, so they are not counted then: nor when a run holds the lock once the
// folders are listed, as it may have made them meanwhile.
void CheckLeftoverTemporaries(const std::u16string& root_folder, const Env& env,
                              CheckReport& report, Findings& findings) {
  if (report.read_without_lock || report.placing_pending || !report.placing_refused.empty()) {
    return;
  }
  const size_t count = CountLeftoverTempFiles(env.files, SiteWrittenFolders(root_folder));
  LookAtSiteLock(root_folder, env, report);
  if (count == 0 || report.read_without_lock) return;
  const std::u16string_view them = count == 1 ? u"it" : u"them";
  findings.Add(FindingKind::kLeftoverTemporary, std::u16string(kCurrentFolderName),
               Counted(count, u"temporary file", u"temporary files") +
                   u" of a killed run in the root folder and indexes/: an upload would send " +
                   std::u16string(them) +
                   u" to the host; the next run of make-indexes or make-search-file removes " +
                   std::u16string(them));
}

// One director or genre line of a site: its entry in the navigation (the number of its
// collation key) and where it is.
struct NameLine {
  uint32_t entry;
  int row;
  uint32_t k;  // its index among the page's names
};

// An entry of the director (or genre) pages as the check sees it.
struct ShownEntry {
  size_t shown = SIZE_MAX;  // the line whose text the entry shows
  size_t films = 0;         // the films listed under it
};

// The entries that `lines` give, numbered below `entry_count`. An entry shows the earliest of
// its texts, unless the text appended last of all is one of them, as the name list does; a film
// is listed under its last line's text.
std::vector<ShownEntry> ShownEntries(const std::vector<NameLine>& lines, size_t entry_count) {
  std::vector<ShownEntry> entries(entry_count);
  for (size_t line = 0; line < lines.size(); ++line) {
    ShownEntry& entry = entries[lines[line].entry];
    if (entry.shown == SIZE_MAX) entry.shown = line;
    if (line + 1 == lines.size() || lines[line + 1].row != lines[line].row) ++entry.films;
  }
  entries[lines.back().entry].shown = lines.size() - 1;
  return entries;
}

// The groups of two or more of the `entry_count` entries that a reader takes for one name, in
// the collation's order of the folded texts, each in that of its texts; `shown(e)` is the
// CheckedPage::Name that entry e shows.
template <typename Shown>
std::vector<std::vector<uint32_t>> SimilarGroups(size_t entry_count, const Shown& shown) {
  // The folded keys are looked up in pieces at once: each is a few reads far apart in memory,
  // while numbering them after is quick.
  std::vector<std::pair<uint64_t, std::string_view>> folded_keys(entry_count);
  ForEachPiece(ThreadsOfRun(), PieceBounds(entry_count, kLeastShownPart, SIZE_MAX),
               [&](size_t begin, size_t end) {
                 for (size_t e = begin; e < end; ++e) {
                   const CheckedPage::Name name = shown(static_cast<uint32_t>(e));
                   folded_keys[e] = {name.folded_hash, name.folded_key};
                 }
               });
  KeyNumbers folded;
  std::vector<uint32_t> folded_of(entry_count);
  for (size_t e = 0; e < entry_count; ++e) {
    folded_of[e] = folded.NumberOf(folded_keys[e].first, folded_keys[e].second);
  }
  std::vector<std::vector<uint32_t>> groups = GroupsOfTwoOrMore(folded_of, folded.count()).members;
  for (std::vector<uint32_t>& group : groups) {
    std::sort(group.begin(), group.end(),
              [&](uint32_t a, uint32_t b) { return shown(a).key < shown(b).key; });
  }
  std::sort(groups.begin(), groups.end(), [&](const auto& a, const auto& b) {
    return shown(a.front()).folded_key < shown(b.front()).folded_key;
  });
  return groups;
}

// For each page, one finding of `kind` for each group that one of its lines belongs to;
// group_of[entry] is the index of the entry's group in `details`, or -1.
void AddSimilarFindings(FindingKind kind, const std::vector<NameLine>& lines,
                        const std::vector<int>& group_of,
                        const std::vector<std::u16string>& details, const FilmTable& films,
                        Findings& findings) {
  std::vector<int> of_page;
  for (size_t line = 0; line < lines.size(); ++line) {
    if (group_of[lines[line].entry] >= 0) of_page.push_back(group_of[lines[line].entry]);
    if (line + 1 < lines.size() && lines[line + 1].row == lines[line].row) continue;
    std::sort(of_page.begin(), of_page.end());
    of_page.erase(std::unique(of_page.begin(), of_page.end()), of_page.end());
    for (int g : of_page) findings.Add(kind, films.row(lines[line].row).file_name, details[g]);
    if (!of_page.empty()) findings.MarkPage(lines[line].row);
    of_page.clear();
  }
}

// Directors (or genres) that the navigation keeps apart but a reader takes for one name: one
// finding for each page that holds one of them. `lines` are the lines of this kind in reading
// order, with entries numbered below `entry_count`.
void CheckSimilarNames(FindingKind kind, std::u16string_view pages_word,
                       const std::vector<CheckedPage>& pages, const std::vector<NameLine>& lines,
                       size_t entry_count, const FilmTable& films, Findings& findings) {
  if (lines.empty()) return;
  const std::vector<ShownEntry> entries = ShownEntries(lines, entry_count);
  const auto shown = [&](uint32_t e) {
    const NameLine& line = lines[entries[e].shown];
    return pages[line.row].name(line.k);
  };
  const std::vector<std::vector<uint32_t>> groups = SimilarGroups(entry_count, shown);
  if (groups.empty()) return;
  std::vector<int> group_of(entry_count, -1);
  std::vector<std::u16string> details;
  for (const std::vector<uint32_t>& group : groups) {
    std::u16string detail;
    for (uint32_t e : group) {
      if (!detail.empty()) detail += u", ";
      detail += Quoted(shown(e).text) + u" (" + Counted(entries[e].films, u"film", u"films") + u")";
      group_of[e] = static_cast<int>(details.size());
    }
    details.push_back(detail + u": the " + std::u16string(pages_word) +
                      u" pages keep apart what reads as one name");
  }
  AddSimilarFindings(kind, lines, group_of, details, films, findings);
}

// A page with a title line: the number of its title's collation key, and its row.
struct TitleLine {
  uint32_t title;
  int row;
};

// The detail of the same-title finding of titles[t], whose `group` holds the others.
std::u16string SameTitleDetail(const std::vector<TitleLine>& titles,
                               const std::vector<uint32_t>& group, size_t t,
                               const FilmTable& films) {
  std::u16string detail = u"the same title, \"";
  detail += films.row(titles[t].row).title;
  detail += u"\", as ";
  size_t named = 0;
  for (uint32_t other : group) {
    if (other == t || named == kSameTitleOthersNamed) continue;
    if (named > 0) detail += u", ";
    detail += films.row(titles[other].row).file_name;
    ++named;
  }
  const size_t unnamed = group.size() - 1 - named;
  if (unnamed > 0) detail += u" and " + Counted(unnamed, u"other page", u"other pages");
  return detail;
}

// Pages with the same title, in the text comparison: one finding for each of them, naming the
// others (the first few of a large group). `titles` are the pages with a title line, in row
// order, with titles numbered below `title_count`.
void CheckSameTitles(const std::vector<TitleLine>& titles, size_t title_count,
                     const FilmTable& films, Findings& findings) {
  std::vector<uint32_t> title_of(titles.size());
  for (size_t t = 0; t < titles.size(); ++t) title_of[t] = titles[t].title;
  const Groups groups = GroupsOfTwoOrMore(title_of, title_count);
  // The same-title findings of a large site are many: they are made in parts at once, each
  // into its place, after the findings of the titles before its part.
  const std::vector<size_t> bounds =
      PieceBounds(titles.size(), kLeastSameTitlePart, kSameTitleParts);
  std::vector<size_t> first_of_part(bounds.size() - 1);
  size_t count = 0;
  for (size_t part = 0; part + 1 < bounds.size(); ++part) {
    first_of_part[part] = count;
    for (size_t t = bounds[part]; t < bounds[part + 1]; ++t) count += groups.of_item[t] >= 0;
  }
  std::vector<Finding> made(count);
  ForEachPiece(ThreadsOfRun(), bounds, [&](size_t begin, size_t end) {
    // The part's place among the bounds: parts are never empty, but for a lone one.
    const size_t part =
        static_cast<size_t>(std::lower_bound(bounds.begin(), bounds.end(), begin) - bounds.begin());
    size_t next = first_of_part[part];
    for (size_t t = begin; t < end; ++t) {
      if (groups.of_item[t] < 0) continue;
      const int i = titles[t].row;
      made[next++] = {films.row(i).file_name, FindingKind::kSameTitle,
                      SameTitleDetail(titles, groups.members[groups.of_item[t]], t, films)};
      findings.MarkPage(i);
    }
  });
  findings.AddAll(FindingKind::kSameTitle, std::move(made));
}

// What the checks across pages compare, gathered in row order as the pages are taken over: the
// director and genre lines with the numbers of their entries, and the titles with theirs.
struct AcrossPages {
  KeyNumbers director_entries;
  KeyNumbers genre_entries;
  KeyNumbers title_numbers;
  std::vector<NameLine> directors;
  std::vector<NameLine> genres;
  std::vector<TitleLine> titles;

  // Numbers the names and the title of page `row` by their keys.
  void Take(int row, const CheckedPage& page) {
    for (size_t k = 0; k < page.name_count(); ++k) {
      const CheckedPage::Name name = page.name(k);
      const bool director = k < page.director_count();
      const uint32_t entry =
          (director ? director_entries : genre_entries).NumberOf(name.key_hash, name.key);
      (director ? directors : genres).push_back({entry, row, static_cast<uint32_t>(k)});
    }
    if (page.has_title()) {
      titles.push_back({title_numbers.NumberOf(page.title_hash(), page.title_key()), row});
    }
  }
};

// Reads and checks each page by itself on a worker, which keeps in `pages` what the checks
// across pages compare and drops the rest of the page's facts; a page unchanged since the digest
// was taken is not opened, and all that comes from its section instead. In row order, while the
// workers read on, the page's own findings go into `findings` and its names and title into
// `across`.
void ReadAndCheckPages(const std::u16string& root_folder, FilmTable& films, const Env& env,
                       const YieldFn& yield, PageRecall& recall, PageStore& store,
                       std::vector<CheckedPage>& pages, Findings& findings, AcrossPages& across) {
  const Collator& collator = env.collator;
  SectionReading reading;
  reading.read = [&](int i, ReadableFile& file, FieldTextBudget& budget) {
    const PageFacts facts = ReadPageFacts(file, collator, &budget);
    CheckedPage& page = pages[i];
    AddPageFindings(films.row(i).file_name, facts, collator, page.findings);
    page.Keep(facts.title_lines > 0 ? &facts.film.title : nullptr, facts.film, collator, store);
    films.row(i).title = facts.film.title;
    return CheckSectionOf(page, films.row(i).title);
  };
  reading.recall = [&](int i, std::string_view section) {
    FilmRow& row = films.row(i);
    return RecallCheckSection(section, row.file_name, pages[i], row.title, store);
  };
  ReadFilmPagesInRowOrder(FilmFolder(root_folder), films, env, yield, recall, reading, [&](int i) {
    CheckedPage& page = pages[i];
    if (!page.findings.empty()) findings.MarkPage(i);
    for (Finding& finding : page.findings) findings.Add(std::move(finding));
    page.findings = {};
    across.Take(i, page);
  });
}

// Whether saving the check's digest with `outcome` would keep the one read as it is: every page
// came from it unopened, the pages are its own in its order, and it holds that outcome already.
bool DigestStaysAsItIs(const PageRecall& recall, const FilmTable& films,
                       const DigestOutcome& outcome) {
  const SiteDigest* digest = recall.digest();
  if (digest == nullptr || recall.read_count() > 0 ||
      digest->films.size() != static_cast<size_t>(films.count()) ||
      digest->outcomes[static_cast<size_t>(DigestSection::kCheck)] != outcome) {
    return false;
  }
  for (int i = 1; i <= films.count(); ++i) {
    if (digest->films[static_cast<size_t>(i - 1)].name != films.row(i).file_name) return false;
  }
  return true;
}

// Saves the digest with the check's sections, but only where that can neither hold up nor undo
// a writing run: never while a run held the lock or a placing waits to be finished, and only
// when the digest file is still the one read (a run that came and went meanwhile wrote a newer
// one, which stays). The check takes no lock for it, so that no writer is ever refused: should a
// writer put its own digest in place between that look and the check's rename, the check's
// digest replaces it, and that costs the next run reads but is never wrong, since each entry
// holds only while its file keeps the stamp it had when it was read. The check writes no page:
// it keeps every written page the digest remembers, each of which was settled (stamped more than
// a tick before its digest was saved) when it went into a digest. `outcome_unchanged`: the last
// check's findings of the pages stand, and it keeps them.
void SaveCheckDigest(const std::u16string& root_folder, const Env& env, const FilmTable& films,
                     const std::optional<FileStamp>& digest_read, const CheckReport& report,
                     PageRecall& recall, bool outcome_unchanged) {
  if (report.read_without_lock || report.placing_pending || !report.placing_refused.empty()) {
    return;
  }
  DigestOutcome outcome;
  if (outcome_unchanged) {
    // Only the stamps of pages found the same by their bytes are new.
    if (recall.read_count() == 0) return;
  } else {
    outcome.inputs_hash = kCheckInputsHash;
    outcome.summary = CheckOutcomeOf(report.findings, films);
    if (DigestStaysAsItIs(recall, films, outcome)) return;
  }
  if (SiteDigestFileStamp(root_folder, env.files) != digest_read) return;
  if (outcome_unchanged) {
    recall.SaveKeptOutcome([](const std::u16string&) { return false; });
    return;
  }
  recall.Save([] { return std::vector<DigestWrittenPage>(); }, true,
              [](const std::u16string&) { return true; }, outcome);
}

// The checks across pages, at the same time: each adds findings of its own kind only.
void CheckAcrossPages(const std::vector<CheckedPage>& pages, const AcrossPages& across,
                      const FilmTable& films, Findings& findings) {
  RunTogether(
      ThreadsOfRun(),
      [&] {
        CheckSimilarNames(FindingKind::kSimilarDirectors, u"director", pages, across.directors,
                          across.director_entries.count(), films, findings);
      },
      [&] {
        CheckSimilarNames(FindingKind::kSimilarGenres, u"genre", pages, across.genres,
                          across.genre_entries.count(), films, findings);
      },
      [&] { CheckSameTitles(across.titles, across.title_numbers.count(), films, findings); });
}

// Goes through the pages (each read, or taken from its section of the digest) and the other
// entries of the film folder, and then looks at the lock and the leftovers again; every finding
// goes into `findings`.
void CheckThePages(const std::u16string& root_folder, FilmTable& films, const Env& env,
                   const YieldFn& yield, PageRecall& recall,
                   std::vector<FileSystem::Entry>& listing, CheckReport& report,
                   Findings& findings) {
  PageStore store;
  std::vector<CheckedPage> pages(films.count() + 1);
  AcrossPages across;
  // The entries that are no film page are found while the pages are read.
  RunTogether(
      ThreadsOfRun(),
      [&] {
        ReadAndCheckPages(root_folder, films, env, yield, recall, store, pages, findings, across);
      },
      [&] {
        CheckLeftOut(listing, env.collator, findings);
        listing = {};
      });
  report.read_count = recall.read_count();
  CheckCapacities(across.directors.size(), across.genres.size(), findings);
  // The pages are read: a run that took the lock meanwhile may have changed them.
  LookAtSiteLock(root_folder, env, report);
  CheckLeftoverTemporaries(root_folder, env, report, findings);
  CheckAcrossPages(pages, across, films, findings);
}

}  // namespace

std::string_view FindingKindName(FindingKind kind) { return kKindNames[static_cast<size_t>(kind)]; }

CheckReport CheckSite(const std::u16string& root_folder, FilmTable& films, const Env& env,
                      DigestUse digest_use, const YieldFn& yield) {
  const RunThreads threads;
  CheckReport report;
  LookAtSiteLock(root_folder, env, report);
  CheckPlacingRecord(root_folder, env, report);

  // The digest file is looked at before it is read.
  const std::optional<FileStamp> digest_read = SiteDigestFileStamp(root_folder, env.files);
  // The recall's listing of the film pages gives the folder's other entries too.
  std::vector<FileSystem::Entry> listing;
  std::optional<PageRecall> recall;
  recall.emplace(root_folder, env, films, DigestSection::kCheck, digest_use == DigestUse::kIgnore,
                 RecallStart::kOutcomeFirst, &listing);
  report.page_count = films.count();
  Findings findings(films.count());
  // Every page unchanged by its stamp since the last check: its findings of the pages stand.
  const bool unchanged = recall->UnchangedOutcome(
      kCheckInputsHash, [](const std::u16string&) { return false; },
      [&](std::string_view outcome) { return TakeCheckOutcome(outcome, films, findings); }, yield);
  if (unchanged) {
    CheckLeftOut(listing, env.collator, findings);
    LookAtSiteLock(root_folder, env, report);
    CheckLeftoverTemporaries(root_folder, env, report, findings);
  } else {
    CheckThePages(root_folder, films, env, yield, *recall, listing, report, findings);
  }
  report.findings = findings.InOrder();
  report.pages_with_findings = findings.PagesWithFindings();
  if (unchanged) report.read_count = recall->read_count();
  SaveCheckDigest(root_folder, env, films, digest_read, report, *recall, unchanged);
  return report;
}

}  // namespace orvandex
