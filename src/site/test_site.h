// TestSite: a temporary site for the tests of the index run: a root folder with "files" and
// "indexes", film pages made of fixture lines, a fixed clock and the Russian collation, and the
// written pages read back as lines.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/catalog.h"
#include "catalog/yield.h"
#include "platform/clock.h"
#include "platform/codec.h"
#include "platform/collator.h"
#include "platform/env.h"
#include "platform/file_system.h"
#include "site/make_indexes.h"
#include "test_support/film_page.h"
#include "test_support/temp_folder.h"

namespace orvandex::testing {

// A clock that gives the dates it was given, one per reading; the last one stays.
class FixedClock : public Clock {
 public:
  explicit FixedClock(std::vector<CalendarDate> dates) : dates_(std::move(dates)) {}
  CalendarDate Today() override {
    const CalendarDate date = dates_[std::min(reads_, dates_.size() - 1)];
    ++reads_;
    return date;
  }
  size_t reads() const { return reads_; }

 private:
  std::vector<CalendarDate> dates_;
  size_t reads_ = 0;
};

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

}  // namespace orvandex::testing
