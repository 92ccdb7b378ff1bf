// The behaviour that every window of the program shows its user, written once as a typed test
// suite over a WindowDriver: the layout and the captions, the focus order, the probe, each
// button, a failed command, and what clicks, a close and the end of the session do during a
// run. A window's test file instantiates it with its driver:
//   INSTANTIATE_TYPED_TEST_SUITE_P(Qt, WindowContract, QtWindowDriver);
// Include it in one file of a test program only.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

#include "frame/form_layout.h"
#include "platform/codec.h"
#include "platform/default_root_folder.h"
#include "platform/paths.h"
#include "test_support/film_page.h"
#include "test_support/site_folder.h"
#include "test_support/temp_folder.h"
#include "test_support/window_driver.h"

namespace orvandex::test_support {

template <typename Driver>
class WindowContract : public ::testing::Test {
  static_assert(std::is_base_of_v<WindowDriver, Driver>);

 protected:
  Driver driver_;
  WindowDriver& window_ = driver_;
};

TYPED_TEST_SUITE_P(WindowContract);

namespace window_contract {

inline const FilmFile kSolaris{"solaris.html", u"Солярис", u"Solaris", u"0"};
inline const FilmFile kStalker{"stalker.html", u"Stalker", u"Сталкер", u"1"};

// Pixels at 96 dots per inch for a length in twips (15 twips to the pixel), rounded.
inline int Px(int twips) { return (twips + 7) / 15; }

// Where a run may be held: at each stage the window goes on handling its events.
struct HeldRun {
  ControlId button;
  WindowDriver::Fault kind;
  std::u16string path_part;
  const char* stage;
};

inline const HeldRun kStagesOfARun[] = {
    {ControlId::kCommand2, WindowDriver::Fault::kRead, u"stalker.html", "reading the film pages"},
    {ControlId::kCommand2, WindowDriver::Fault::kCreate, u"0_18_s.html",
     "writing the letter pages"},
    {ControlId::kCommand2, WindowDriver::Fault::kPlace, u"directors.html", "placing the pages"},
    {ControlId::kCommand3, WindowDriver::Fault::kRead, u"stalker.html", "reading the film pages"},
    {ControlId::kCommand3, WindowDriver::Fault::kPlace, u"search.txt", "placing the search file"},
};

// The page that shows that the command of `button` has written the site.
inline const char* PageOf(ControlId button) {
  return button == ControlId::kCommand2 ? "index.html" : "search.txt";
}

}  // namespace window_contract

TYPED_TEST_P(WindowContract, WindowAndControlsStandWhereTheLayoutPutsThemWithTheirCaptions) {
  using window_contract::Px;
  WindowDriver& window = this->window_;
  ASSERT_EQ(window.DotsPerInch(), 96.0);
  EXPECT_EQ(window.Caption(), u"Orvandex");
  EXPECT_EQ(window.ClientArea(), (PixelRect{0, 0, Px(6030), Px(1635)}));
  struct Case {
    ControlId id;
    std::u16string caption;
    int left, top, width, height;  // twips
  };
  const Case cases[] = {
      {ControlId::kLabel1, u"Index File Folder %", 120, 120, 5775, 255},
      {ControlId::kCommand1, u"Select", 120, 360, 1455, 255},
      {ControlId::kText1, DefaultRootFolder(), 1680, 360, 4215, 285},
      {ControlId::kLabel2, u"Files Folder must be %\\files", 120, 720, 5775, 255},
      {ControlId::kLabel4, u"Index Files Folder must be %\\indexes", 120, 960, 5775, 255},
      {ControlId::kCommand2, u"Make Indexes", 120, 1320, 1455, 255},
      {ControlId::kLabel5, u"Redy", 2400, 1320, 1215, 255},
      {ControlId::kCommand3, u"Make search file", 4440, 1320, 1455, 255},
      {ControlId::kText2, u"\"", 240, 5400, 375, 285},
      {ControlId::kLabel3, u"34", 720, 5400, 375, 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(LayoutOf(c.id).name);
    EXPECT_EQ(window.PlaceOf(c.id), (PixelRect{Px(c.left), Px(c.top), Px(c.width), Px(c.height)}));
    EXPECT_EQ(window.Text(c.id), c.caption);
  }
}

TYPED_TEST_P(WindowContract, FocusStartsOnSelectAndTabFollowsTheFocusOrder) {
  WindowDriver& window = this->window_;
  EXPECT_EQ(window.Focused(), ControlId::kCommand1);
  std::vector<std::string> order;
  ControlId control = ControlId::kCommand1;
  for (int k = 0; k < 6; ++k) {
    order.push_back(LayoutOf(control).name);
    control = window.NextInTabOrder(control);
  }
  EXPECT_EQ(order, (std::vector<std::string>{"Command1", "Text1", "Command2", "Text2", "Command3",
                                             "Command1"}));
}

TYPED_TEST_P(WindowContract, TypingIntoTheProbeShowsTheWindows1251CodeOfTheFirstCharacter) {
  WindowDriver& window = this->window_;
  struct Case {
    std::u16string typed;
    std::u16string code;
  };
  const Case cases[] = {{u"Az", u"65"}, {u"Аист", u"192"}, {u"", u""}};
  for (const Case& c : cases) {
    window.Type(ControlId::kText2, c.typed);
    EXPECT_EQ(window.Text(ControlId::kLabel3), c.code) << Utf8(c.typed);
  }
}

TYPED_TEST_P(WindowContract, SelectPutsTheChosenFolderIntoTheBox) {
  WindowDriver& window = this->window_;
  TempFolder chosen;
  const std::u16string folder = chosen.root();  // with its final separator
  window.SetText(ControlId::kText1, u"no such folder");
  window.AnswerChooser(folder.substr(0, folder.size() - 1));
  window.Click(ControlId::kCommand1);
  EXPECT_EQ(window.Text(ControlId::kText1), folder);
  // The box's folder does not exist: the chooser opens where it likes.
  EXPECT_EQ(window.ChooserStarts(), std::vector<std::u16string>{u""});
}

TYPED_TEST_P(WindowContract, EachCommandButtonWritesTheSite) {
  WindowDriver& window = this->window_;
  TempFolder site;
  MakeSite(site, {window_contract::kSolaris});
  std::u16string root = site.root();
  root.pop_back();  // no final separator: the command adds it
  window.SetText(ControlId::kText1, root);
  window.Click(ControlId::kCommand3);
  EXPECT_EQ(site.Read("search.txt"), PageBytes({u"Солярис; Solaris"}));
  EXPECT_EQ(window.Text(ControlId::kText1), site.root());
  window.Click(ControlId::kCommand2);
  EXPECT_TRUE(site.Exists("index.html"));
  EXPECT_NE(site.Read("indexes/ask.html")
                .find(PageBytes({u"<A href=\"../files/solaris.html\">Солярис</A><br>"})),
            std::string::npos);
  EXPECT_TRUE(window.Errors().empty());
  EXPECT_EQ(window.Text(ControlId::kLabel5), u"Redy");
}

// A root pasted with the quotes of Explorer's "Copy as path" is the site: no Windows name holds
// a double quote.
TYPED_TEST_P(WindowContract, PastedRootFolderInQuotesIsTheSiteOnWindows) {
  if (NativePathForm() != PathForm::kWindows) {
    GTEST_SKIP() << "a double quote is a character of a name on POSIX";
  }
  WindowDriver& window = this->window_;
  TempFolder site;
  MakeSite(site, {window_contract::kSolaris});
  std::u16string root = site.root();
  root.pop_back();
  window.SetText(ControlId::kText1, u"\"" + root + u"\"");
  window.Click(ControlId::kCommand3);
  EXPECT_EQ(site.Read("search.txt"), PageBytes({u"Солярис; Solaris"}));
  EXPECT_EQ(window.Text(ControlId::kText1), site.root());
  EXPECT_TRUE(window.Errors().empty());
}

TYPED_TEST_P(WindowContract, StatusShowsWaitDuringARun) {
  WindowDriver& window = this->window_;
  TempFolder site;
  MakeSite(site, {window_contract::kSolaris});
  window.SetText(ControlId::kText1, site.root());
  std::u16string status_at_start;
  window.ClickAndActAtStart(ControlId::kCommand3,
                            [&] { status_at_start = window.Text(ControlId::kLabel5); });
  EXPECT_EQ(status_at_start, u"Wait...");
  EXPECT_EQ(window.Text(ControlId::kLabel5), u"Redy");
}

TYPED_TEST_P(WindowContract, ClicksDuringARunAreIgnored) {
  WindowDriver& window = this->window_;
  TempFolder site;
  MakeSite(site, {window_contract::kSolaris, window_contract::kStalker});
  window.SetText(ControlId::kText1, site.root());
  window.AnswerChooser(u"elsewhere");
  window.ClickAndActAtStart(ControlId::kCommand3, [&] {
    window.Click(ControlId::kCommand2);
    window.Click(ControlId::kCommand1);
  });
  EXPECT_TRUE(site.Exists("search.txt"));
  EXPECT_FALSE(site.Exists("index.html"));
  EXPECT_TRUE(window.ChooserStarts().empty());
  EXPECT_EQ(window.Text(ControlId::kText1), site.root());
  EXPECT_FALSE(window.Busy());
}

TYPED_TEST_P(WindowContract, FailedCommandShowsItsMessageBox) {
  WindowDriver& window = this->window_;
  TempFolder site;  // without "files"
  window.SetText(ControlId::kText1, site.root());
  window.Click(ControlId::kCommand3);
  const std::vector<std::u16string> errors = window.Errors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find(site.root() + u"files"), std::u16string::npos) << Utf8(errors[0]);
  EXPECT_EQ(window.Text(ControlId::kLabel5), u"Redy");
}

TYPED_TEST_P(WindowContract, ClosingTheWindowAtTheStartOfARunStopsItAndKeepsNothing) {
  WindowDriver& window = this->window_;
  TempFolder site;
  MakeSite(site, {window_contract::kSolaris, window_contract::kStalker});
  const std::string before = site.Snapshot();
  window.SetText(ControlId::kText1, site.root());
  window.ClickAndActAtStart(ControlId::kCommand2, [&] { window.Close(); });
  EXPECT_FALSE(window.IsOpen());
  EXPECT_TRUE(window.Errors().empty());
  EXPECT_EQ(site.Snapshot(), before);
  EXPECT_FALSE(window.Busy());
}

TYPED_TEST_P(WindowContract, WindowAnswersAtEachStageOfARun) {
  WindowDriver& window = this->window_;
  for (const window_contract::HeldRun& c : window_contract::kStagesOfARun) {
    SCOPED_TRACE(c.stage);
    TempFolder site;
    MakeSite(site, {window_contract::kSolaris, window_contract::kStalker});
    window.SetText(ControlId::kText1, site.root());
    int answered = 0;
    std::u16string status_while_held;
    EXPECT_TRUE(window.ClickAndActWhileHeld(c.button, c.kind, c.path_part, [&] {
      for (int ping = 0; ping < 3; ++ping) answered += window.Answers() ? 1 : 0;
      status_while_held = window.Text(ControlId::kLabel5);
    }));
    EXPECT_EQ(answered, 3);
    EXPECT_EQ(status_while_held, u"Wait...");
    EXPECT_TRUE(site.Exists(window_contract::PageOf(c.button)));
    EXPECT_TRUE(window.Errors().empty());
    EXPECT_EQ(window.Text(ControlId::kLabel5), u"Redy");
  }
}

// A close during the run: the window stays until the run has ended, then goes. Before the
// placing the run keeps nothing; once the placing has begun it is finished.
TYPED_TEST_P(WindowContract, ClosingTheWindowDuringARunLetsItEndFirst) {
  WindowDriver& window = this->window_;
  for (const window_contract::HeldRun& c : window_contract::kStagesOfARun) {
    SCOPED_TRACE(c.stage);
    window.OpenAgain();
    TempFolder site;
    MakeSite(site, {window_contract::kSolaris, window_contract::kStalker});
    const std::string before = site.Snapshot();
    window.SetText(ControlId::kText1, site.root());
    bool stayed = false;
    EXPECT_TRUE(window.ClickAndActWhileHeld(c.button, c.kind, c.path_part, [&] {
      window.Close();
      stayed = window.IsOpen();
    }));
    EXPECT_TRUE(stayed);
    EXPECT_FALSE(window.IsOpen());
    EXPECT_TRUE(window.Errors().empty());
    if (c.kind == WindowDriver::Fault::kPlace) {
      EXPECT_TRUE(site.Exists(window_contract::PageOf(c.button)));
    } else {
      EXPECT_EQ(site.Snapshot(), before);
    }
    EXPECT_FALSE(window.Busy());
  }
}

// The system says that the session ends (log-off, shutdown): the window stops the run as a
// close does and answers only once the run has ended, with the site holding all of the run's
// pages or none.
TYPED_TEST_P(WindowContract, SessionEndWaitsUntilTheRunHasEnded) {
  WindowDriver& window = this->window_;
  const std::vector<std::string> ways = window.SessionEndWays();
  ASSERT_FALSE(ways.empty());
  for (size_t way = 0; way < ways.size(); ++way) {
    for (const window_contract::HeldRun& c : window_contract::kStagesOfARun) {
      SCOPED_TRACE(ways[way] + ", " + c.stage);
      TempFolder site;
      MakeSite(site, {window_contract::kSolaris, window_contract::kStalker});
      const std::string before = site.Snapshot();
      window.SetText(ControlId::kText1, site.root());
      std::optional<bool> may_end;
      std::string site_at_answer;
      EXPECT_TRUE(window.ClickAndActWhileHeld(c.button, c.kind, c.path_part, [&] {
        may_end = window.EndSession(way, [&] { site_at_answer = site.Snapshot(); });
      }));
      ASSERT_EQ(may_end, true);
      EXPECT_EQ(site_at_answer, site.Snapshot());
      if (c.kind == WindowDriver::Fault::kPlace) {
        EXPECT_TRUE(site.Exists(window_contract::PageOf(c.button)));
      } else {
        EXPECT_EQ(site.Snapshot(), before);
      }
      EXPECT_TRUE(window.Errors().empty());
      EXPECT_EQ(window.Text(ControlId::kLabel5), u"Redy");
    }
  }
}

REGISTER_TYPED_TEST_SUITE_P(WindowContract,
                            WindowAndControlsStandWhereTheLayoutPutsThemWithTheirCaptions,
                            FocusStartsOnSelectAndTabFollowsTheFocusOrder,
                            TypingIntoTheProbeShowsTheWindows1251CodeOfTheFirstCharacter,
                            SelectPutsTheChosenFolderIntoTheBox, EachCommandButtonWritesTheSite,
                            PastedRootFolderInQuotesIsTheSiteOnWindows, StatusShowsWaitDuringARun,
                            ClicksDuringARunAreIgnored, FailedCommandShowsItsMessageBox,
                            ClosingTheWindowAtTheStartOfARunStopsItAndKeepsNothing,
                            WindowAnswersAtEachStageOfARun,
                            ClosingTheWindowDuringARunLetsItEndFirst,
                            SessionEndWaitsUntilTheRunHasEnded);

}  // namespace orvandex::test_support
