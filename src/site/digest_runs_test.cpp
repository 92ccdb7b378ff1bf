// Runs with the site's digest against the oracle: whatever happened to the site since the digest
// was written, each command writes exactly the bytes that a clean full run (no digest) writes
// into a copy of the site, with the same summary, and opens only the film pages it must.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "catalog/catalog.h"
#include "catalog/shape_hash.h"
#include "platform/codec.h"
#include "platform/collator.h"
#include "platform/env.h"
#include "platform/error.h"
#include "search/make_search_file.h"
#include "site/make_indexes.h"
#include "store/content_hash.h"
#include "store/site_digest.h"
#include "store/temp_file_name.h"
#include "test_support/chosen_stamp_files.h"
#include "test_support/digest_site_changes.h"
#include "test_support/faulty_file_system.h"
#include "test_support/file_times.h"
#include "test_support/film_page.h"
#include "test_support/fixed_clock.h"
#include "test_support/run_files.h"
#include "test_support/temp_folder.h"

namespace orvandex {
namespace {

namespace fs = std::filesystem;
using test_support::ChosenStampFiles;
using test_support::FaultyFileSystem;
using test_support::TempFolder;

using test_support::DigestFilmName;
using test_support::EditFilms;
using test_support::Export;
using test_support::kSecond;
using test_support::SiteChange;
constexpr int kFilms = test_support::kDigestFilms;

const std::u16string kDirectors[] = {u"Андрей Тарковский", u"Эльдар Рязанов", u"Boorman",
                                     u"Георгий Данелия", u"Лариса Шепитько"};
const std::u16string kGenres[] = {u"Фантастика", u"Комедия", u"Драма", u"Мелодрама"};

// Film k's page; pages of one film with another `variant` letter have the same size.
std::string FilmBytes(int k, char16_t variant = u'а') {
  const std::u16string number = Utf16(std::to_string(10 + k));
  const std::u16string quality = k % 3 == 0 ? u"0" : k % 3 == 1 ? u"1" : u"D";
  return test_support::PageBytes(
      {test_support::TitleLine(u"Фильм " + number + variant),
       test_support::SecondTitleLine(u"Film " + number), test_support::QualityLine(quality),
       test_support::DirectorLine(kDirectors[k % 5]), test_support::GenreLine(kGenres[k % 4])});
}

enum class Command { kIndexes, kSearch };

struct Outcome {
  std::string outputs;  // the navigation and the search file, with their bytes
  int film_count = 0;
  int read_count = 0;
  int director_count = 0;
  int genre_count = 0;
  int listed_count = 0;
  CommitCounts pages;
  bool up_to_date = false;
};

class DigestSite {
 public:
  explicit DigestSite(const std::string& locale = "ru_RU")
      : collator_(Collator::ForLocale(locale)) {}

  Outcome Run(Command command, const TempFolder& site, FileSystem& files,
              DigestUse use = DigestUse::kUse, CalendarDate date = CalendarDate{5, 3, 2006},
              const HomePageSettings& settings = HomePageSettings()) {
    test_support::FixedClock clock({date});
    const Env env{files, *collator_, clock};
    Catalog& catalog = *catalog_;
    Outcome outcome;
    if (command == Command::kIndexes) {
      const IndexSummary s = MakeIndexes(site.root(), catalog, env, settings, nullptr, use);
      outcome.film_count = s.film_count;
      outcome.read_count = s.read_count;
      outcome.director_count = s.director_count;
      outcome.genre_count = s.genre_count;
      outcome.pages = s.pages;
    } else {
      const SearchFileSummary s = MakeSearchFile(site.root(), catalog, env, nullptr, use);
      outcome.film_count = s.film_count;
      outcome.read_count = s.read_count;
      outcome.listed_count = s.listed_count;
      outcome.up_to_date = s.up_to_date;
    }
    outcome.outputs = test_support::NavigationOf(site);
    if (site.Exists("search.txt")) outcome.outputs += "search.txt = " + site.Read("search.txt");
    return outcome;
  }

 private:
  std::unique_ptr<Collator> collator_;
  std::unique_ptr<Catalog> catalog_ = std::make_unique<Catalog>();
};

using test_support::CopySite;

struct Fixture : test_support::DigestFixture {
  Fixture() : DigestFixture(&FilmBytes) {}
};

// A change made to the site, and how the run goes: with or without the digest, and the kind of
// call at which the digest's write fails, if it does.
struct DigestCase : SiteChange {
  DigestUse use = DigestUse::kUse;
  const char16_t* failing = nullptr;  // the digest's write fails at this kind of call
  FaultyFileSystem::Fault fault = FaultyFileSystem::Fault::kNone;
};

void PrintTo(const DigestCase& c, std::ostream* os) { *os << c.name; }

std::vector<DigestCase> Cases() {
  std::vector<DigestCase> cases;
  for (SiteChange& change : test_support::CommonSiteChanges()) cases.push_back({std::move(change)});
  cases.push_back(
      {{"PageDeleted", [](test_support::DigestFixture& f) { fs::remove(f.Page(8)); }, 0}});
  cases.push_back({{"FilmFolderEmptied",
                    [](test_support::DigestFixture& f) {
                      for (int k = 0; k < kFilms; ++k) fs::remove(f.Page(k));
                    },
                    0}});
  cases.push_back({{"Full", [](test_support::DigestFixture&) {}, kFilms}, DigestUse::kIgnore});
  return cases;
}
const std::vector<DigestCase> kCases = Cases();

// A fault at each step of the digest's write, after a run that must write it anew.
std::vector<DigestCase> FaultCases() {
  const auto edit_one = [](test_support::DigestFixture& f) { EditFilms(f, 1); };
  std::vector<DigestCase> cases;
  const struct {
    const char* name;
    FaultyFileSystem::Fault fault;
  } faults[] = {{"DigestNotCreated", FaultyFileSystem::Fault::kCreate},
                {"DigestNotWritten", FaultyFileSystem::Fault::kWrite},
                {"DigestNotSynced", FaultyFileSystem::Fault::kSync},
                {"DigestNotPlaced", FaultyFileSystem::Fault::kPlace}};
  for (const auto& f : faults) {
    cases.push_back({{f.name, edit_one, 1}, DigestUse::kUse, u".orvandex.state", f.fault});
  }
  return cases;
}
const std::vector<DigestCase> kFaultCases = FaultCases();

// The site that both commands last ran on, with its digest (WriteDigestSiteFilms).
void MakeDigestSite(Fixture& f, std::chrono::nanoseconds tick = {}) {
  test_support::WriteDigestSiteFilms(f, tick);
  DigestSite setup;
  setup.Run(Command::kIndexes, f.site, f.files);
  setup.Run(Command::kSearch, f.site, f.files);
  ASSERT_TRUE(fs::exists(f.Digest()));
}

// The outputs, the lists' counts and what the placing did, as a clean full run has them.
void ExpectSameNavigation(const Outcome& got, const Outcome& want) {
  EXPECT_EQ(got.outputs, want.outputs);
  EXPECT_EQ(got.director_count, want.director_count);
  EXPECT_EQ(got.genre_count, want.genre_count);
  EXPECT_EQ(got.pages.new_files, want.pages.new_files);
  EXPECT_EQ(got.pages.replaced, want.pages.replaced);
  EXPECT_EQ(got.pages.unchanged, want.pages.unchanged);
}

class DigestRunTest : public ::testing::TestWithParam<DigestCase> {
 protected:
  // Runs `command` on the changed site, and a clean full run on a copy of it (made before)
  // without the digest, and compares them.
  void ExpectAsTheOracle(Fixture& f, const DigestCase& c, Command command) {
    TempFolder copy;
    CopySite(f.run_site(), copy, false);
    DigestSite site;
    const Outcome got = site.Run(command, f.run_site(), f.files, c.use);
    FaultyFileSystem clean_files;
    DigestSite clean;
    const Outcome want = clean.Run(command, copy, clean_files, DigestUse::kIgnore);
    ExpectSameNavigation(got, want);
    EXPECT_EQ(got.film_count, want.film_count);
    EXPECT_EQ(got.listed_count, want.listed_count);
    EXPECT_EQ(got.up_to_date, want.up_to_date);
    EXPECT_EQ(got.read_count, c.read);
    EXPECT_EQ(want.read_count, want.film_count);
  }

  void RunCase(Command command) {
    const DigestCase& c = GetParam();
    Fixture f;
    if (c.needs_stable_ids && !FileSystem::Default().TraitsOfVolume(f.site.root()).stable_ids) {
      GTEST_SKIP() << "the volume keeps no stable file ids or change times";
    }
    MakeDigestSite(f, c.tick);
    c.change(f);
    ExpectAsTheOracle(f, c, command);
  }
};

TEST_P(DigestRunTest, MakeIndexesWritesWhatAFullRunWrites) { RunCase(Command::kIndexes); }
TEST_P(DigestRunTest, MakeSearchFileWritesWhatAFullRunWrites) { RunCase(Command::kSearch); }

INSTANTIATE_TEST_SUITE_P(Cases, DigestRunTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

class DigestFaultTest : public DigestRunTest {};

// The run succeeds, and no digest is left: neither the new one nor the stale old one.
TEST_P(DigestFaultTest, RunSucceedsAndLeavesNoDigest) {
  for (const Command command : {Command::kIndexes, Command::kSearch}) {
    const DigestCase& c = GetParam();
    Fixture f;
    MakeDigestSite(f, c.tick);
    c.change(f);
    ChosenStampFiles failing(c.fault, c.failing);
    DigestSite site;
    const Outcome got = site.Run(command, f.site, failing);
    EXPECT_TRUE(failing.fired());
    EXPECT_EQ(got.read_count, c.read);
    EXPECT_FALSE(fs::exists(f.Digest()));
    EXPECT_EQ(test_support::OwnFilesInSite(f.site), 0);
    // The next run reads every page and writes the digest again.
    EXPECT_EQ(site.Run(command, f.site, f.files).read_count, kFilms);
    EXPECT_TRUE(fs::exists(f.Digest()));
  }
}

INSTANTIATE_TEST_SUITE_P(Faults, DigestFaultTest, ::testing::ValuesIn(kFaultCases),
                         [](const auto& info) { return std::string(info.param.name); });

// After an export, a run finds every page the same by its bytes, writes nothing and keeps the
// pages' new stamps: neither its next run nor the other command opens a page.
TEST(DigestRunsTest, ExportIsReadOnceAndItsStampsAreKept) {
  for (const Command command : {Command::kIndexes, Command::kSearch}) {
    Fixture f;
    MakeDigestSite(f);
    Export(f, -1);
    DigestSite site;
    const Outcome exported = site.Run(command, f.site, f.files);
    EXPECT_EQ(exported.read_count, kFilms);
    EXPECT_EQ(exported.pages.new_files + exported.pages.replaced, 0);
    EXPECT_EQ(exported.up_to_date, command == Command::kSearch);
    EXPECT_EQ(site.Run(command, f.site, f.files).read_count, 0);
    const Command other = command == Command::kIndexes ? Command::kSearch : Command::kIndexes;
    EXPECT_EQ(site.Run(other, f.site, f.files).read_count, 0);
  }
}

// An unchanged re-run neither opens a film page nor compares a written page by its bytes, and
// leaves the digest as it was.
TEST(DigestRunsTest, UnchangedRunComparesNoWrittenPage) {
  for (const Command command : {Command::kIndexes, Command::kSearch}) {
    Fixture f;
    MakeDigestSite(f);
    DigestSite site;
    // A page written within the tick of the digest's taking is compared once more, and the
    // digest taken anew: from then on nothing is.
    site.Run(command, f.site, f.files);
    const std::string digest = f.site.Read(Utf8(kSiteDigestName));
    FaultyFileSystem counting;
    EXPECT_EQ(site.Run(command, f.site, counting).read_count, 0);
    EXPECT_EQ(counting.calls(FaultyFileSystem::Fault::kCompare), 0);
    EXPECT_EQ(f.site.Read(Utf8(kSiteDigestName)), digest);
  }
}

// A run whose film pages, written pages and other inputs are all as the last run of its command
// left them writes nothing and reads nothing; any of them changed, it writes what a clean full
// run writes. The other command's run in between (which takes the film pages anew) counts as a
// change.
TEST(DigestRunsTest, UnchangedOutcomeHoldsOnlyForTheInputsThatMadeIt) {
  HomePageSettings other_settings;
  other_settings.contact_address_text = u"другой адрес";
  struct Case {
    const char* name;
    std::function<void(Fixture&, DigestSite&)> change;
    CalendarDate date{5, 3, 2006};
    HomePageSettings settings{};
  };
  const Case cases[] = {
      {"nothing", [](Fixture&, DigestSite&) {}},
      {"another date", [](Fixture&, DigestSite&) {}, CalendarDate{6, 3, 2006}},
      {"other settings", [](Fixture&, DigestSite&) {}, CalendarDate{5, 3, 2006}, other_settings},
      {"a written page gone",
       [](Fixture& f, DigestSite&) { fs::remove(f.site.path() / "indexes/ask.html"); }},
      {"a written page edited",
       [](Fixture& f, DigestSite&) { f.site.Write("index.html", "edited by hand"); }},
      {"a page edited, then the search file made",
       [](Fixture& f, DigestSite& site) {
         f.site.Write("files/" + DigestFilmName(2), FilmBytes(2, u'б'));
         site.Run(Command::kSearch, f.site, f.files);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    MakeDigestSite(f);
    DigestSite site;
    site.Run(Command::kIndexes, f.site, f.files);
    site.Run(Command::kIndexes, f.site, f.files);
    const std::string digest = f.site.Read(Utf8(kSiteDigestName));
    c.change(f, site);
    TempFolder copy;
    CopySite(f.site, copy, false);
    FaultyFileSystem counting;
    const Outcome got =
        site.Run(Command::kIndexes, f.site, counting, DigestUse::kUse, c.date, c.settings);
    FaultyFileSystem clean_files;
    DigestSite clean;
    const Outcome want =
        clean.Run(Command::kIndexes, copy, clean_files, DigestUse::kIgnore, c.date, c.settings);
    ExpectSameNavigation(got, want);
    if (std::string_view(c.name) == "nothing") {
      EXPECT_EQ(counting.calls(FaultyFileSystem::Fault::kCompare), 0);
      EXPECT_EQ(f.site.Read(Utf8(kSiteDigestName)), digest);
    }
  }
}

// A page only touched is read and hashed once; its fields come from the digest, and the other
// command's section of it stays, so that command then opens nothing.
TEST(DigestRunsTest, TouchedPageKeepsTheOtherCommandsSection) {
  Fixture f;
  MakeDigestSite(f);
  test_support::SetModifiedTime(f.Page(3), f.TimeOf(3) + kSecond);
  DigestSite site;
  EXPECT_EQ(site.Run(Command::kIndexes, f.site, f.files).read_count, 1);
  EXPECT_EQ(site.Run(Command::kSearch, f.site, f.files).read_count, 0);
  // An edited page keeps no other command's section.
  f.site.Write("files/" + DigestFilmName(3), FilmBytes(3, u'б'));
  EXPECT_EQ(site.Run(Command::kIndexes, f.site, f.files).read_count, 1);
  EXPECT_EQ(site.Run(Command::kSearch, f.site, f.files).read_count, 1);
}

// Another collation (a new locale) makes another shape: the digest of the old one is no digest.
TEST(DigestRunsTest, AnotherCollationReadsEveryPage) {
  Fixture f;
  MakeDigestSite(f);
  DigestSite other_locale("en_US");
  EXPECT_EQ(other_locale.Run(Command::kIndexes, f.site, f.files).read_count, kFilms);
  EXPECT_EQ(other_locale.Run(Command::kIndexes, f.site, f.files).read_count, 0);
}

// A run that lasts `run` on the file system's clock, and a film page changed while it runs: a
// temporary file stamped before the run places its first file shows `start`, and one stamped
// after shows `start + run`; the placing of that first file (after every page was read) rewrites
// `page` with other bytes of its size and puts its time back.
class LongRunFiles : public ChosenStampFiles {
 public:
  LongRunFiles(int64_t start, int64_t run, fs::path page, std::string bytes)
      : start_(start), run_(run), page_(std::move(page)), bytes_(std::move(bytes)) {}

  FileStamp StampOf(const std::u16string& path) override {
    FileStamp stamp = FaultyFileSystem::StampOf(path);
    const size_t slash = path.find_last_of(u"/\\");
    if (IsTempFileName(std::u16string_view(path).substr(slash + 1))) {
      stamp.modified_ns = changed_ ? start_ + run_ : start_;
    }
    return stamp;
  }
  Placed PutInPlace(const std::u16string& from, const std::u16string& to,
                    const std::u16string& backup, std::u16string* old_file) override {
    if (!changed_.exchange(true)) {
      const int64_t time = test_support::ModifiedTime(page_);
      std::ofstream(page_, std::ios::binary | std::ios::trunc) << bytes_;
      test_support::SetModifiedTime(page_, time);
    }
    return FaultyFileSystem::PutInPlace(from, to, backup, old_file);
  }

 private:
  int64_t start_;
  int64_t run_;
  fs::path page_;
  std::string bytes_;
  std::atomic<bool> changed_{false};
};

// A page read by a run and changed again later within the same tick as its stamp, by a run
// that lasted longer than a tick, shows the same stamp to the next run; the digest was taken
// before the page was read, so the page is racy by it and read again.
TEST(DigestRunsTest, PageChangedAfterItsReadingInTheTickOfItsStampIsReadAgain) {
  struct Case {
    std::chrono::nanoseconds tick;
    std::chrono::nanoseconds run;
  };
  const Case cases[] = {{std::chrono::seconds(2), std::chrono::seconds(3)},
                        {std::chrono::milliseconds(10), std::chrono::milliseconds(30)}};
  constexpr int kChanged = 3;
  for (const Case& c : cases) {
    for (const Command command : {Command::kIndexes, Command::kSearch}) {
      SCOPED_TRACE(std::to_string(c.tick.count()) + " ns, command " +
                   std::to_string(static_cast<int>(command)));
      Fixture f;
      MakeDigestSite(f, c.tick);
      // Taken anew on the real clock: no page is racy any more.
      f.files.taken_ns.reset();
      DigestSite site;
      site.Run(command, f.site, f.files);
      // Edited, newer than every other page: the run reads it, within the tick of its taking.
      const int64_t stamp_ns = f.TimeOf(kFilms);
      f.site.Write("files/" + DigestFilmName(kChanged), FilmBytes(kChanged, u'б'));
      test_support::SetModifiedTime(f.Page(kChanged), stamp_ns);
      LongRunFiles long_run(stamp_ns + c.tick.count() / 2, c.run.count(), f.Page(kChanged),
                            FilmBytes(kChanged, u'в'));
      long_run.traits = VolumeTraits{c.tick, false};
      EXPECT_EQ(site.Run(command, f.site, long_run).read_count, 1);
      ASSERT_EQ(test_support::ModifiedTime(f.Page(kChanged)), stamp_ns);

      TempFolder copy;
      CopySite(f.site, copy, false);
      const Outcome got = site.Run(command, f.site, f.files);
      FaultyFileSystem clean_files;
      DigestSite clean;
      const Outcome want = clean.Run(command, copy, clean_files, DigestUse::kIgnore);
      EXPECT_EQ(got.read_count, 1);
      EXPECT_EQ(got.outputs, want.outputs);
    }
  }
}

// A vanished film folder is an error; no output is touched and the digest stays as it was.
TEST(DigestRunsTest, VanishedFilmFolderFailsAndKeepsTheDigest) {
  for (const Command command : {Command::kIndexes, Command::kSearch}) {
    Fixture f;
    MakeDigestSite(f);
    fs::remove_all(f.site.path() / "files");
    const std::string before = f.site.Snapshot();
    const std::string digest = f.site.Read(Utf8(kSiteDigestName));
    DigestSite site;
    EXPECT_THROW(site.Run(command, f.site, f.files), Error);
    EXPECT_EQ(f.site.Snapshot(), before);
    EXPECT_EQ(f.site.Read(Utf8(kSiteDigestName)), digest);
  }
}

}  // namespace
}  // namespace orvandex
