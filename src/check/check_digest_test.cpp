// Checks with the site's digest against the oracle: whatever happened to the site since the
// digest was written, the check reports exactly what a clean check (no digest) reports on a copy
// of the site, and opens only the film pages it must; it writes the digest only when no run
// holds the site.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "catalog/catalog.h"
#include "catalog/shape_hash.h"
#include "catalog/site_run_lock.h"
#include "check/site_check.h"
#include "platform/codec.h"
#include "platform/collator.h"
#include "platform/env.h"
#include "platform/site_lock.h"
#include "site/make_indexes.h"
#include "store/content_hash.h"
#include "store/site_digest.h"
#include "test_support/chosen_stamp_files.h"
#include "test_support/file_times.h"
#include "test_support/film_page.h"
#include "test_support/fixed_clock.h"
#include "test_support/held_file_system.h"
#include "test_support/run_files.h"
#include "test_support/temp_folder.h"

namespace orvandex {
namespace {

namespace fs = std::filesystem;
using test_support::ChosenStampFiles;
using test_support::FaultyFileSystem;
using test_support::TempFolder;

constexpr int kFilms = 20;
constexpr int64_t kSecond = 1000000000;
// The page whose rewrite falls within one time-stamp tick of the digest's taking: the newest.
constexpr int kRacyFilm = kFilms - 1;

// Two directors that a reader takes for one (a doubled blank), and genres with and without the
// comma after them.
const std::u16string kDirectors[] = {u"Андрей Тарковский", u"Лариса Шепитько", u"Boorman",
                                     u"Лариса  Шепитько", u"Георгий Данелия"};
const std::u16string kGenres[] = {u"Фантастика", u"Комедия", u"Драма", u"Мелодрама"};

std::string FilmName(int k) { return "p" + std::to_string(10 + k) + ".html"; }

// Film k's page, with findings of its own and across pages: every sixth film is "ГАМЛЕТ", every
// seventh from the fourth has an unknown quality, every ninth from the fifth no director, and
// every fifth genre line has no comma. Pages of one film with another `variant` letter have the
// same size; the letter ends the title, so that a rewrite changes what the check reports.
std::string FilmBytes(int k, char16_t variant = u'а') {
  const std::u16string number = Utf16(std::to_string(10 + k));
  const std::u16string title = (k % 6 == 0 ? u"ГАМЛЕТ " : u"Фильм " + number) + variant;
  const std::u16string quality = k % 7 == 3 ? u"X" : k % 3 == 0 ? u"0" : k % 3 == 1 ? u"1" : u"D";
  const std::u16string genre = k % 5 == 2 ? test_support::GenreLine(kGenres[k % 4], u"")
                                          : test_support::GenreLine(kGenres[k % 4]);
  if (k % 9 == 4) {
    return test_support::PageBytes({test_support::TitleLine(title),
                                    test_support::SecondTitleLine(u"Film " + number),
                                    test_support::QualityLine(quality), genre});
  }
  return test_support::PageBytes(
      {test_support::TitleLine(title), test_support::SecondTitleLine(u"Film " + number),
       test_support::QualityLine(quality), test_support::DirectorLine(kDirectors[k % 5]), genre});
}

// One finding as the report line shows it.
std::vector<std::string> Lines(const CheckReport& report) {
  std::vector<std::string> lines;
  for (const Finding& f : report.findings) {
    lines.push_back(Utf8(f.file) + ": " + std::string(FindingKindName(f.kind)) + ": " +
                    Utf8(f.detail));
  }
  return lines;
}

class Checker {
 public:
  CheckReport Check(const TempFolder& site, FileSystem& files, DigestUse use = DigestUse::kUse) {
    test_support::FixedClock clock({CalendarDate{5, 3, 2006}});
    const Env env{files, *collator_, clock};
    FilmTable films;
    return CheckSite(site.root(), films, env, use);
  }
  int MakeIndexesReads(const TempFolder& site, FileSystem& files) {
    test_support::FixedClock clock({CalendarDate{5, 3, 2006}});
    const Env env{files, *collator_, clock};
    Catalog catalog;
    return MakeIndexes(site.root(), catalog, env, HomePageSettings(), nullptr, DigestUse::kUse)
        .read_count;
  }

 private:
  std::unique_ptr<Collator> collator_ = Collator::ForLocale("ru_RU");
};

// Copies every file of `from` into `to`, the digest left out unless `with_digest`.
void CopySite(const TempFolder& from, const TempFolder& to, bool with_digest) {
  for (const auto& entry : fs::recursive_directory_iterator(from.path())) {
    const fs::path relative = fs::relative(entry.path(), from.path());
    if (entry.is_directory()) {
      fs::create_directories(to.path() / relative);
    } else if (with_digest || relative != fs::path(Utf8(kSiteDigestName))) {
      fs::copy_file(entry.path(), to.path() / relative, fs::copy_options::overwrite_existing);
    }
  }
}

struct Fixture {
  TempFolder site;
  ChosenStampFiles files;
  std::unique_ptr<TempFolder> moved;  // the site copied elsewhere with its digest, when set
  int64_t base_ns = 0;                // the time of film 0; film k's is base_ns + 2k s
  const TempFolder& run_site() const { return moved ? *moved : site; }
  fs::path Page(int k) const { return site.path() / "files" / FilmName(k); }
  int64_t TimeOf(int k) const { return base_ns + 2 * k * kSecond; }
  fs::path Digest() const { return site.path() / fs::path(Utf8(kSiteDigestName)); }
  std::string DigestBytes() const { return site.Read(Utf8(kSiteDigestName)); }
};

// Replaces the digest's bytes by `bytes` (the checksum made anew when `checksum`).
void WriteDigest(const Fixture& f, std::string bytes, bool checksum) {
  if (checksum && bytes.size() >= 8) {
    const uint64_t sum = ContentHash(std::string_view(bytes).substr(0, bytes.size() - 8));
    for (int b = 0; b < 8; ++b) bytes[bytes.size() - 8 + b] = static_cast<char>(sum >> (8 * b));
  }
  fs::remove(f.Digest());
  f.site.Write(Utf8(kSiteDigestName), bytes);
}

struct CheckCase {
  const char* name;
  std::function<void(Fixture&)> change;
  int read;  // film pages the check opens
  // A volume of this time-stamp resolution whose ids and change times do not count; zero: the
  // volume's own traits. The digest of such a volume is taken within a tick of the newest page.
  std::chrono::nanoseconds tick{0};
  bool needs_stable_ids = false;  // the case can be told only by a file's id or change time
  DigestUse use = DigestUse::kUse;
};

void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

void EditFilms(Fixture& f, int count) {
  for (int k = 0; k < count; ++k) f.site.Write("files/" + FilmName(k), FilmBytes(k, u'б'));
}

// A same-size rewrite of the newest page within the tick of the digest's taking, its time put
// back to what it was.
void RewriteWithinTheTick(Fixture& f) {
  f.site.Write("files/" + FilmName(kRacyFilm), FilmBytes(kRacyFilm, u'б'));
  test_support::SetModifiedTime(f.Page(kRacyFilm), f.TimeOf(kRacyFilm));
}

// An export: every page written again with its own bytes, but for page `changed` (none when -1),
// which gets others of the same size; each dated a second after its last time.
void Export(Fixture& f, int changed) {
  for (int k = 0; k < kFilms; ++k) {
    f.site.Write("files/" + FilmName(k), FilmBytes(k, k == changed ? u'б' : u'а'));
    test_support::SetModifiedTime(f.Page(k), f.TimeOf(k) + kSecond);
  }
}

const CheckCase kCases[] = {
    {"Unchanged", [](Fixture&) {}, 0},
    {"TwelvePagesEdited", [](Fixture& f) { EditFilms(f, 12); }, 12},
    {"SameSizeRewriteWithinA1nsTick", RewriteWithinTheTick, 1, std::chrono::nanoseconds(1)},
    {"SameSizeRewriteWithinA10msTick", RewriteWithinTheTick, 1, std::chrono::milliseconds(10)},
    {"SameSizeRewriteWithinA2sTick", RewriteWithinTheTick, 1, std::chrono::seconds(2)},
    {"ChangedBodyUnderARestoredTime",
     [](Fixture& f) {
       f.site.Write("files/" + FilmName(6), FilmBytes(6, u'б'));
       test_support::SetModifiedTime(f.Page(6), f.TimeOf(6));
     },
     1,
     {},
     true},
    {"PageRenamedOverAnotherOfTheSameSizeAndTime",
     [](Fixture& f) {
       f.site.Write("files/new.tmp", FilmBytes(12, u'б'));
       test_support::SetModifiedTime(f.site.path() / "files/new.tmp", f.TimeOf(12));
       fs::rename(f.site.path() / "files/new.tmp", f.Page(12));
     },
     1,
     {},
     true},
    {"Export", [](Fixture& f) { Export(f, -1); }, kFilms},
    {"ExportWithOnePageChanged", [](Fixture& f) { Export(f, 7); }, kFilms},
    {"TouchOnly",
     [](Fixture& f) { test_support::SetModifiedTime(f.Page(4), f.TimeOf(4) + kSecond); }, 1},
    {"CorruptDigest",
     [](Fixture& f) {
       std::string bytes = f.DigestBytes();
       bytes[bytes.size() / 2] ^= 0x20;
       WriteDigest(f, bytes, false);
     },
     kFilms},
    {"TruncatedDigest",
     [](Fixture& f) {
       const std::string bytes = f.DigestBytes();
       WriteDigest(f, bytes.substr(0, bytes.size() / 2), false);
     },
     kFilms},
    {"EmptyDigest", [](Fixture& f) { WriteDigest(f, "", false); }, kFilms},
    {"DigestOfAnotherVersion",
     [](Fixture& f) {
       std::string bytes = f.DigestBytes();
       const size_t at = bytes.find(ShapeProgramVersion());
       ASSERT_NE(at, std::string::npos);
       bytes[at] = bytes[at] == '9' ? '8' : '9';
       WriteDigest(f, bytes, true);
     },
     kFilms},
    {"MovedRoot",
     [](Fixture& f) {
       f.moved = std::make_unique<TempFolder>();
       CopySite(f.site, *f.moved, true);
     },
     kFilms},
    {"PageDeleted", [](Fixture& f) { fs::remove(f.Page(6)); }, 0},
    {"PageAdded", [](Fixture& f) { f.site.Write("files/new.html", FilmBytes(0)); }, 1},
    {"LeftOutEntriesAdded",
     [](Fixture& f) {
       f.site.Write("files/_draft.html", FilmBytes(1));
       f.site.MakeFolder("files/old");
     },
     0},
    {"LeftoverTemporaryAdded", [](Fixture& f) { f.site.Write(".orvandex-1-2-3.tmp", "a page"); },
     0},
    {"Full", [](Fixture&) {}, kFilms, {}, false, DigestUse::kIgnore},
};

// The site that make-indexes and then a check last ran on, with its digest; film k dated
// base + 2k s, an hour ago, on a step of every resolution tried.
void MakeCheckedSite(Fixture& f, const CheckCase& c) {
  f.site.MakeFolder("files");
  f.site.MakeFolder("indexes");
  const int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
  f.base_ns = (now - 3600 * kSecond) / (2 * kSecond) * (2 * kSecond);
  for (int k = 0; k < kFilms; ++k) {
    f.site.Write("files/" + FilmName(k), FilmBytes(k));
    test_support::SetModifiedTime(f.Page(k), f.TimeOf(k));
  }
  if (c.tick.count() > 0) {
    f.files.traits = VolumeTraits{c.tick, false};
    f.files.taken_ns = f.TimeOf(kRacyFilm) + c.tick.count() / 2;
  }
  Checker setup;
  setup.MakeIndexesReads(f.site, f.files);
  EXPECT_EQ(setup.Check(f.site, f.files).read_count, kFilms);
  ASSERT_TRUE(fs::exists(f.Digest()));
}

// Everything the report says but how many pages were opened.
void ExpectSameReport(const CheckReport& got, const CheckReport& want) {
  EXPECT_EQ(Lines(got), Lines(want));
  EXPECT_EQ(got.page_count, want.page_count);
  EXPECT_EQ(got.pages_with_findings, want.pages_with_findings);
  EXPECT_EQ(got.read_without_lock, want.read_without_lock);
  EXPECT_EQ(got.lock_error, want.lock_error);
  EXPECT_EQ(got.placing_pending, want.placing_pending);
  EXPECT_EQ(got.placing_refused, want.placing_refused);
}

class CheckDigestTest : public ::testing::TestWithParam<CheckCase> {};

TEST_P(CheckDigestTest, ReportsWhatACleanCheckReports) {
  const CheckCase& c = GetParam();
  Fixture f;
  if (c.needs_stable_ids && !FileSystem::Default().TraitsOfVolume(f.site.root()).stable_ids) {
    GTEST_SKIP() << "the volume keeps no stable file ids or change times";
  }
  MakeCheckedSite(f, c);
  c.change(f);
  TempFolder copy;
  CopySite(f.run_site(), copy, false);
  Checker checker;
  const CheckReport got = checker.Check(f.run_site(), f.files, c.use);
  FaultyFileSystem clean_files;
  const CheckReport want = Checker().Check(copy, clean_files, DigestUse::kIgnore);
  ASSERT_FALSE(want.findings.empty());
  ExpectSameReport(got, want);
  EXPECT_EQ(got.read_count, c.read);
  EXPECT_EQ(want.read_count, want.page_count);
  // The digest the check left, when it wrote one, serves the next check as well.
  ExpectSameReport(checker.Check(f.run_site(), f.files), want);
}

INSTANTIATE_TEST_SUITE_P(Cases, CheckDigestTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The check keeps the sections of the commands and their written pages: after a check of edited
// pages, make-indexes opens only those pages, and after an unchanged check, none.
TEST(CheckDigestRunsTest, KeepsWhatTheCommandsKeep) {
  Fixture f;
  MakeCheckedSite(f, kCases[0]);
  Checker checker;
  EXPECT_EQ(checker.MakeIndexesReads(f.site, f.files), 0);
  EditFilms(f, 3);
  EXPECT_EQ(checker.Check(f.site, f.files).read_count, 3);
  EXPECT_EQ(checker.MakeIndexesReads(f.site, f.files), 3);
  EXPECT_EQ(checker.Check(f.site, f.files).read_count, 0);
}

// After an export, the check finds every page the same by its bytes and keeps the pages' new
// stamps: neither the next check nor make-indexes opens a page.
TEST(CheckDigestRunsTest, ExportIsReadOnceAndItsStampsAreKept) {
  Fixture f;
  MakeCheckedSite(f, kCases[0]);
  Export(f, -1);
  Checker checker;
  EXPECT_EQ(checker.Check(f.site, f.files).read_count, kFilms);
  EXPECT_EQ(checker.Check(f.site, f.files).read_count, 0);
  EXPECT_EQ(checker.MakeIndexesReads(f.site, f.files), 0);
}

// While a run holds the site's lock, the check uses the digest as it is and writes nothing, nor
// does it make the next check read less: the pages it read stay to be read.
TEST(CheckDigestRunsTest, WhileARunHoldsTheLockTheDigestIsOnlyRead) {
  Fixture f;
  MakeCheckedSite(f, kCases[0]);
  EditFilms(f, 2);
  const std::string digest = f.DigestBytes();
  Checker checker;
  {
    const SiteLock::Attempt run =
        FileSystem::Default().TryLock(SiteLockPath(f.site.root()), SiteLock::Mode::kCreate);
    ASSERT_TRUE(run.lock);
    const CheckReport report = checker.Check(f.site, f.files);
    EXPECT_TRUE(report.read_without_lock);
    EXPECT_EQ(report.read_count, 2);
    EXPECT_EQ(f.DigestBytes(), digest);
  }
  EXPECT_EQ(checker.Check(f.site, f.files).read_count, 2);
  EXPECT_NE(f.DigestBytes(), digest);
  EXPECT_FALSE(f.site.Exists(".orvandex.lock"));
}

// A run that writes the digest while the check reads the pages keeps its digest: the check's own
// would be older.
TEST(CheckDigestRunsTest, ADigestWrittenDuringTheCheckStays) {
  Fixture f;
  MakeCheckedSite(f, kCases[0]);
  EditFilms(f, 2);
  test_support::HeldFileSystem held;
  held.HoldAt(FaultyFileSystem::Fault::kRead, Utf16(FilmName(1)));
  CheckReport report;
  Checker checker;
  std::jthread check([&] { report = checker.Check(f.site, held); });
  ASSERT_TRUE(held.WaitUntilHeld(test_support::HeldFileSystem::kLongestHold));
  Checker run;
  EXPECT_EQ(run.MakeIndexesReads(f.site, f.files), 2);
  const std::string digest = f.DigestBytes();
  held.Release();
  check.join();
  EXPECT_FALSE(report.read_without_lock);
  EXPECT_EQ(f.DigestBytes(), digest);
}

// A fault at any step of the digest's write: the check reports as ever, and no digest is left,
// neither its own nor the stale one.
TEST(CheckDigestRunsTest, AFailedDigestWriteLeavesNoDigest) {
  for (const FaultyFileSystem::Fault fault :
       {FaultyFileSystem::Fault::kCreate, FaultyFileSystem::Fault::kWrite,
        FaultyFileSystem::Fault::kSync, FaultyFileSystem::Fault::kPlace}) {
    Fixture f;
    MakeCheckedSite(f, kCases[0]);
    EditFilms(f, 1);
    TempFolder copy;
    CopySite(f.site, copy, false);
    ChosenStampFiles failing(fault, std::u16string(kSiteDigestName));
    const CheckReport got = Checker().Check(f.site, failing);
    EXPECT_TRUE(failing.fired());
    FaultyFileSystem clean_files;
    ExpectSameReport(got, Checker().Check(copy, clean_files, DigestUse::kIgnore));
    EXPECT_FALSE(fs::exists(f.Digest()));
    EXPECT_EQ(test_support::OwnFilesInSite(f.site), 0);
  }
}

}  // namespace
}  // namespace orvandex
