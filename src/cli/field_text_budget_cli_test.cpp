// The command line on film pages whose fields hold more text in all than a run may keep: every
// command stops with the same message, which names the page that took the most and sends the
// user nowhere else (check stops with it too).
#include <gtest/gtest.h>

#include <string>

#include "catalog/field_text_budget.h"
#include "platform/codec.h"
#include "test_support/child_process.h"
#include "test_support/film_page.h"
#include "test_support/temp_folder.h"

namespace orvandex {
namespace {

using test_support::ProgramOutcome;
using test_support::RunProgram;
using test_support::TempFolder;

// Titles of a million characters: eight pages of them stay within the budget, nine do not, so
// the bound is passed only once every page has been charged.
constexpr size_t kTitleCharacters = 1'000'000;
constexpr size_t kLongestTitle = kTitleCharacters + kTitleCharacters / 25;  // one page's
constexpr int kPages = 9;
static_assert((kPages - 1) * kLongestTitle < FieldTextBudget::kMostCharacters);
static_assert(kPages * kTitleCharacters > FieldTextBudget::kMostCharacters);

TEST(FieldTextBudgetCliTest, EveryCommandNamesThePageThatTookTheMost) {
  TempFolder site;
  site.MakeFolder("files");
  site.MakeFolder("indexes");
  for (int k = 0; k < kPages; ++k) {
    const size_t length = k == 4 ? kLongestTitle : kTitleCharacters;
    site.Write("files/page" + std::to_string(k) + ".html",
               test_support::PageBytes({test_support::TitleLine(std::u16string(length, u'я'))}));
  }
  // The film folder as the command names it: the root folder's name and its separator.
  const std::string root = Utf8(site.root());
  const std::string message =
      "orvandex-cli: " + root + "files" + root.back() + ": the film pages give more than " +
      std::to_string(FieldTextBudget::kMostCharacters) +
      " characters of titles, directors and genres, far more than a catalogue of films does; "
      "the most of them, " +
      std::to_string(kLongestTitle) + " characters, came from page4.html (lines of a megabyte?)\n";
  for (const char* command : {"make-indexes", "make-search-file", "check"}) {
    SCOPED_TRACE(command);
    const ProgramOutcome run =
        RunProgram(ORVANDEX_CLI_PATH, {command, Utf8(site.root())}, site.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, message);
    EXPECT_EQ(run.out, "");
  }
}

}  // namespace
}  // namespace orvandex
