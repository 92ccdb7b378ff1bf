#include "frame/command_frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "frame/form_layout.h"
#include "frame/form_menu.h"
#include "platform/codec.h"
#include "platform/default_root_folder.h"
#include "platform/paths.h"
#include "test_support/film_page.h"
#include "test_support/held_file_system.h"
#include "test_support/site_folder.h"
#include "test_support/temp_folder.h"

namespace orvandex {
namespace {

using test_support::FilmFile;
using test_support::HeldFileSystem;
using test_support::MakeSite;
using test_support::PageBytes;
using test_support::TempFolder;
using Fault = HeldFileSystem::Fault;
using SteadyClock = std::chrono::steady_clock;

// How many times the fake window handles its events while the run is held before it lets the
// run go on: proof that the window thread is free while the run works.
constexpr int kWaitsWhileHeld = 3;

// A window without a toolkit: it holds the texts the frame sets, answers the folder chooser as
// the test tells it, runs a scripted action at the yield at the start of a command, and another
// once the run, on the frame's worker, is held by the file system; it lets the run go on after
// it has handled its events kWaitsWhileHeld times more. It notes when it handled its events.
class FakeView : public FormView {
 public:
  explicit FakeView(HeldFileSystem& files) : files_(files) {}

  std::u16string RootFolderText() const override { return root_text; }
  void SetRootFolderText(std::u16string_view text) override { root_text = text; }
  void ShowStatus(std::u16string_view text) override {
    status = text;
    statuses_shown.push_back(Utf8(text));
    calls.push_back("status " + Utf8(text));
    if (text == kStatusIdle) run_ended = SteadyClock::now();
  }
  void SetProbeCode(std::u16string_view text) override { probe_code = text; }
  void ShowRunProgress(int done, int total) override {
    calls.push_back("progress " + std::to_string(done) + "/" + std::to_string(total));
  }
  void EndRunProgress() override { calls.push_back("end progress"); }
  void ProcessPendingEvents() override {
    ++start_yields;
    handled.push_back(SteadyClock::now());
    if (at_start) std::exchange(at_start, nullptr)();
  }
  void WaitForEvents(std::chrono::milliseconds most) override {
    ++waits;
    handled.push_back(SteadyClock::now());
    if (!files_.holding()) {
      std::this_thread::sleep_for(std::min(most, std::chrono::milliseconds(1)));
      return;
    }
    if (at_hold) std::exchange(at_hold, nullptr)();
    if (++waits_while_held >= kWaitsWhileHeld) files_.Release();
  }
  void WakeUp() override { woken = true; }
  std::optional<std::u16string> ChooseFolder(const std::u16string& start) override {
    chooser_starts.push_back(start);
    return chosen_folder;
  }
  void ShowError(std::u16string_view message) override {
    errors.push_back(Utf8(message));
    calls.push_back("error");
  }
  void OpenPublishDialog(CommandFrame&, const std::u16string& root_folder) override {
    publish_dialogs.push_back(root_folder);
  }

  // The longest time between two handlings of the events noted in `handled`, or between the last
  // of them and the end of the last command.
  SteadyClock::duration LongestStretch() const {
    SteadyClock::duration longest{};
    for (size_t k = 1; k < handled.size(); ++k) {
      longest = std::max(longest, handled[k] - handled[k - 1]);
    }
    if (!handled.empty()) longest = std::max(longest, run_ended - handled.back());
    return longest;
  }

  std::u16string root_text;
  std::u16string status{kStatusIdle};
  std::u16string probe_code;
  std::vector<std::string> statuses_shown;
  // The statuses, the run's progress, its end and the errors, in the order they were shown.
  std::vector<std::string> calls;
  std::vector<std::string> errors;
  std::optional<std::u16string> chosen_folder;  // nothing: the chooser is cancelled
  std::vector<std::u16string> chooser_starts;
  std::vector<std::u16string> publish_dialogs;  // the root folder of each one opened
  int start_yields = 0;                         // ProcessPendingEvents calls
  int waits = 0;                                // WaitForEvents calls
  int waits_while_held = 0;        // WaitForEvents calls while the file system held the run
  std::atomic<bool> woken{false};  // by the worker, at the end of its command
  std::function<void()> at_start;
  std::function<void()> at_hold;
  std::vector<SteadyClock::time_point> handled;  // when the events were handled
  SteadyClock::time_point run_ended;

 private:
  HeldFileSystem& files_;
};

const FilmFile kSolaris{"solaris.html", u"Солярис", u"Solaris", u"0"};
const FilmFile kStalker{"stalker.html", u"Stalker", u"Сталкер", u"1"};

// A site of `count` film pages with 120 directors and 20 genres among them, their titles
// beginning with every Cyrillic capital letter.
void MakeCatalogue(const TempFolder& site, int count) {
  site.MakeFolder("files");
  site.MakeFolder("indexes");
  for (int i = 0; i < count; ++i) {
    const std::u16string n = Utf16(std::to_string(i));
    const std::u16string title = std::u16string(1, static_cast<char16_t>(u'А' + i % 32)) + n;
    site.Write(
        "files/film_" + std::to_string(i) + ".html",
        PageBytes({test_support::TitleLine(title), test_support::SecondTitleLine(u"Second " + n),
                   test_support::QualityLine(i % 7 == 0 ? u"0" : u"1"),
                   test_support::DirectorLine(u"Режиссёр " + Utf16(std::to_string(i % 120))),
                   test_support::GenreLine(u"Жанр " + Utf16(std::to_string(i % 20)))}));
  }
}

class CommandFrameTest : public ::testing::Test {
 protected:
  CommandFrameTest()
      : view_(files_), frame_(view_, Env{files_, DefaultCollator(), Clock::Default()}) {}

  // Holds the run at the first call of `kind` on a path containing `path_part` and runs
  // `action` on the window thread while it is held.
  void AtHold(Fault kind, std::u16string path_part, std::function<void()> action) {
    view_.waits_while_held = 0;
    view_.at_hold = std::move(action);
    files_.HoldAt(kind, std::move(path_part));
  }

  void TearDown() override {
    EXPECT_FALSE(view_.at_start) << "the action at the start did not run";
    EXPECT_FALSE(view_.at_hold) << "the action at the hold did not run";
  }

  HeldFileSystem files_;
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
  EXPECT_FALSE(frame_.busy());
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
    frame_.ProbeChanged(c.text);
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
    frame_.SelectClicked();
    EXPECT_EQ(view_.root_text, c.box_after);
  }
  EXPECT_EQ(view_.chooser_starts.size(), std::size(cases));
  EXPECT_TRUE(view_.statuses_shown.empty());
  EXPECT_FALSE(frame_.busy());
}

TEST_F(CommandFrameTest, SelectStartsInTheFolderOfTheBoxWhenItExists) {
  TempFolder site;
  view_.root_text = site.root();
  frame_.SelectClicked();
  view_.root_text = site.root() + u"missing";
  frame_.SelectClicked();
  view_.root_text = u"";
  frame_.SelectClicked();
  EXPECT_EQ(view_.chooser_starts, (std::vector<std::u16string>{site.root(), u"", u""}));
}

TEST_F(CommandFrameTest, CommandShowsWaitYieldsOnceAndEndsWithRedy) {
  TempFolder site;
  MakeSite(site, {kSolaris});
  view_.root_text = site.root();
  std::u16string status_at_first_yield;
  std::optional<bool> busy_at_first_yield;
  view_.at_start = [&] {
    status_at_first_yield = view_.status;
    busy_at_first_yield = frame_.busy();
  };
  frame_.MakeSearchFileClicked();
  EXPECT_EQ(status_at_first_yield, u"Wait...");
  EXPECT_EQ(busy_at_first_yield, true);
  EXPECT_EQ(view_.statuses_shown, (std::vector<std::string>{"Wait...", "Redy"}));
  EXPECT_FALSE(frame_.busy());
  // The yield at the start; the rest of the run the window waits for its events, until the
  // worker wakes it at its end.
  EXPECT_EQ(view_.start_yields, 1);
  EXPECT_TRUE(view_.woken);
}

TEST_F(CommandFrameTest, MakeSearchFileWritesTheSearchFileOfTheNormalisedRootFolder) {
  TempFolder site;
  MakeSite(site, {kSolaris});
  std::u16string root = site.root();
  root.pop_back();  // no final separator: the command adds it
  view_.root_text = root;
  frame_.MakeSearchFileClicked();
  EXPECT_EQ(view_.root_text, site.root());
  EXPECT_EQ(site.Read("search.txt"), PageBytes({u"Солярис; Solaris"}));
  EXPECT_TRUE(view_.errors.empty());
}

// Explorer's "Copy as path" gives the path in double quotes, which no Windows name holds: the
// command runs on the site, and the box shows the root without them.
TEST_F(CommandFrameTest, PastedRootFolderInQuotesIsTheSiteOnWindows) {
  if (NativePathForm() != PathForm::kWindows) {
    GTEST_SKIP() << "a double quote is a character of a name on POSIX";
  }
  TempFolder site;
  MakeSite(site, {kSolaris});
  const std::u16string folder = site.root().substr(0, site.root().size() - 1);
  for (const std::u16string& pasted : {u"\"" + folder + u"\"", u"\"" + site.root() + u"\"",
                                       u"\"" + folder + u"\"  ", folder + u"  "}) {
    SCOPED_TRACE(Utf8(pasted));
    std::filesystem::remove(site.path() / "search.txt");
    view_.root_text = pasted;
    frame_.MakeSearchFileClicked();
    EXPECT_EQ(view_.root_text, site.root());
    EXPECT_EQ(site.Read("search.txt"), PageBytes({u"Солярис; Solaris"}));
    EXPECT_TRUE(view_.errors.empty());
  }
}

TEST_F(CommandFrameTest, MakeIndexesWritesTheSiteIndexes) {
  TempFolder site;
  MakeSite(site, {kSolaris, kStalker});
  view_.root_text = site.root();
  frame_.MakeIndexesClicked();
  EXPECT_TRUE(view_.errors.empty());
  EXPECT_FALSE(frame_.busy());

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

// The run works on the frame's worker: wherever it is held, the window goes on handling its
// events, and the run ends well once it may go on.
TEST_F(CommandFrameTest, WindowHandlesItsEventsWhereverTheRunIsHeld) {
  struct Case {
    void (CommandFrame::*click)();
    Fault kind;
    std::u16string path_part;
    const char* stage;
  };
  const Case cases[] = {
      {&CommandFrame::MakeIndexesClicked, Fault::kRead, u"film_150.html", "reading the film pages"},
      {&CommandFrame::MakeIndexesClicked, Fault::kCreate, u"0_100.html",
       "writing the director pages"},
      {&CommandFrame::MakeIndexesClicked, Fault::kCreate, u"000_10.html",
       "writing the genre pages"},
      {&CommandFrame::MakeIndexesClicked, Fault::kCreate, u"0_18_s.html",
       "writing the letter pages"},
      {&CommandFrame::MakeIndexesClicked, Fault::kCreate, u"index.html", "writing the home page"},
      {&CommandFrame::MakeIndexesClicked, Fault::kPlace, u"genere.html", "placing the pages"},
      {&CommandFrame::MakeSearchFileClicked, Fault::kRead, u"film_150.html",
       "reading the film pages"},
      {&CommandFrame::MakeSearchFileClicked, Fault::kPlace, u"search.txt",
       "placing the search file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stage);
    TempFolder site;
    MakeCatalogue(site, 300);
    view_.root_text = site.root();
    std::optional<bool> busy_while_held;
    AtHold(c.kind, c.path_part, [&] { busy_while_held = frame_.busy(); });
    (frame_.*c.click)();
    EXPECT_EQ(busy_while_held, true);
    EXPECT_EQ(view_.waits_while_held, kWaitsWhileHeld);
    EXPECT_TRUE(view_.errors.empty());
    EXPECT_TRUE(
        site.Exists(c.click == &CommandFrame::MakeIndexesClicked ? "index.html" : "search.txt"));
    EXPECT_FALSE(frame_.busy());
  }
}

TEST_F(CommandFrameTest, WindowHandlesItsEventsThroughoutARunOnAGeneratedCatalogue) {
  TempFolder site;
  MakeCatalogue(site, 2000);
  view_.root_text = site.root();
  for (void (CommandFrame::*click)() :
       {&CommandFrame::MakeIndexesClicked, &CommandFrame::MakeSearchFileClicked}) {
    view_.waits = 0;
    view_.handled.clear();
    (frame_.*click)();
    EXPECT_TRUE(view_.errors.empty());
    EXPECT_GT(view_.waits, 0);
    // The time is for people (the benchmarks hold it to its target), not for the test.
    RecordProperty(
        click == &CommandFrame::MakeIndexesClicked ? "make_indexes_longest_stretch_us"
                                                   : "make_search_file_longest_stretch_us",
        static_cast<int>(
            std::chrono::duration_cast<std::chrono::microseconds>(view_.LongestStretch()).count()));
  }
}

TEST_F(CommandFrameTest, ClicksDuringARunDoNothing) {
  TempFolder site;
  MakeSite(site, {kSolaris, kStalker});
  view_.root_text = site.root();
  view_.chosen_folder = u"/elsewhere";
  const auto click_all = [&] {
    frame_.MakeIndexesClicked();
    frame_.SelectClicked();
    frame_.MakeSearchFileClicked();
  };
  std::u16string status_while_held;
  view_.at_start = click_all;
  AtHold(Fault::kRead, u"stalker.html", [&] {
    click_all();
    status_while_held = view_.status;
  });
  frame_.MakeIndexesClicked();
  EXPECT_EQ(status_while_held, u"Wait...");
  EXPECT_TRUE(view_.chooser_starts.empty());
  EXPECT_EQ(view_.root_text, site.root());
  EXPECT_FALSE(site.Exists("search.txt"));
  EXPECT_TRUE(site.Exists("index.html"));
  // One run: no second "Wait...".
  EXPECT_EQ(view_.statuses_shown, (std::vector<std::string>{"Wait...", "Redy"}));
  EXPECT_FALSE(frame_.busy());
}

TEST_F(CommandFrameTest, RootFolderTypedDuringARunIsForTheNextCommand) {
  TempFolder first;
  TempFolder second;
  MakeSite(first, {kSolaris});
  MakeSite(second, {kStalker});
  view_.root_text = first.root();
  AtHold(Fault::kRead, u"solaris.html", [&] { view_.root_text = second.root(); });
  frame_.MakeSearchFileClicked();
  EXPECT_EQ(first.Read("search.txt"), PageBytes({u"Солярис; Solaris"}));
  EXPECT_FALSE(second.Exists("search.txt"));
  EXPECT_EQ(view_.root_text, second.root());

  frame_.MakeSearchFileClicked();
  EXPECT_EQ(second.Read("search.txt"), PageBytes({u"Stalker; Сталкер"}));
}

TEST_F(CommandFrameTest, FailedCommandShowsTheErrorOnceAndReturnsToIdle) {
  struct Case {
    void (CommandFrame::*click)();
    const char* present_folder;  // the other one is missing
    const char* missing_folder;
  };
  const Case cases[] = {
      {&CommandFrame::MakeIndexesClicked, "indexes", "files"},
      {&CommandFrame::MakeIndexesClicked, "files", "indexes"},
      {&CommandFrame::MakeSearchFileClicked, "indexes", "files"},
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
    EXPECT_FALSE(frame_.busy());
    EXPECT_EQ(site.Snapshot(), before);

    // The window is idle again: the next command runs.
    site.MakeFolder(c.missing_folder);
    view_.errors.clear();
    (frame_.*c.click)();
    EXPECT_TRUE(view_.errors.empty());
  }
}

// The calls of `calls` with each stretch of progress calls cut to its first and its last; the
// progress calls between them must go forward through the `total` film pages.
std::vector<std::string> OutlineOfProgress(const std::vector<std::string>& calls, int total) {
  std::vector<std::string> outline;
  int done_before = -1;
  for (size_t k = 0; k < calls.size(); ++k) {
    int done = 0;
    int of = 0;
    if (std::sscanf(calls[k].c_str(), "progress %d/%d", &done, &of) != 2) {
      outline.push_back(calls[k]);
      done_before = -1;
      continue;
    }
    if (done_before >= 0) {
      EXPECT_GT(done, done_before) << calls[k];
      EXPECT_EQ(of, total) << calls[k];
    }
    done_before = done;
    const bool first = k == 0 || !calls[k - 1].starts_with("progress ");
    const bool last = k + 1 == calls.size() || !calls[k + 1].starts_with("progress ");
    if (first || last) outline.push_back(calls[k]);
  }
  return outline;
}

// The window is told the film pages read from the start of a run, which knows none yet, to its
// end however it ends, and the end comes before the run's error.
TEST_F(CommandFrameTest, RunShowsItsProgressFromItsStartToItsEnd) {
  struct Case {
    const char* name;
    void (CommandFrame::*click)();
    int films;   // in the site; -1: a site without its files folder
    Fault hold;  // where the window is closed during the run (kNone: it is not)
    const char* hold_path;
    std::vector<std::string> outline;  // of the calls, as OutlineOfProgress makes it
  };
  const std::vector<std::string> done_of_2 = {"status Wait...", "progress 0/0", "progress 2/2",
                                              "end progress", "status Redy"};
  const Case cases[] = {
      {"make indexes", &CommandFrame::MakeIndexesClicked, 2, Fault::kNone, "", done_of_2},
      {"make search file", &CommandFrame::MakeSearchFileClicked, 2, Fault::kNone, "", done_of_2},
      {"many pages",
       &CommandFrame::MakeIndexesClicked,
       600,
       Fault::kNone,
       "",
       {"status Wait...", "progress 0/0", "progress 600/600", "end progress", "status Redy"}},
      {"no film pages",
       &CommandFrame::MakeIndexesClicked,
       -1,
       Fault::kNone,
       "",
       {"status Wait...", "progress 0/0", "end progress", "error", "status Redy"}},
      {"stopped after the film pages", &CommandFrame::MakeIndexesClicked, 2, Fault::kCreate,
       "0_18_s.html", done_of_2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder site;
    if (c.films == 2) {
      MakeSite(site, {kSolaris, kStalker});
    } else if (c.films > 0) {
      MakeCatalogue(site, c.films);
    } else {
      site.MakeFolder("indexes");
    }
    view_.root_text = site.root();
    view_.calls.clear();
    if (c.hold != Fault::kNone) AtHold(c.hold, Utf16(c.hold_path), [&] { frame_.FormClose(); });
    (frame_.*c.click)();
    EXPECT_EQ(OutlineOfProgress(view_.calls, c.films), c.outline);
  }
}

// A run stopped at its start shows no progress at all, and so ends none.
TEST_F(CommandFrameTest, RunStoppedAtItsStartShowsNoProgress) {
  TempFolder site;
  MakeSite(site, {kSolaris});
  view_.root_text = site.root();
  view_.at_start = [&] { frame_.FormClose(); };
  frame_.MakeIndexesClicked();
  EXPECT_EQ(view_.calls, (std::vector<std::string>{"status Wait...", "status Redy"}));
}

// Where the run is when the window is closed or the session ends: at the yield at the start,
// or held by the file system at a call of `kind` on a path containing `path_part`.
struct StopCase {
  void (CommandFrame::*click)();
  bool at_start;
  Fault kind;
  std::u16string path_part;
  const char* where;
};

const StopCase kStopsThatKeepNothing[] = {
    {&CommandFrame::MakeIndexesClicked, true, Fault::kNone, u"", "at the start"},
    {&CommandFrame::MakeSearchFileClicked, true, Fault::kNone, u"", "at the start"},
    {&CommandFrame::MakeIndexesClicked, false, Fault::kRead, u"stalker.html",
     "reading a film page"},
    {&CommandFrame::MakeSearchFileClicked, false, Fault::kRead, u"stalker.html",
     "reading a film page"},
    // After the last genre page: the run still stops before it places anything.
    {&CommandFrame::MakeIndexesClicked, false, Fault::kCreate, u"0_18_s.html",
     "writing a letter page"},
    {&CommandFrame::MakeIndexesClicked, false, Fault::kCreate, u"index.html",
     "writing the home page"},
};

// Once the placing has begun it is finished: the site holds every page of the run.
const StopCase kStopsAfterThePlacingBegan[] = {
    {&CommandFrame::MakeIndexesClicked, false, Fault::kPlace, u"directors.html",
     "placing the pages"},
    {&CommandFrame::MakeSearchFileClicked, false, Fault::kPlace, u"search.txt",
     "placing the search file"},
};

TEST_F(CommandFrameTest, ClosingTheWindowDuringARunStopsItAndKeepsNothing) {
  for (const StopCase& c : kStopsThatKeepNothing) {
    SCOPED_TRACE(c.where);
    TempFolder site;
    MakeSite(site, {kSolaris, kStalker});
    const std::string before = site.Snapshot();
    view_.root_text = site.root();
    const auto close = [&] { EXPECT_TRUE(frame_.FormClose()); };
    if (c.at_start) {
      view_.at_start = close;
    } else {
      AtHold(c.kind, c.path_part, close);
    }
    (frame_.*c.click)();
    EXPECT_TRUE(view_.errors.empty());
    EXPECT_EQ(site.Snapshot(), before);
    EXPECT_FALSE(frame_.busy());
  }
}

TEST_F(CommandFrameTest, ClosingTheWindowDuringThePlacingLetsItFinish) {
  for (const StopCase& c : kStopsAfterThePlacingBegan) {
    SCOPED_TRACE(c.where);
    TempFolder site;
    MakeSite(site, {kSolaris, kStalker});
    view_.root_text = site.root();
    std::optional<bool> busy_after_close;
    AtHold(c.kind, c.path_part, [&] {
      EXPECT_TRUE(frame_.FormClose());
      busy_after_close = frame_.busy();
    });
    (frame_.*c.click)();
    // The window stays while the placing goes on.
    EXPECT_EQ(busy_after_close, true);
    EXPECT_TRUE(view_.errors.empty());
    EXPECT_TRUE(
        site.Exists(c.click == &CommandFrame::MakeIndexesClicked ? "index.html" : "search.txt"));
    EXPECT_FALSE(frame_.busy());
  }
}

// A call that fails after the window was closed ends the run as the close does: the site stays
// as it was and no message box comes up for a window that is going.
TEST_F(CommandFrameTest, ClosingTheWindowWhileAHeldCallFailsShowsNoMessage) {
  const StopCase cases[] = {
      {&CommandFrame::MakeIndexesClicked, false, Fault::kCreate, u"index.html",
       "writing the home page"},
      {&CommandFrame::MakeIndexesClicked, false, Fault::kPlace, u"directors.html",
       "placing the pages"},
      {&CommandFrame::MakeSearchFileClicked, false, Fault::kCreate, u"search.txt",
       "writing the search file"},
      {&CommandFrame::MakeSearchFileClicked, false, Fault::kPlace, u"search.txt",
       "placing the search file"},
  };
  for (const StopCase& c : cases) {
    SCOPED_TRACE(c.where);
    TempFolder site;
    MakeSite(site, {kSolaris, kStalker});
    const std::string before = site.Snapshot();
    view_.root_text = site.root();
    const int calls_before = files_.calls(c.kind);
    AtHold(c.kind, c.path_part, [&] {
      EXPECT_TRUE(frame_.FormClose());
      files_.FailFrom(c.kind, 1);  // the held call, once it goes on
    });
    (frame_.*c.click)();
    EXPECT_TRUE(files_.fired());
    EXPECT_GT(files_.calls(c.kind), calls_before);
    EXPECT_TRUE(view_.errors.empty());
    EXPECT_EQ(site.Snapshot(), before);
    EXPECT_EQ(view_.status, u"Redy");
    EXPECT_FALSE(frame_.busy());
  }
}

// A log-off or a shutdown stops the run as a close does, and the frame lets the session end
// only once the run has ended: with nothing of it kept, or with its placing finished.
TEST_F(CommandFrameTest, SessionEndWaitsUntilTheRunHasEnded) {
  struct Outcome {
    const StopCase* cases;
    size_t count;
    bool pages_kept;
  };
  for (const Outcome& outcome :
       {Outcome{kStopsThatKeepNothing, std::size(kStopsThatKeepNothing), false},
        Outcome{kStopsAfterThePlacingBegan, std::size(kStopsAfterThePlacingBegan), true}}) {
    for (size_t k = 0; k < outcome.count; ++k) {
      const StopCase& c = outcome.cases[k];
      SCOPED_TRACE(c.where);
      TempFolder site;
      MakeSite(site, {kSolaris, kStalker});
      const std::string before = site.Snapshot();
      view_.root_text = site.root();
      const char* page = c.click == &CommandFrame::MakeIndexesClicked ? "index.html" : "search.txt";
      std::optional<std::string> site_at_session_end;
      const auto end_session = [&] {
        frame_.SessionEnd();
        site_at_session_end = site.Snapshot();
      };
      if (c.at_start) {
        view_.at_start = end_session;
      } else {
        AtHold(c.kind, c.path_part, end_session);
      }
      (frame_.*c.click)();
      ASSERT_TRUE(site_at_session_end.has_value());
      // When SessionEnd() returned, the site was as the run leaves it.
      const std::string after = site.Snapshot();
      EXPECT_EQ(*site_at_session_end, after);
      if (outcome.pages_kept) {
        EXPECT_TRUE(site.Exists(page));
      } else {
        EXPECT_EQ(after, before);
      }
      EXPECT_TRUE(view_.errors.empty());
      EXPECT_FALSE(frame_.busy());
    }
  }
}

// The menu's "Make Indexes" and "Make search file" run as their buttons do.
TEST_F(CommandFrameTest, MenuCommandsRunAsTheirButtons) {
  struct Case {
    MenuCommand command;
    const char* written;
    const char* not_written;
  };
  const Case cases[] = {
      {MenuCommand::kMakeIndexes, "index.html", "search.txt"},
      {MenuCommand::kMakeSearchFile, "search.txt", "index.html"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    TempFolder site;
    MakeSite(site, {kSolaris});
    view_.root_text = site.root();
    view_.statuses_shown.clear();
    frame_.MenuChosen(c.command);
    EXPECT_TRUE(site.Exists(c.written));
    EXPECT_FALSE(site.Exists(c.not_written));
    EXPECT_EQ(view_.statuses_shown, (std::vector<std::string>{"Wait...", "Redy"}));
    EXPECT_TRUE(view_.errors.empty());
  }
  EXPECT_TRUE(view_.publish_dialogs.empty());
}

// "Publish…" opens the dialog for the site that Text1 names, normalised as a command takes it;
// a folder that is no site is reported as the commands report it, and no dialog opens.
TEST_F(CommandFrameTest, MenuPublishOpensTheDialogForTheSiteOfTheBox) {
  TempFolder site;
  MakeSite(site, {kSolaris});
  std::u16string root = site.root();
  root.pop_back();
  view_.root_text = root;
  frame_.MenuChosen(MenuCommand::kPublish);
  EXPECT_EQ(view_.publish_dialogs, std::vector<std::u16string>{site.root()});
  EXPECT_EQ(view_.root_text, site.root());
  EXPECT_TRUE(view_.errors.empty());
  EXPECT_TRUE(view_.statuses_shown.empty());
  EXPECT_FALSE(frame_.busy());

  view_.publish_dialogs.clear();
  TempFolder no_site;
  no_site.MakeFolder("indexes");
  view_.root_text = no_site.root();
  frame_.MenuChosen(MenuCommand::kPublish);
  EXPECT_TRUE(view_.publish_dialogs.empty());
  ASSERT_EQ(view_.errors.size(), 1u);
  EXPECT_NE(view_.errors[0].find(Utf8(no_site.root()) + "files"), std::string::npos)
      << view_.errors[0];
}

// While a command runs, the menu's commands do nothing, as the buttons do.
TEST_F(CommandFrameTest, MenuCommandsDuringARunDoNothing) {
  TempFolder site;
  MakeSite(site, {kSolaris, kStalker});
  view_.root_text = site.root();
  AtHold(Fault::kRead, u"stalker.html", [&] {
    for (const MenuItem& item : kFormMenu) frame_.MenuChosen(item.command);
  });
  frame_.MakeIndexesClicked();
  EXPECT_TRUE(view_.publish_dialogs.empty());
  EXPECT_FALSE(site.Exists("search.txt"));
  EXPECT_EQ(view_.statuses_shown, (std::vector<std::string>{"Wait...", "Redy"}));
  EXPECT_TRUE(view_.errors.empty());
}

TEST_F(CommandFrameTest, ClosingTheWindowWithoutARunLetsItGo) {
  EXPECT_TRUE(frame_.FormClose());
  EXPECT_FALSE(frame_.busy());
  EXPECT_TRUE(view_.statuses_shown.empty());
}

TEST_F(CommandFrameTest, SessionEndWithoutARunReturnsAtOnce) {
  frame_.SessionEnd();
  EXPECT_EQ(view_.waits, 0);
  EXPECT_FALSE(frame_.busy());
  EXPECT_TRUE(view_.statuses_shown.empty());
}

}  // namespace
}  // namespace orvandex
