// TestSite: a temporary site for the tests of the index run: a root folder with "files" and
// "indexes", film pages made of fixture lines, a fixed clock and the Russian collation, and the
// written pages read back as lines. FailedRunTest: a site that a good run has written, for the
// tests of runs that fail.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/catalog.h"
#include "catalog/yield.h"
#include "platform/codec.h"
#include "platform/collator.h"
#include "platform/env.h"
#include "platform/error.h"
#include "platform/file_system.h"
#include "site/make_indexes.h"
#include "test_support/film_page.h"
#include "test_support/fixed_clock.h"
#include "test_support/temp_folder.h"

namespace orvandex::test_support {

class TestSite {
 public:
  TestSite() {
    folder_.MakeFolder("files");
    folder_.MakeFolder("indexes");
  }

  const TempFolder& folder() const { return folder_; }
  std::u16string root() const { return folder_.root(); }
  Catalog& catalog() { return *catalog_; }
  FixedClock& clock() { return clock_; }
  const Collator& collator() const { return *collator_; }

  // Writes the film page "files/<name>" with the given lines.
  void AddFilm(std::string_view name, std::initializer_list<std::u16string_view> lines) {
    folder_.Write("files/" + std::string(name), PageBytes(lines));
  }

  IndexSummary Run(const YieldFn& yield = nullptr) { return RunWith(FileSystem::Default(), yield); }

  IndexSummary RunWith(FileSystem& files, const YieldFn& yield = nullptr,
                       const HomePageSettings& settings = HomePageSettings()) {
    const Env env{files, *collator_, clock_};
    return MakeIndexes(root(), *catalog_, env, settings, yield);
  }

  // The lines of a written page, decoded from Windows-1251 into UTF-8. Fails the test unless
  // every line, the last one included, ends with CR LF and no other line feed occurs.
  std::vector<std::string> Lines(std::string_view relative) const {
    const std::string bytes = folder_.Read(relative);
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < bytes.size()) {
      const size_t end = bytes.find("\r\n", start);
      if (end == std::string::npos) {
        ADD_FAILURE() << relative << ": last line without CR LF";
        break;
      }
      const std::string_view line(bytes.data() + start, end - start);
      if (line.find('\n') != std::string_view::npos || line.find('\r') != std::string_view::npos) {
        ADD_FAILURE() << relative << ": a line end other than CR LF";
      }
      lines.push_back(Utf8(DecodeCp1251(line)));
      start = end + 2;
    }
    return lines;
  }

  // The lines of a page from line `first` (from 1) on.
  std::vector<std::string> LinesFrom(std::string_view relative, size_t first) const {
    std::vector<std::string> lines = Lines(relative);
    if (lines.size() < first - 1) return {};
    return std::vector<std::string>(lines.begin() + static_cast<long>(first - 1), lines.end());
  }

 private:
  TempFolder folder_;
  std::unique_ptr<Catalog> catalog_ = std::make_unique<Catalog>();
  FixedClock clock_{{CalendarDate{5, 3, 2006}}};
  std::unique_ptr<Collator> collator_ = Collator::ForLocale("ru_RU");
};

// The second line of every page, and the last lines, as the pages must carry them.
inline constexpr const char* kMetaLine =
    "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\">"
    "<meta http-equiv=\"Expires\" content=\"Mon, 06 Mar 2006 00:0:59 GMT\">"
    "<meta name=\"description\" content=\"Частная коллекция кино КСД\">"
    "<meta name=\"keywords\" content=\"Частная коллекция кино КСД\">";
inline constexpr const char* kCloseLine = "</font></font></body></html>";
inline constexpr const char* kFontCloseLine = "</font></font></font></body></html>";

// The start of the third line of a page under "indexes", and what follows it on every one.
inline std::string TitleHead(std::string_view x) {
  return "<title>Dorvetta - " + std::string(x) +
         "</title></head><body><font face=\"Arial\" size=\"2\"><a href=\"../index.html\"";
}
inline constexpr const char* kBackLink = "><< НАЗАД</a><p>";

inline std::string Link(std::string_view file_name, std::string_view title) {
  return "<A href=\"../files/" + std::string(file_name) + "\">" + std::string(title) + "</A><br>";
}

// A small catalogue: three directors, two genres, films of every list.
inline void AddSmallCatalogue(TestSite& site) {
  site.AddFilm("f1.html", {TitleLine(u"СОЛЯРИС"), QualityLine(u"D"),
                           DirectorLine(u"Андрей Тарковский"), GenreLine(u"Фантастика")});
  site.AddFilm("f2.html", {TitleLine(u"сталкер"), QualityLine(u"0"),
                           DirectorLine(u"андрей тарковский"), GenreLine(u"Фантастика")});
  site.AddFilm("f3.html", {TitleLine(u"ZaRdOz"), QualityLine(u"1"), DirectorLine(u"Boorman"),
                           GenreLine(u"Fantasy")});
  site.AddFilm("f4.html", {TitleLine(u"АССА"), QualityLine(u"X"), DirectorLine(u"Соловьев"),
                           GenreLine(u"Драма")});
}

// A failed run: the site as the last good run left it, with a changed film folder.
class FailedRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AddSmallCatalogue(site_);
    site_.Run();
    site_.AddFilm("f5.html", {TitleLine(u"НОВЫЙ"), DirectorLine(u"Новый"), GenreLine(u"Новый")});
    before_ = site_.folder().Snapshot();
  }

  // Runs with `files` and expects an Error whose message holds `message_part`.
  void ExpectError(FileSystem& files, const std::string& message_part) {
    try {
      site_.RunWith(files);
      ADD_FAILURE() << "the run did not fail";
    } catch (const Error& e) {
      EXPECT_NE(std::string(e.what()).find(message_part), std::string::npos) << e.what();
    }
  }

  // The same, and the site must be as it was before.
  void ExpectFailure(FileSystem& files, const std::string& message_part) {
    ExpectError(files, message_part);
    EXPECT_EQ(site_.folder().Snapshot(), before_);
  }

  TestSite site_;
  std::string before_;
};

}  // namespace orvandex::test_support
