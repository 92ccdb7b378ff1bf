#include "frame/command_frame.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "frame/form_layout.h"
#include "platform/codec.h"
#include "platform/default_root_folder.h"
#include "test_support/film_page.h"
#include "test_support/site_folder.h"
#include "test_support/temp_folder.h"

namespace orvandex {
namespace {

using testing::FilmFile;
using testing::MakeSite;
using testing::PageBytes;
using testing::TempFolder;

// A window without a toolkit: it holds the texts the frame sets, answers the folder chooser as
// the test tells it, and runs a scripted action at the n-th time its events are processed.
class FakeView : public FormView {
 public:
  std::u16string RootFolderText() const override { return root_text; }
  void SetRootFolderText(std::u16string_view text) override { root_text = text; }
  void ShowStatus(std::u16string_view text) override {
    status = text;
    statuses_shown.push_back(Utf8(text));
  }
  void SetProbeCode(std::u16string_view text) override { probe_code = text; }
  void ProcessPendingEvents() override {
    ++yields;
    auto it = at_yield.find(yields);
    if (it != at_yield.end()) {
      std::function<void()> action = std::move(it->second);
      at_yield.erase(it);
      action();
    }
  }
  std::optional<std::u16string> ChooseFolder(const std::u16string& start) override {
    chooser_starts.push_back(start);
    return chosen_folder;
  }
  void ShowError(std::u16string_view message) override { errors.push_back(Utf8(message)); }

  std::u16string root_text;
  std::u16string status{kStatusIdle};
  std::u16string probe_code;
  std::vector<std::string> statuses_shown;
  std::vector<std::string> errors;
  std::optional<std::u16string> chosen_folder;  // nothing: the chooser is cancelled
  std::vector<std::u16string> chooser_starts;
  int yields = 0;
  // Actions by the number of the yield, counted from the frame's creation, that runs them.
  std::map<int, std::function<void()>> at_yield;
};

const FilmFile kSolaris{"solaris.html", u"Солярис", u"Solaris", u"0"};
const FilmFile kStalker{"stalker.html", u"Stalker", u"Сталкер", u"1"};

class CommandFrameTest : public ::testing::Test {
 protected:
  CommandFrameTest() : frame_(view_, Env::Default()) {}

  // Runs `action` at the `n`-th yield from now on (the first is the yield at the start of the
  // next command).
  void AtYield(int n, std::function<void()> action) {
    view_.at_yield[view_.yields + n] = std::move(action);
  }

  void TearDown() override { EXPECT_TRUE(view_.at_yield.empty()) << "an action did not run"; }

  FakeView view_;
  CommandFrame frame_;
};

TEST_F(CommandFrameTest, LoadShowsTheDefaultRootFolderAndFillsTheLetterTable) {
  EXPECT_EQ(view_.root_text, DefaultRootFolder());
  const LetterTable& letters = frame_.catalog().letters;
  EXPECT_EQ(letters.rows[0].page_file, u"0_01_symb.html");
  EXPECT_EQ(letters.rows[29].page_file, u"0_29_ya.html");
  EXPECT_EQ(letters.rows[29].letter_label, u"Я");
  EXPECT_EQ(letters.rows[29].letter_count, u"");
  EXPECT_EQ(frame_.busy(), 0);
}

TEST_F(CommandFrameTest, ProbeShowsTheWindows1251CodeOfTheFirstCharacter) {
  struct Case {
    std::u16string text;
    std::u16string code;
  };
  const Case cases[] = {
      {u"А", u"192"},     // Cyrillic capital A
      {u"A", u"65"},      // Latin capital A
      {u"Аист", u"192"},  // what follows the first character changes nothing
      {u"Abc", u"65"},    // the same for a Latin first character
      {u"я", u"255"},     // the last code of the code page
      {u"€", u"136"},     // a code page character outside both alphabets
      {u"", u""},         // no first character
      {u"中", u""},       // no code in Windows-1251
      {u"\"", u"34"},     // the initial text
  };
  for (const Case& c : cases) {
    frame_.Text2Change(c.text);
    EXPECT_EQ(view_.probe_code, c.code) << Utf8(c.text);
  }
}

TEST_F(CommandFrameTest, SelectPutsTheChosenFolderWithAFinalSeparatorIntoTheBox) {
  struct Case {
    std::optional<std::u16string> chosen;
    std::u16string box_after;
  };
  TempFolder site;
  const std::u16string folder = site.root();  // with its final separator
  const std::u16string before = u"before";
  const Case cases[] = {
      {folder.substr(0, folder.size() - 1), folder},
      {folder, folder},
      {std::nullopt, before},  // cancelled: the box keeps its text
  };
  for (const Case& c : cases) {
    view_.root_text = before;
    view_.chosen_folder = c.chosen;
    frame_.Command1Click();
    EXPECT_EQ(view_.root_text, c.box_after);
  }
  EXPECT_EQ(view_.chooser_starts.size(), std::size(cases));
  EXPECT_TRUE(view_.statuses_shown.empty());
  EXPECT_EQ(frame_.busy(), 0);
}

TEST_F(CommandFrameTest, SelectStartsInTheFolderOfTheBoxWhenItExists) {
  TempFolder site;
  view_.root_text = site.root();
  frame_.Command1Click();
  view_.root_text = site.root() + u"missing";
  frame_.Command1Click();
  view_.root_text = u"";
  frame_.Command1Click();
  EXPECT_EQ(view_.chooser_starts, (std::vector<std::u16string>{site.root(), u"", u""}));
}

TEST_F(CommandFrameTest, CommandShowsWaitYieldsOnceAndEndsWithRedy) {
  TempFolder site;
  MakeSite(site, {kSolaris});
  view_.root_text = site.root();
  std::u16string status_at_first_yield;
  int busy_at_first_yield = -1;
  AtYield(1, [&] {
    status_at_first_yield = view_.status;
    busy_at_first_yield = frame_.busy();
  });
  frame_.Command3Click();
  EXPECT_EQ(status_at_first_yield, u"Wait...");
  EXPECT_EQ(busy_at_first_yield, 1);
  EXPECT_EQ(view_.statuses_shown, (std::vector<std::string>{"Wait...", "Redy"}));
  EXPECT_EQ(frame_.busy(), 0);
  // One yield at the start, one after the film page and one before the placing.
  EXPECT_EQ(view_.yields, 3);
}

TEST_F(CommandFrameTest, MakeSearchFileWritesTheSearchFileOfTheNormalisedRootFolder) {
  TempFolder site;
  MakeSite(site, {kSolaris});
  std::u16string root = site.root();
  root.pop_back();  // no final separator: the command adds it
  view_.root_text = root;
  frame_.Command3Click();
  EXPECT_EQ(view_.root_text, site.root());
  EXPECT_EQ(site.Read("search.txt"), PageBytes({u"Солярис; Solaris"}));
  EXPECT_TRUE(view_.errors.empty());
}

TEST_F(CommandFrameTest, MakeIndexesWritesTheSiteIndexes) {
  TempFolder site;
  MakeSite(site, {kSolaris, kStalker});
  view_.root_text = site.root();
  frame_.Command2Click();
  EXPECT_TRUE(view_.errors.empty());
  EXPECT_EQ(frame_.busy(), 0);

  const std::string solaris_link =
      PageBytes({u"<A href=\"../files/solaris.html\">Солярис</A><br>"});
  const std::string stalker_link =
      PageBytes({u"<A href=\"../files/stalker.html\">Stalker</A><br>"});
  const std::string ask = site.Read("indexes/ask.html");
  EXPECT_NE(ask.find(solaris_link), std::string::npos);
  EXPECT_EQ(ask.find(stalker_link), std::string::npos);
  EXPECT_NE(site.Read("indexes/translate.html").find(stalker_link), std::string::npos);
  // "С" is row 18 of the letter table; a Latin first letter goes to the symbol page.
  EXPECT_NE(site.Read("indexes/0_18_s.html").find(solaris_link), std::string::npos);
  EXPECT_NE(site.Read("indexes/0_01_symb.html").find(stalker_link), std::string::npos);
  for (const LetterRow& row : frame_.catalog().letters.rows) {
    EXPECT_TRUE(site.Exists("indexes/" + Utf8(row.page_file))) << Utf8(row.page_file);
  }
  EXPECT_EQ(frame_.catalog().letters.rows[18].letter_count, u"1");
  EXPECT_EQ(frame_.catalog().letters.rows[0].letter_count, u"1");
  EXPECT_TRUE(site.Exists("indexes/directors.html"));
  EXPECT_TRUE(site.Exists("indexes/genere.html"));
  EXPECT_TRUE(site.Exists("index.html"));
}

TEST_F(CommandFrameTest, ClicksDuringARunDoNothing) {
  TempFolder site;
  MakeSite(site, {kSolaris, kStalker});
  view_.root_text = site.root();
  view_.chosen_folder = u"/elsewhere";
  std::u16string status_at_second_yield;
  int busy_at_second_yield = -1;
  AtYield(1, [&] {
    frame_.Command2Click();
    frame_.Command1Click();
    frame_.Command3Click();
  });
  AtYield(2, [&] {
    status_at_second_yield = view_.status;
    busy_at_second_yield = frame_.busy();
  });
  frame_.Command2Click();
  EXPECT_EQ(status_at_second_yield, u"Wait...");
  EXPECT_EQ(busy_at_second_yield, 1);
  EXPECT_TRUE(view_.chooser_starts.empty());
  EXPECT_EQ(view_.root_text, site.root());
  EXPECT_FALSE(site.Exists("search.txt"));
  EXPECT_TRUE(site.Exists("index.html"));
  // One run: no second "Wait...".
  EXPECT_EQ(view_.statuses_shown, (std::vector<std::string>{"Wait...", "Redy"}));
  EXPECT_EQ(frame_.busy(), 0);
}

TEST_F(CommandFrameTest, RootFolderTypedDuringARunIsForTheNextCommand) {
  TempFolder first;
  TempFolder second;
  MakeSite(first, {kSolaris});
  MakeSite(second, {kStalker});
  view_.root_text = first.root();
  AtYield(2, [&] { view_.root_text = second.root(); });
  frame_.Command3Click();
  EXPECT_EQ(first.Read("search.txt"), PageBytes({u"Солярис; Solaris"}));
  EXPECT_FALSE(second.Exists("search.txt"));
  EXPECT_EQ(view_.root_text, second.root());

  frame_.Command3Click();
  EXPECT_EQ(second.Read("search.txt"), PageBytes({u"Stalker; Сталкер"}));
}

TEST_F(CommandFrameTest, FailedCommandShowsTheErrorOnceAndReturnsToIdle) {
  struct Case {
    void (CommandFrame::*click)();
    const char* present_folder;  // the other one is missing
    const char* missing_folder;
  };
  const Case cases[] = {
      {&CommandFrame::Command2Click, "indexes", "files"},
      {&CommandFrame::Command2Click, "files", "indexes"},
      {&CommandFrame::Command3Click, "indexes", "files"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("without ") + c.missing_folder);
    TempFolder site;
    site.MakeFolder(c.present_folder);
    const std::string before = site.Snapshot();
    view_.root_text = site.root();
    view_.errors.clear();
    (frame_.*c.click)();
    ASSERT_EQ(view_.errors.size(), 1u);
    EXPECT_NE(view_.errors[0].find(Utf8(site.root()) + c.missing_folder), std::string::npos)
        << view_.errors[0];
    EXPECT_EQ(view_.status, u"Redy");
    EXPECT_EQ(frame_.busy(), 0);
    EXPECT_EQ(site.Snapshot(), before);

    // The window is idle again: the next command runs.
    site.MakeFolder(c.missing_folder);
    view_.errors.clear();
    (frame_.*c.click)();
    EXPECT_TRUE(view_.errors.empty());
  }
}

TEST_F(CommandFrameTest, ClosingTheWindowDuringARunStopsItAndKeepsNothing) {
  struct Case {
    void (CommandFrame::*click)();
    int yield;  // 1: the yield at the start; 2: after the first film page
  };
  const Case cases[] = {
      {&CommandFrame::Command2Click, 2},
      {&CommandFrame::Command3Click, 2},
      {&CommandFrame::Command2Click, 1},
      {&CommandFrame::Command3Click, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("closed at yield " + std::to_string(c.yield));
    TempFolder site;
    MakeSite(site, {kSolaris, kStalker});
    const std::string before = site.Snapshot();
    view_.root_text = site.root();
    const int yields_before = view_.yields;
    AtYield(c.yield, [&] { frame_.FormClose(); });
    (frame_.*c.click)();
    EXPECT_TRUE(view_.errors.empty());
    EXPECT_EQ(site.Snapshot(), before);
    EXPECT_EQ(frame_.busy(), 0);
    // The run went no further than the yield that delivered the close.
    EXPECT_EQ(view_.yields - yields_before, c.yield);
  }
}

}  // namespace
}  // namespace orvandex
