#include "check/site_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "catalog/page_line.h"
#include "catalog/site_run_lock.h"
#include "platform/codec.h"
#include "platform/error.h"
#include "platform/site_lock.h"
#include "store/placing_record.h"
#include "store/site_digest.h"
#include "test_support/faulty_file_system.h"
#include "test_support/film_page.h"
#include "test_support/held_file_system.h"
#include "test_support/temp_folder.h"

namespace orvandex {
namespace {

using test_support::DirectorLine;
using test_support::FaultyFileSystem;
using test_support::GenreLine;
using test_support::HeldFileSystem;
using test_support::PageBytes;
using test_support::QualityLine;
using test_support::SecondTitleLine;
using test_support::TempFolder;
using test_support::TitleLine;

namespace fs = std::filesystem;

// One finding as the report line shows it: "FILE: KIND: detail".
std::vector<std::string> Lines(const CheckReport& report) {
  std::vector<std::string> lines;
  for (const Finding& f : report.findings) {
    lines.push_back(Utf8(f.file) + ": " + std::string(FindingKindName(f.kind)) + ": " +
                    Utf8(f.detail));
  }
  return lines;
}

class SiteCheckTest : public ::testing::Test {
 protected:
  SiteCheckTest() { site_.MakeFolder("files"); }

  void AddPage(const std::string& name, std::initializer_list<std::u16string_view> lines) {
    site_.Write("files/" + name, PageBytes(lines));
  }
  CheckReport Check() { return CheckOf(site_); }
  // The check of another site than the fixture's, or through another file system.
  CheckReport CheckOf(const TempFolder& site, FileSystem& files = FileSystem::Default()) {
    const Env env{files, *collator_, Clock::Default()};
    return CheckSite(site.root(), films_, env);
  }

  TempFolder site_;
  FilmTable films_;
  std::unique_ptr<Collator> collator_ = Collator::ForLocale("ru_RU");
};

// A page with every line in its place.
const std::u16string kClean[] = {TitleLine(u"СОЛЯРИС"), SecondTitleLine(u"Solaris"),
                                 QualityLine(u"D"), DirectorLine(u"Андрей Тарковский"),
                                 GenreLine(u"Фантастика")};

TEST_F(SiteCheckTest, CleanPageGivesNoFinding) {
  AddPage("clean.html", {kClean[0], kClean[1], kClean[2], kClean[3], kClean[4]});
  const CheckReport report = Check();
  EXPECT_TRUE(report.findings.empty()) << Lines(report)[0];
  EXPECT_EQ(report.page_count, 1);
  EXPECT_EQ(report.pages_with_findings, 0);
  EXPECT_FALSE(report.read_without_lock);
}

// Each kind of finding that a page gives by itself, from a small page that shows it.
TEST_F(SiteCheckTest, EachPageFindingFromAPageThatShowsIt) {
  const std::u16string title = TitleLine(u"ФИЛЬМ");
  const std::u16string director = DirectorLine(u"Режиссер");
  const std::u16string genre = GenreLine(u"Драма");
  struct Case {
    const char* name;
    std::vector<std::u16string> lines;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"no_title.html",
       {QualityLine(u"0"), director, genre},
       {"no_title.html: no-title: no title line: the film is on no letter page, and its line on "
        "the sought films page has an empty link text"}},
      {"quality_first.html",
       {QualityLine(u"1"), title, director, genre},
       {"quality_first.html: quality-before-title: the quality line comes before the title "
        "line: its line on the untranslated films page has an empty link text"}},
      // One finding for the page, from the first of its quality lines before the title.
      {"two_qualities_first.html",
       {QualityLine(u"0"), QualityLine(u"1"), title, director, genre},
       {"two_qualities_first.html: quality-before-title: the quality line comes before the title "
        "line: its line on the sought films page has an empty link text",
        "two_qualities_first.html: repeated-field: 2 quality lines: the film is listed 2 times "
        "on the sought and untranslated films pages"}},
      {"no_quality.html",
       {title, director, genre},
       {"no_quality.html: no-quality: no quality line: the film counts as one of the collection "
        "and is on neither the sought nor the untranslated films page"}},
      {"odd_quality.html",
       {title, QualityLine(u"Z"), director, genre},
       {"odd_quality.html: unknown-quality: the quality code \"Z\" is none of 0, 1, D, C, X, S, "
        "B: the film counts as one of the collection"}},
      {"cyrillic_c.html", {title, QualityLine(u"С"), director, genre}, {}},
      {"no_director.html",
       {title, QualityLine(u"D"), genre},
       {"no_director.html: no-director: no director line: the film is on no director page"}},
      {"empty_director.html",
       {title, QualityLine(u"D"), u"<p><strong>Режиссер:</strong> </p>", genre},
       {"empty_director.html: empty-director: the director line gives \"-\": the film is listed "
        "under the director \"-\""}},
      {"no_genre.html",
       {title, QualityLine(u"D"), director},
       {"no_genre.html: no-genre: no genre line: the film is on no genre page"}},
      {"genre_without_comma.html",
       {title, QualityLine(u"D"), director, u"<p><font size=\"1\">Драма США 1999</font></p>"},
       {"genre_without_comma.html: genre-without-comma: the genre line has no comma from "
        "position 19 on: the genre is taken as \"Драма США 1999\""}},
      {"empty_genre.html",
       {title, QualityLine(u"D"), director, u"<p><font size=\"1\">, США, 1999</font></p>"},
       {"empty_genre.html: empty-genre: the genre line gives \"-\": the film is listed under the "
        "genre \"-\""}},
      {"two_titles.html",
       {title, TitleLine(u"ДРУГОЙ"), QualityLine(u"D"), director, genre},
       {"two_titles.html: repeated-field: 2 title lines: the last one gives the title "
        "\"ДРУГОЙ\", which replaces the titles before it"}},
      {"two_listings.html",
       {title, QualityLine(u"0"), QualityLine(u"1"), director, genre},
       {"two_listings.html: repeated-field: 2 quality lines: the film is listed 2 times on the "
        "sought and untranslated films pages"}},
      {"two_codes.html",
       {title, QualityLine(u"0"), QualityLine(u"D"), director, genre},
       {"two_codes.html: repeated-field: 2 quality lines: the code of the last one, \"D\", "
        "counts"}},
      {"two_directors.html",
       {title, QualityLine(u"D"), DirectorLine(u"Первый"), DirectorLine(u"Второй"), genre},
       {"two_directors.html: repeated-field: 2 director lines: \"Первый\" and \"Второй\" all go "
        "into the director list, and the film is listed under \"Второй\" only"}},
      {"short_second_title.html",
       {title, u"<p><font size=\"3\" color=\"#008000\">Ab</font></p>", QualityLine(u"0"), director,
        genre},
       {"short_second_title.html: second-title-dropped: the second-title line holds \"Ab\" but "
        "is 47 characters long, and a second title needs 55: search.txt lists an empty second "
        "title"}},
      // Dropped in a film of the collection too, but search.txt does not list it.
      {"collection_short.html",
       {title, u"<p><font size=\"3\" color=\"#008000\">Ab</font></p>", QualityLine(u"D"), director,
        genre},
       {}},
      {"фильм\u4E2D.html",
       {title, QualityLine(u"D"), director, genre},
       {"фильм\u4E2D.html: name-outside-code-page: the name has characters outside "
        "Windows-1251: the pages write it as \"фильм&#20013;.html\""}},
      {"part#2.html",
       {title, QualityLine(u"D"), director, genre},
       {"part#2.html: name-escaped: the links to the page write its name as \"part%232.html\""}},
      // A title line longer than any line of the page forms: read past, so the film has no
      // title; the line has 34 characters before the title and 11 after it.
      {"long_title.html",
       {TitleLine(std::u16string(PageLine::kLongestLine, u'Я')), QualityLine(u"D"), director,
        genre},
       {"long_title.html: line-too-long: line 1 is 1048621 bytes long, more than the 1048576 a "
        "line of a film page may have: it is read past and gives no field",
        "long_title.html: no-title: no title line: the film is on no letter page"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder one;
    one.MakeFolder("files");
    std::string bytes;
    for (const auto& line : c.lines) bytes += PageBytes({line});
    one.Write(std::string("files/") + c.name, bytes);
    const CheckReport report = CheckOf(one);
    EXPECT_EQ(Lines(report), c.expected);
    EXPECT_EQ(report.pages_with_findings, c.expected.empty() ? 0 : 1);
  }
}

// More director or genre lines in the whole catalogue than a "Make Indexes" run takes: a finding
// of the film folder, which counts as no film page.
TEST_F(SiteCheckTest, CatalogueOverACapacity) {
  struct Case {
    int directors_a, directors_b, genres_b;
    std::vector<std::string> expected;
  };
  const std::string takes =
      " in the film pages, more than the 50000 that make-indexes takes: it stops before it "
      "writes any page";
  const Case cases[] = {
      {25000, 25000, 1, {}},
      {25000, 25001, 1, {"files: over-capacity: 50001 director lines" + takes}},
      {1, 0, 50000, {"files: over-capacity: 50001 genre lines" + takes}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.directors_a + c.directors_b);
    TempFolder one;
    one.MakeFolder("files");
    const auto page = [](const std::u16string& title, int directors, int genres) {
      std::string bytes = PageBytes({TitleLine(title), QualityLine(u"D")});
      for (int k = 0; k < directors; ++k) bytes += PageBytes({DirectorLine(u"Режиссер")});
      for (int k = 0; k < genres; ++k) bytes += PageBytes({GenreLine(u"Драма")});
      return bytes;
    };
    one.Write("files/a.html", page(u"ПЕРВЫЙ", c.directors_a, 1));
    one.Write("files/b.html", page(u"ВТОРОЙ", c.directors_b, c.genres_b));
    const CheckReport report = CheckOf(one);
    std::vector<std::string> over_capacity;
    std::set<std::u16string> files;
    for (const Finding& f : report.findings) {
      if (f.kind == FindingKind::kOverCapacity) {
        over_capacity.push_back(Utf8(f.file) + ": over-capacity: " + Utf8(f.detail));
      } else {
        files.insert(f.file);
      }
    }
    EXPECT_EQ(over_capacity, c.expected);
    EXPECT_EQ(report.pages_with_findings, static_cast<int>(files.size()));
  }
}

// Temporary files that a killed run left in the root folder and in indexes/: one finding of the
// site with their count, which counts as no film page; names of another form are none of them;
// and the check removes nothing.
TEST_F(SiteCheckTest, LeftoverTemporaryFilesOfTheSiteAreCounted) {
  const std::string one_of =
      " of a killed run in the root folder and indexes/: an upload would send it to the host; "
      "the next run of make-indexes or make-search-file removes it";
  const std::string many_of =
      " of a killed run in the root folder and indexes/: an upload would send them to the "
      "host; the next run of make-indexes or make-search-file removes them";
  struct Case {
    std::vector<std::string> files;  // besides the film page
    bool index_folder;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {{}, true, {}},
      {{".orvandex-12-1-4711.tmp"}, false, {".: leftover-temporary: 1 temporary file" + one_of}},
      {{".orvandex-12-1-4711.tmp", "indexes/.orvandex-12-2-4712.tmp",
        "indexes/.orvandex-77-3-123.tmp", "indexes/.orvandex-notes.tmp", "orvandex-1-2-3.tmp"},
       true,
       {".: leftover-temporary: 3 temporary files" + many_of}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.files.size());
    TempFolder one;
    one.MakeFolder("files");
    if (c.index_folder) one.MakeFolder("indexes");
    one.Write("files/film.html",
              PageBytes({kClean[0], kClean[1], kClean[2], kClean[3], kClean[4]}));
    for (const std::string& file : c.files) one.Write(file, "of a run killed long ago");
    const std::string contents = one.Snapshot();
    const CheckReport report = CheckOf(one);
    std::vector<std::string> leftovers;
    for (const std::string& line : Lines(report)) {
      if (line.find(": leftover-temporary: ") != std::string::npos) leftovers.push_back(line);
    }
    EXPECT_EQ(leftovers, c.expected);
    EXPECT_EQ(report.findings.size(), leftovers.size()) << Lines(report)[0];
    EXPECT_EQ(report.pages_with_findings, 0);
    EXPECT_EQ(one.Snapshot(), contents);
  }
}

// A placing record of one page, the home page staged under a temporary name.
const std::string kRecordOfAStagedHomePage =
    "orvandex placing record 2\n1\nindex.html\t.orvandex-12-1-4711.tmp\t"
    ".orvandex-12-1-4712.tmp\t5\t1f\nend\n";

// While a run holds the lock its own temporary files have the form, and so do the staged pages
// of an interrupted placing, which the next run puts in place: neither is counted then.
TEST_F(SiteCheckTest, TemporaryFilesOfARunOrAPendingPlacingAreNoLeftovers) {
  AddPage("a.html", {kClean[0], kClean[1], kClean[2], kClean[3], kClean[4]});
  site_.Write(".orvandex-12-1-4711.tmp", "a page staged by a run");
  {
    const SiteLock::Attempt run =
        FileSystem::Default().TryLock(SiteLockPath(site_.root()), SiteLock::Mode::kCreate);
    ASSERT_TRUE(run.lock);
    const CheckReport report = Check();
    EXPECT_TRUE(report.read_without_lock);
    EXPECT_TRUE(report.findings.empty()) << Lines(report)[0];
  }
  site_.Write(Utf8(kPlacingRecordName), kRecordOfAStagedHomePage);
  const CheckReport report = Check();
  EXPECT_TRUE(report.placing_pending);
  EXPECT_TRUE(report.findings.empty()) << Lines(report)[0];
}

// The check says what the next run does with a placing record, as its recovery reads it: a
// record it completes is pending; a damaged one it refuses, with the reason; and while a run
// holds the lock, a record is that run's own placing under way, of which nothing is said.
TEST_F(SiteCheckTest, APlacingRecordIsPendingOnlyWhenTheNextRunCompletesIt) {
  struct Case {
    const char* name;
    std::string record;
    bool run_holds_lock;
    bool pending;
    std::string refused;  // after the record's path
  };
  const Case cases[] = {
      {"a complete record", kRecordOfAStagedHomePage, false, true, ""},
      {"a damaged record", "a placing begun and not finished", false, false,
       ": the record of an unfinished placing is damaged (no first line); move it away to use "
       "the site"},
      {"a record naming a file that no run places",
       "orvandex placing record 2\n1\n../elsewhere.html\t.orvandex-12-1-4711.tmp\t"
       ".orvandex-12-1-4712.tmp\t5\t1f\nend\n",
       false, false,
       ": the record of an unfinished placing is damaged (a line names a file that no run "
       "places); move it away to use the site"},
      {"a live run's record", kRecordOfAStagedHomePage, true, false, ""},
  };
  AddPage("a.html", {kClean[0], kClean[1], kClean[2], kClean[3], kClean[4]});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    site_.Write(Utf8(kPlacingRecordName), c.record);
    SiteLock::Attempt run;
    if (c.run_holds_lock) {
      run = FileSystem::Default().TryLock(SiteLockPath(site_.root()), SiteLock::Mode::kCreate);
      ASSERT_TRUE(run.lock);
    }
    const CheckReport report = Check();
    EXPECT_EQ(report.read_without_lock, c.run_holds_lock);
    EXPECT_EQ(report.placing_pending, c.pending);
    EXPECT_EQ(report.placing_refused,
              c.refused.empty()
                  ? ""
                  : Utf8(site_.root() + std::u16string(kPlacingRecordName)) + c.refused);
  }
}

TEST_F(SiteCheckTest, EntriesThatAreNoFilmPagesAreLeftOut) {
  AddPage("film.html", {kClean[0], kClean[1], kClean[2], kClean[3], kClean[4]});
  site_.Write("files/_template.html", "t");
  site_.MakeFolder("files/covers");
  const CheckReport report = Check();
  EXPECT_EQ(Lines(report),
            (std::vector<std::string>{
                "covers: left-out: a sub-folder: not read as a film page",
                "_template.html: left-out: a name beginning with \"_\": not read as a film page",
            }));
  EXPECT_EQ(report.page_count, 1);
  EXPECT_EQ(report.pages_with_findings, 0);
}

// The platform's file system, whose listings give chosen entries as of another kind: a hidden
// or system file, or an entry that is neither a file nor a folder, which a test cannot make in
// one way on every system.
class RelabellingFileSystem : public FaultyFileSystem {
 public:
  explicit RelabellingFileSystem(std::map<std::u16string, EntryKind> kinds)
      : kinds_(std::move(kinds)) {}

  std::vector<Entry> ListEntries(const std::u16string& folder) override {
    std::vector<Entry> entries = FaultyFileSystem::ListEntries(folder);
    for (Entry& entry : entries) {
      const auto kind = kinds_.find(entry.name);
      if (kind != kinds_.end()) entry.kind = kind->second;
    }
    return entries;
  }
  std::vector<StampedEntry> ListStampedEntries(const std::u16string& folder) override {
    std::vector<StampedEntry> entries = FaultyFileSystem::ListStampedEntries(folder);
    for (StampedEntry& stamped : entries) {
      const auto kind = kinds_.find(stamped.entry.name);
      if (kind != kinds_.end()) stamped.entry.kind = kind->second;
    }
    return entries;
  }

 private:
  std::map<std::u16string, EntryKind> kinds_;
};

TEST_F(SiteCheckTest, HiddenAndOtherEntriesAreLeftOutEachWithItsReason) {
  AddPage("film.html", {kClean[0], kClean[1], kClean[2], kClean[3], kClean[4]});
  site_.Write("files/pipe", "");
  site_.Write("files/secret.html", "");
  RelabellingFileSystem files(
      {{u"pipe", FileSystem::EntryKind::kOther}, {u"secret.html", FileSystem::EntryKind::kHidden}});
  const CheckReport report = CheckOf(site_, files);
  EXPECT_EQ(Lines(report),
            (std::vector<std::string>{
                "pipe: left-out: not an ordinary file: not read as a film page",
                "secret.html: left-out: a hidden or system file: not read as a film page",
            }));
  EXPECT_EQ(report.page_count, 1);
  EXPECT_EQ(report.pages_with_findings, 0);
}

// Texts that a reader takes for one name: equal once blanks, Ё and dashes are folded. (The minus
// sign has no Windows-1251 byte, so no page can hold it.)
TEST_F(SiteCheckTest, SimilarNamesAreFoldedAsAReaderReadsThem) {
  struct Case {
    const char16_t* a;
    const char16_t* b;
    bool similar;
  };
  const Case cases[] = {
      {u"Андрей Тарковский", u"Андрей  Тарковский", true},      // two blanks
      {u"Андрей Тарковский", u"Андрей\u00A0Тарковский", true},  // a no-break blank
      {u"Андрей Тарковский", u" Андрей Тарковский ", true},     // blanks at the ends
      {u"Пётр Тодоровский", u"Петр Тодоровский", true},         // Ё read as Е
      {u"Жан-Люк Годар", u"Жан\u2013Люк Годар", true},          // en dash
      {u"Жан-Люк Годар", u"Жан\u2014Люк Годар", true},          // em dash
      {u"Андрей Тарковский", u"андрей тарковский", false},      // one entry already
      {u"Андрей Тарковский", u"Арсений Тарковский", false},     // another name
      {u"Жан-Люк Годар", u"Жан Люк Годар", false},              // a dash is no blank
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf8(c.a) + " / " + Utf8(c.b));
    TempFolder one;
    one.MakeFolder("files");
    one.Write("files/a.html", PageBytes({TitleLine(u"ПЕРВЫЙ"), QualityLine(u"D"), DirectorLine(c.a),
                                         GenreLine(c.a)}));
    one.Write("files/b.html", PageBytes({TitleLine(u"ВТОРОЙ"), QualityLine(u"D"), DirectorLine(c.b),
                                         GenreLine(c.b)}));
    const CheckReport report = CheckOf(one);
    std::map<FindingKind, int> kinds;
    for (const Finding& f : report.findings) ++kinds[f.kind];
    // A pair that the collation takes as one text already is one entry of the navigation (as
    // ICU takes the no-break blank): nothing to report.
    const int expected = c.similar && !collator_->Equal(c.a, c.b) ? 2 : 0;
    EXPECT_EQ(kinds[FindingKind::kSimilarDirectors], expected);
    EXPECT_EQ(kinds[FindingKind::kSimilarGenres], expected);
  }
}

TEST_F(SiteCheckTest, FindingsComeByKindAndInTheScansOrder) {
  AddPage("b.html", {TitleLine(u"ГАМЛЕТ"), QualityLine(u"D"), DirectorLine(u"Григорий  Козинцев"),
                     GenreLine(u"Драма")});
  AddPage("a.html", {TitleLine(u"ГАМЛЕТ"), QualityLine(u"D"), DirectorLine(u"Григорий Козинцев"),
                     GenreLine(u"Драма")});
  AddPage("c.html", {TitleLine(u"КОРОЛЬ ЛИР"), QualityLine(u"D"), GenreLine(u"Драма")});
  AddPage("d.html", {TitleLine(u"ОТЕЛЛО"), DirectorLine(u"Сергей Юткевич"), GenreLine(u"Драма")});
  const CheckReport report = Check();
  const std::string similar =
      ": similar-directors: \"Григорий  Козинцев\" (1 film), \"Григорий Козинцев\" (1 film): the "
      "director pages keep apart what reads as one name";
  EXPECT_EQ(Lines(report),
            (std::vector<std::string>{
                "d.html: no-quality: no quality line: the film counts as one of the collection "
                "and is on neither the sought nor the untranslated films page",
                "c.html: no-director: no director line: the film is on no director page",
                "a.html" + similar,
                "b.html" + similar,
                "a.html: same-title: the same title, \"ГАМЛЕТ\", as b.html",
                "b.html: same-title: the same title, \"ГАМЛЕТ\", as a.html",
            }));
  EXPECT_EQ(report.page_count, 4);
  EXPECT_EQ(report.pages_with_findings, 4);
}

// Texts that the collation already takes as one are one entry: its films are counted together,
// and it shows the text that its director page shows: the earliest, unless the director line
// read last of all is one of them.
TEST_F(SiteCheckTest, SimilarNamesCountTheFilmsOfAnEntry) {
  struct Case {
    std::vector<std::u16string> directors;  // of a.html, b.html, c.html
    std::string shown;                      // the text of the entry of two films
  };
  const Case cases[] = {
      {{u"Андрей Тарковский", u"андрей тарковский", u"Андрей  Тарковский"}, "Андрей Тарковский"},
      {{u"Андрей Тарковский", u"Андрей  Тарковский", u"андрей тарковский"}, "андрей тарковский"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    TempFolder one;
    one.MakeFolder("files");
    const char* names[] = {"a.html", "b.html", "c.html"};
    for (int k = 0; k < 3; ++k) {
      one.Write(std::string("files/") + names[k],
                PageBytes({TitleLine(Utf16(names[k])), QualityLine(u"D"),
                           DirectorLine(c.directors[k]), GenreLine(u"Драма")}));
    }
    const std::string similar = ": similar-directors: \"Андрей  Тарковский\" (1 film), \"" +
                                c.shown +
                                "\" (2 films): the director pages keep apart what reads as one "
                                "name";
    EXPECT_EQ(Lines(CheckOf(one)), (std::vector<std::string>{"a.html" + similar, "b.html" + similar,
                                                             "c.html" + similar}));
  }
}

// A page counts once however many findings it has, and a same-title finding counts its page.
TEST_F(SiteCheckTest, PagesWithFindingsCountsEachPageWithAFindingOnce) {
  AddPage("a.html", {TitleLine(u"ГАМЛЕТ"), QualityLine(u"D"), GenreLine(u"Драма")});
  AddPage("b.html", {TitleLine(u"ГАМЛЕТ"), QualityLine(u"D"), DirectorLine(u"Григорий Козинцев"),
                     GenreLine(u"Драма")});
  AddPage("c.html", {kClean[0], kClean[1], kClean[2], kClean[3], kClean[4]});
  const CheckReport report = Check();
  EXPECT_EQ(Lines(report),
            (std::vector<std::string>{
                "a.html: no-director: no director line: the film is on no director page",
                "a.html: same-title: the same title, \"ГАМЛЕТ\", as b.html",
                "b.html: same-title: the same title, \"ГАМЛЕТ\", as a.html",
            }));
  EXPECT_EQ(report.page_count, 3);
  EXPECT_EQ(report.pages_with_findings, 2);
}

// A large group of pages with one title: each finding names the first five others and counts
// the rest.
TEST_F(SiteCheckTest, SameTitleNamesTheFirstOthersOfALargeGroup) {
  for (const char* name : {"a", "b", "c", "d", "e", "f", "g", "h"}) {
    AddPage(std::string(name) + ".html", {TitleLine(u"ГАМЛЕТ"), QualityLine(u"D"),
                                          DirectorLine(u"Режиссер"), GenreLine(u"Драма")});
  }
  const std::vector<std::string> lines = Lines(Check());
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[0],
            "a.html: same-title: the same title, \"ГАМЛЕТ\", as b.html, c.html, d.html, e.html, "
            "f.html and 2 other pages");
  EXPECT_EQ(lines[7],
            "h.html: same-title: the same title, \"ГАМЛЕТ\", as a.html, b.html, c.html, d.html, "
            "e.html and 2 other pages");
}

// The check writes no page and makes no folder; the one file it may write is the site's digest,
// and a check of an unchanged site, once the digest has settled, writes nothing at all.
TEST_F(SiteCheckTest, WritesOnlyTheDigestAndNeedsNoIndexFolder) {
  AddPage("a.html", {TitleLine(u"ПЕРВЫЙ"), QualityLine(u"0")});
  AddPage("b.html", {kClean[0], kClean[1], kClean[2], kClean[3], kClean[4]});
  const std::string digest_name = Utf8(kSiteDigestName);
  const auto listing = [&](bool with_root_and_digest) {
    std::vector<std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(site_.path())) {
      if (!with_root_and_digest && entry.path().filename() == digest_name) continue;
      entries.push_back(entry.path().generic_string() + " " +
                        std::to_string(entry.last_write_time().time_since_epoch().count()));
    }
    if (with_root_and_digest) {
      entries.push_back(
          std::to_string(fs::last_write_time(site_.path()).time_since_epoch().count()));
    }
    return entries;
  };
  const auto before = listing(false);
  const std::string contents = site_.Snapshot();
  Check();
  EXPECT_EQ(listing(false), before);
  EXPECT_EQ(site_.Snapshot(), contents);
  EXPECT_TRUE(site_.Exists(digest_name));
  // A page written within a tick of the digest's taking is read once more.
  Check();
  const auto settled = listing(true);
  const std::string digest = site_.Read(digest_name);
  EXPECT_EQ(Check().read_count, 0);
  EXPECT_EQ(listing(true), settled);
  EXPECT_EQ(site_.Read(digest_name), digest);
}

// The check tells its yield of each film page, in the scan's order, as the commands do: the
// command line shows its progress from it.
TEST_F(SiteCheckTest, YieldsAfterEachFilmPage) {
  for (const char* name : {"a.html", "b.html", "c.html"}) {
    AddPage(name, {kClean[0], kClean[1], kClean[2], kClean[3], kClean[4]});
  }
  std::vector<int> done;
  const YieldFn yield = [&](const YieldPoint& point) {
    if (point.stage == YieldPoint::Stage::kFilmPage) {
      EXPECT_EQ(point.total, 3);
      done.push_back(point.done);
    }
    return true;
  };
  const Env env{FileSystem::Default(), *collator_, Clock::Default()};
  CheckSite(site_.root(), films_, env, DigestUse::kIgnore, yield);
  EXPECT_EQ(done, (std::vector<int>{1, 2, 3}));
}

TEST_F(SiteCheckTest, MissingFilmFolderIsAnError) {
  TempFolder bare;
  EXPECT_THROW(CheckOf(bare), Error);
}

TEST_F(SiteCheckTest, UnreadablePageIsAnErrorNamingIt) {
  AddPage("a.html", {kClean[0], kClean[1], kClean[2], kClean[3], kClean[4]});
  AddPage("b.html", {kClean[0], kClean[1], kClean[2], kClean[3], kClean[4]});
  FaultyFileSystem files(FaultyFileSystem::Fault::kRead, u"b.html");
  const Env env{files, *collator_, Clock::Default()};
  try {
    CheckSite(site_.root(), films_, env);
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find("b.html"), std::string::npos) << e.what();
  }
  EXPECT_TRUE(files.fired());
}

// A run in progress holds the site's lock: the check does not wait for it, reads the pages
// anyway and says so.
TEST_F(SiteCheckTest, ReadsAnywayWhileARunHoldsTheLock) {
  AddPage("a.html", {TitleLine(u"ФИЛЬМ"), QualityLine(u"D"), GenreLine(u"Драма")});
  const SiteLock::Attempt run =
      FileSystem::Default().TryLock(SiteLockPath(site_.root()), SiteLock::Mode::kCreate);
  ASSERT_TRUE(run.lock);
  const CheckReport report = Check();
  EXPECT_TRUE(report.read_without_lock);
  EXPECT_EQ(Lines(report), (std::vector<std::string>{
                               "a.html: no-director: no director line: the film is on no "
                               "director page",
                           }));
}

// The check takes no lock and makes no lock file: a run that starts while the check reads the
// pages gets its lock, and the check, looking again once it has read them, says that a run was
// using the site. A check on its own leaves no lock file behind.
TEST_F(SiteCheckTest, ARunThatStartsDuringTheCheckGetsTheLockAndTheCheckSaysSo) {
  AddPage("a.html", {kClean[0], kClean[1], kClean[2], kClean[3], kClean[4]});
  EXPECT_FALSE(Check().read_without_lock);
  EXPECT_FALSE(site_.Exists(".orvandex.lock"));

  HeldFileSystem files;
  files.HoldAt(FaultyFileSystem::Fault::kRead, u"a.html");
  CheckReport report;
  // The check reads the page again, whatever the digest that the first one wrote says.
  std::jthread check([&] {
    const Env env{files, *collator_, Clock::Default()};
    report = CheckSite(site_.root(), films_, env, DigestUse::kIgnore);
  });
  ASSERT_TRUE(files.WaitUntilHeld(HeldFileSystem::kLongestHold));
  SiteLock::Attempt run =
      FileSystem::Default().TryLock(SiteLockPath(site_.root()), SiteLock::Mode::kCreate);
  EXPECT_TRUE(run.lock);
  files.Release();
  check.join();
  EXPECT_TRUE(report.read_without_lock);
  EXPECT_EQ(report.lock_error, "");
  run.lock.reset();
  EXPECT_FALSE(site_.Exists(".orvandex.lock"));
}

}  // namespace
}  // namespace orvandex
