// `check` and a writing command started together on one site, as real processes, many times: the
// check takes no lock that could refuse the writer and makes no lock file, whichever of the two
// comes first to the site's lock.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "platform/codec.h"
#include "test_support/child_process.h"
#include "test_support/film_page.h"
#include "test_support/hang_guard.h"
#include "test_support/temp_folder.h"

namespace orvandex {
namespace {

using test_support::ChildProcess;
using test_support::DirectorLine;
using test_support::FinishesWithin;
using test_support::GenreLine;
using test_support::OutputText;
using test_support::PageBytes;
using test_support::QualityLine;
using test_support::TempFolder;
using test_support::TitleLine;

// As many pairs as the bound lets start: a Linux machine runs them all in a few seconds, Wine
// starts each program far more slowly and gets through fewer.
constexpr int kPairs = 300;
constexpr std::chrono::seconds kTimeForPairs{30};
constexpr std::chrono::seconds kHangBound{120};

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

// One program of a pair, started at once, with its output in files of `outputs`.
class Started {
 public:
  Started(const std::vector<std::string>& arguments, const TempFolder& site,
          const TempFolder& outputs, const std::string& name)
      : outputs_(outputs),
        name_(name),
        child_(ORVANDEX_CLI_PATH, arguments, site.path(), {}, outputs.path() / (name + ".out"),
               outputs.path() / (name + ".err")) {}

  Outcome Wait() {
    const int status = child_.Wait();
    return {status, OutputText(outputs_.Read(name_ + ".out")),
            OutputText(outputs_.Read(name_ + ".err"))};
  }

 private:
  const TempFolder& outputs_;
  std::string name_;
  ChildProcess child_;
};

// Each pair first changes a film page, so that the writer stages and places pages (whose
// temporary files the check must not take for leftovers of a killed run) rather than find every
// page up to date.
TEST(CheckBesideWritersTest, CheckNeverRefusesAWriterNorLeavesALockFile) {
  TempFolder site;
  TempFolder outputs;
  site.MakeFolder("files");
  site.MakeFolder("indexes");
  site.Write("files/b.html", PageBytes({TitleLine(u"ВТОРОЙ"), QualityLine(u"D"),
                                        DirectorLine(u"Другой"), GenreLine(u"Комедия")}));
  const std::string root = Utf8(site.root());
  FinishesWithin(
      [&] {
        const auto give_up = std::chrono::steady_clock::now() + kTimeForPairs;
        int pairs = 0;
        for (; pairs < kPairs && std::chrono::steady_clock::now() < give_up; ++pairs) {
          const std::u16string title = pairs % 2 == 0 ? u"первый" : u"другой первый";
          site.Write("files/a.html", PageBytes({TitleLine(title), QualityLine(u"0"),
                                                DirectorLine(u"Кто-то"), GenreLine(u"Драма")}));
          const std::string writer = pairs % 4 < 2 ? "make-indexes" : "make-search-file";
          SCOPED_TRACE("pair " + std::to_string(pairs) + ", " + writer);
          // Either program first: the one started first is the likelier to reach the lock first.
          std::optional<Started> check_run;
          std::optional<Started> writer_run;
          const std::vector<std::string> check_words = {"check", root};
          const std::vector<std::string> writer_words = {writer, root};
          if (pairs % 2 == 0) check_run.emplace(check_words, site, outputs, "check");
          writer_run.emplace(writer_words, site, outputs, "writer");
          if (!check_run) check_run.emplace(check_words, site, outputs, "check");
          const Outcome check = check_run->Wait();
          const Outcome written = writer_run->Wait();
          ASSERT_EQ(written.status, 0) << written.err;
          ASSERT_EQ(check.status, 0) << check.err;
          ASSERT_EQ(check.out.find("leftover-temporary"), std::string::npos) << check.out;
          ASSERT_FALSE(site.Exists(".orvandex.lock"));
        }
        std::printf("%d pairs of check and a writer\n", pairs);
      },
      kHangBound);
}

}  // namespace
}  // namespace orvandex
