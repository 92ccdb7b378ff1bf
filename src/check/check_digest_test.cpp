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
#include "test_support/digest_site_changes.h"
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

using test_support::CopySite;
using test_support::DigestFilmName;
using test_support::EditFilms;
using test_support::Export;
using test_support::SiteChange;
constexpr int kFilms = test_support::kDigestFilms;

// Two directors that a reader takes for one (a doubled blank), and genres with and without the
// comma after them.
const std::u16string kDirectors[] = {u"Андрей Тарковский", u"Лариса Шепитько", u"Boorman",
                                     u"Лариса  Шепитько", u"Георгий Данелия"};
const std::u16string kGenres[] = {u"Фантастика", u"Комедия", u"Драма", u"Мелодрама"};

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

struct Fixture : test_support::DigestFixture {
  Fixture() : DigestFixture(&FilmBytes) {}
};

// A change made to the site, and whether the check uses the digest.
struct CheckCase : SiteChange {
  DigestUse use = DigestUse::kUse;
};

void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

std::vector<CheckCase> Cases() {
  using test_support::DigestFixture;
  std::vector<CheckCase> cases;
  for (SiteChange& change : test_support::CommonSiteChanges()) cases.push_back({std::move(change)});
  cases.push_back({{"PageDeleted", [](DigestFixture& f) { fs::remove(f.Page(6)); }, 0}});
  cases.push_back(
      {{"PageAdded", [](DigestFixture& f) { f.site.Write("files/new.html", FilmBytes(0)); }, 1}});
  cases.push_back({{"LeftOutEntriesAdded",
                    [](DigestFixture& f) {
                      f.site.Write("files/_draft.html", FilmBytes(1));
                      f.site.MakeFolder("files/old");
                    },
                    0}});
  cases.push_back({{"LeftoverTemporaryAdded",
                    [](DigestFixture& f) { f.site.Write(".orvandex-1-2-3.tmp", "a page"); }, 0}});
  cases.push_back({{"Full", [](DigestFixture&) {}, kFilms}, DigestUse::kIgnore});
  return cases;
}
const std::vector<CheckCase> kCases = Cases();

// The site that make-indexes and then a check last ran on, with its digest
// (WriteDigestSiteFilms).
void MakeCheckedSite(Fixture& f, std::chrono::nanoseconds tick = {}) {
  test_support::WriteDigestSiteFilms(f, tick);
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
  MakeCheckedSite(f, c.tick);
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
  MakeCheckedSite(f);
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
  MakeCheckedSite(f);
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
  MakeCheckedSite(f);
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
  MakeCheckedSite(f);
  EditFilms(f, 2);
  test_support::HeldFileSystem held;
  held.HoldAt(FaultyFileSystem::Fault::kRead, Utf16(DigestFilmName(1)));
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
    MakeCheckedSite(f);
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
