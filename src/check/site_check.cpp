#include "check/site_check.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <future>
#include <string_view>
#include <unordered_set>

#include "catalog/film_table.h"
#include "catalog/folder_scan.h"
#include "catalog/name_list.h"
#include "catalog/reading_pass.h"
#include "catalog/site_layout.h"
#include "catalog/site_run_lock.h"
#include "check/findings.h"
#include "check/key_numbers.h"
#include "check/page_facts.h"
#include "check/page_findings.h"
#include "check/page_read.h"
#include "platform/codec.h"
#include "platform/error.h"
#include "platform/placing_record.h"
#include "platform/site_lock.h"
#include "site/page_text.h"

namespace orvandex {

namespace {

constexpr std::array<std::string_view, kFindingKindCount> kKindNames = {
    "line-too-long",          "no-title",          "quality-before-title", "no-quality",
    "unknown-quality",        "no-director",       "empty-director",       "no-genre",
    "genre-without-comma",    "empty-genre",       "repeated-field",       "second-title-dropped",
    "name-outside-code-page", "name-escaped",      "reserved-name",        "left-out",
    "over-capacity",          "similar-directors", "similar-genres",       "same-title",
};

static_assert(!kKindNames.back().empty(), "every finding kind has its name");

// How many of the other pages with the same title a same-title finding names; it counts the rest.
constexpr size_t kSameTitleOthersNamed = 5;
// The most threads that make the details of the same-title findings, and the fewest findings
// worth a thread of their own.
constexpr size_t kSameTitleParts = 4;
constexpr size_t kLeastSameTitlePart = 4096;

// "1 film", "2 films".
std::u16string Counted(size_t n, std::u16string_view one, std::u16string_view many) {
  return DecimalText(static_cast<long long>(n)) + u" " + std::u16string(n == 1 ? one : many);
}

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

// The entries of the film folder that are read as no film page. `films` holds the others, in
// the listing's order.
void CheckLeftOut(const std::vector<FileSystem::Entry>& entries, const FilmTable& films,
                  const Collator& collator, Findings& findings) {
  int next_film = 1;
  for (const FileSystem::Entry& entry : entries) {
    std::u16string_view why;
    switch (entry.kind) {
      case FileSystem::EntryKind::kOrdinaryFile:
        if (next_film <= films.count() && films.row(next_film).file_name == entry.name) {
          ++next_film;
          continue;
        }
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
                 DecimalText(static_cast<long long>(lines)) + u" " + std::u16string(what) +
                     u" in the film pages, more than the " + DecimalText(NameList::kCapacity) +
                     u" that make-indexes takes: it stops before it writes any page");
  };
  check(director_lines, u"director lines");
  check(genre_lines, u"genre lines");
}

// One director or genre line of a site: its entry in the navigation (the number of its
// collation key) and where it is.
struct NameLine {
  uint32_t entry;
  int row;
  uint32_t k;  // its index among the page's names
};

// Directors (or genres) that the navigation keeps apart but a reader takes for one name: one
// finding for each page that holds one of them. `lines` are the lines of this kind in reading
// order, with entries numbered below `entry_count`.
void CheckSimilarNames(FindingKind kind, std::u16string_view pages_word,
                       const std::vector<PageRead>& pages, const std::vector<NameLine>& lines,
                       size_t entry_count, const FilmTable& films, Findings& findings) {
  if (lines.empty()) return;
  const auto name = [&](size_t line) { return pages[lines[line].row].name(lines[line].k); };

  // An entry shows the earliest of its texts, unless the text appended last of all is one of
  // them, as the name list does; a film is listed under its last line's text.
  struct Entry {
    size_t shown = SIZE_MAX;  // the line whose text the entry shows
    size_t films = 0;
  };
  std::vector<Entry> entries(entry_count);
  for (size_t line = 0; line < lines.size(); ++line) {
    Entry& entry = entries[lines[line].entry];
    if (entry.shown == SIZE_MAX) entry.shown = line;
    if (line + 1 == lines.size() || lines[line + 1].row != lines[line].row) ++entry.films;
  }
  entries[lines.back().entry].shown = lines.size() - 1;

  // The entries by how a reader takes them; two or more entries taken as one are a finding.
  KeyNumbers folded;
  std::vector<uint32_t> folded_of(entry_count);
  for (size_t e = 0; e < entry_count; ++e) {
    const PageRead::Name shown = name(entries[e].shown);
    folded_of[e] = folded.NumberOf(shown.folded_hash, shown.folded_key);
  }
  std::vector<std::vector<uint32_t>> groups = GroupsOfTwoOrMore(folded_of, folded.count()).members;
  if (groups.empty()) return;
  // The groups in the collation's order of the folded texts, each in that of its texts.
  const auto shown = [&](uint32_t e) { return name(entries[e].shown); };
  for (std::vector<uint32_t>& group : groups) {
    std::sort(group.begin(), group.end(),
              [&](uint32_t a, uint32_t b) { return shown(a).key < shown(b).key; });
  }
  std::sort(groups.begin(), groups.end(), [&](const auto& a, const auto& b) {
    return shown(a.front()).folded_key < shown(b.front()).folded_key;
  });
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

  std::vector<int> of_page;
  for (size_t line = 0; line < lines.size(); ++line) {
    if (group_of[lines[line].entry] >= 0) of_page.push_back(group_of[lines[line].entry]);
    if (line + 1 < lines.size() && lines[line + 1].row == lines[line].row) continue;
    std::sort(of_page.begin(), of_page.end());
    of_page.erase(std::unique(of_page.begin(), of_page.end()), of_page.end());
    for (int g : of_page) findings.Add(kind, films.row(lines[line].row).file_name, details[g]);
    of_page.clear();
  }
}

// A page with a title line: the number of its title's collation key, and its row.
struct TitleLine {
  uint32_t title;
  int row;
};

// Pages with the same title, in the text comparison: one finding for each of them, naming the
// others (the first few of a large group). `titles` are the pages with a title line, in row
// order, with titles numbered below `title_count`.
void CheckSameTitles(const std::vector<TitleLine>& titles, size_t title_count,
                     const FilmTable& films, Findings& findings) {
  std::vector<uint32_t> title_of(titles.size());
  for (size_t t = 0; t < titles.size(); ++t) title_of[t] = titles[t].title;
  const Groups groups = GroupsOfTwoOrMore(title_of, title_count);
  // The same-title lines of a large site are many: their details are made in parts at once,
  // and the parts added in order.
  const auto details_of = [&](size_t begin, size_t end) {
    std::vector<Finding> made;
    for (size_t t = begin; t < end; ++t) {
      if (groups.of_item[t] < 0) continue;
      const int i = titles[t].row;
      const std::vector<uint32_t>& group = groups.members[groups.of_item[t]];
      std::u16string detail = u"the same title, \"";
      detail += films.row(i).title;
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
      made.push_back({films.row(i).file_name, FindingKind::kSameTitle, std::move(detail)});
    }
    return made;
  };
  const size_t parts = std::clamp<size_t>(titles.size() / kLeastSameTitlePart, 1, kSameTitleParts);
  std::vector<std::future<std::vector<Finding>>> later_parts;
  for (size_t p = 1; p < parts; ++p) {
    later_parts.push_back(std::async(std::launch::async, details_of, titles.size() * p / parts,
                                     titles.size() * (p + 1) / parts));
  }
  std::vector<std::vector<Finding>> made;
  made.push_back(details_of(0, titles.size() / parts));
  for (auto& part : later_parts) made.push_back(part.get());
  for (std::vector<Finding>& part : made) {
    for (Finding& finding : part) findings.Add(std::move(finding));
  }
}

}  // namespace

std::string_view FindingKindName(FindingKind kind) { return kKindNames[static_cast<size_t>(kind)]; }

CheckReport CheckSite(const std::u16string& root_folder, FilmTable& films, const Env& env) {
  CheckReport report;
  // The check never waits for a run and never stops for the lock: a lock file it cannot open
  // (or that is no file) only means that it reads without the lock.
  SiteLock::Attempt lock;
  try {
    lock = env.files.TryLock(SiteLockPath(root_folder), SiteLock::Mode::kExisting);
  } catch (const Error& error) {
    report.lock_error = error.what();
  }
  report.read_without_lock = lock.held_elsewhere || !report.lock_error.empty();
  report.placing_pending = PlacingPending(env.files, root_folder);

  std::vector<FileSystem::Entry> listing;
  ScanFilmFolder(root_folder, env, films, &listing);
  const int count = films.count();
  report.page_count = count;

  // Each page is read and checked by itself on a worker, which keeps what the checks across
  // pages compare and drops the rest of the page's facts.
  const Collator& collator = env.collator;
  PageStore store;
  std::vector<PageRead> pages(count + 1);
  Findings findings;
  KeyNumbers director_entries;
  KeyNumbers genre_entries;
  KeyNumbers title_numbers;
  std::vector<NameLine> directors;
  std::vector<NameLine> genres;
  std::vector<TitleLine> titles;
  ReadFilmPagesInRowOrder(
      FilmFolder(root_folder), films, env, nullptr,
      [&](int i, ReadableFile& file) {
        const PageFacts facts = ReadPageFacts(file, collator);
        PageRead& page = pages[i];
        AddPageFindings(films.row(i).file_name, facts, collator, page.findings);
        page.Keep(facts.title_lines > 0 ? &facts.film.title : nullptr, facts.film, collator, store);
        films.row(i).title = facts.film.title;
      },
      // In row order, while the workers read on: the page's own findings go into the report,
      // and its titles and names are numbered by their keys for the checks across pages.
      [&](int i) {
        PageRead& page = pages[i];
        for (Finding& finding : page.findings) findings.Add(std::move(finding));
        page.findings = {};
        for (size_t k = 0; k < page.name_count(); ++k) {
          const PageRead::Name name = page.name(k);
          const bool director = k < page.director_count();
          const uint32_t entry =
              (director ? director_entries : genre_entries).NumberOf(name.key_hash, name.key);
          (director ? directors : genres).push_back({entry, i, static_cast<uint32_t>(k)});
        }
        if (page.has_title()) {
          titles.push_back({title_numbers.NumberOf(page.title_hash(), page.title_key()), i});
        }
      });

  CheckLeftOut(listing, films, collator, findings);
  CheckCapacities(directors.size(), genres.size(), findings);
  // The checks across pages are independent, and each adds findings of its own kind only. (The
  // futures' destructors wait for them, and get() hands on what they threw.)
  std::future<void> genre_check = std::async(std::launch::async, [&] {
    CheckSimilarNames(FindingKind::kSimilarGenres, u"genre", pages, genres, genre_entries.count(),
                      films, findings);
  });
  std::future<void> title_check = std::async(
      std::launch::async, [&] { CheckSameTitles(titles, title_numbers.count(), films, findings); });
  CheckSimilarNames(FindingKind::kSimilarDirectors, u"director", pages, directors,
                    director_entries.count(), films, findings);
  genre_check.get();
  title_check.get();

  report.findings = findings.InOrder();
  // The names of one folder differ, so a page is known by its name. Left-out entries are no
  // film pages, and a capacity is the catalogue's.
  std::unordered_set<std::u16string_view> pages_with_findings;
  for (const Finding& finding : report.findings) {
    if (finding.kind != FindingKind::kLeftOut && finding.kind != FindingKind::kOverCapacity) {
      pages_with_findings.insert(finding.file);
    }
  }
  report.pages_with_findings = static_cast<int>(pages_with_findings.size());
  return report;
}

}  // namespace orvandex
