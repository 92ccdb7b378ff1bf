/*
 * Drives a shown window through fake dialogs and temporary sites, and checks its layout, its
 * character code probe and its commands by what they leave on screen and on disk. The fixture
 * builds a fresh window for each test; a command test lays out a site, puts its root into Text1
 * and clicks a button. A click returns only when the command has ended, so the checks after it see
 * the finished result. To act in the middle of a run, a test calls AtYield before the click, and
 * the run's own event processing delivers the action.
 */
#include "app/form1.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/form1_dialogs.h"
#include "platform/codec.h"
#include "platform/default_root_folder.h"
#include "test_support/film_page.h"
#include "test_support/temp_folder.h"

namespace orvandex {
namespace {

using testing::PageBytes;
using testing::QualityLine;
using testing::SecondTitleLine;
using testing::TempFolder;
using testing::TitleLine;

// Answers the window's dialogs as a test tells it and records what was asked.
class FakeDialogs : public Form1Dialogs {
 public:
  // Returns at once instead of opening a modal dialog, so that click() can run to its end with no
  // user. The start folder is recorded before the answer is given, so cancelled choosers are
  // counted too.
  std::optional<QString> ChooseFolder(QWidget*, const QString& start) override {
    chooser_starts.push_back(start);
    return chosen_folder;
  }
  void ShowError(QWidget*, const QString& text) override { errors.push_back(text); }

  std::optional<QString> chosen_folder;  // nothing: the chooser is cancelled
  std::vector<QString> chooser_starts;
  std::vector<QString> errors;
};

QString Q(std::u16string_view text) { return QString::fromStdU16String(std::u16string(text)); }

// The bytes of one line of an output file: Windows-1251 and CR LF.
std::string LineBytes(std::u16string_view line) { return EncodeCp1251(line) + "\r\n"; }

// A film page with a title, a second title and a quality code.
struct Film {
  std::string file_name;
  std::u16string title;
  std::u16string second_title;
  // Decides which page lists the film: in these tests "0" leads to ask.html and "1" to
  // translate.html.
  std::u16string quality;
};

// Makes a site in `site`: the film folder with `films` and the empty index folder.
void MakeSite(const TempFolder& site, std::initializer_list<Film> films) {
  // Make Indexes fails when either folder is missing, so both are made even for a site without
  // films.
  site.MakeFolder("files");
  site.MakeFolder("indexes");
  for (const Film& film : films) {
    // The title line stands before the quality line because the quality rule copies the title that
    // the page has given so far; the other way round it would copy an empty one.
    site.Write("files/" + film.file_name,
               PageBytes({TitleLine(film.title), SecondTitleLine(film.second_title),
                          QualityLine(film.quality)}));
  }
}

// The two films differ in first letter and in quality: Солярис goes to the page of its Cyrillic
// letter and to ask.html, Stalker to the symbol page and to translate.html. A film put on the
// wrong page therefore shows up.
const Film kSolaris{"solaris.html", u"Солярис", u"Solaris", u"0"};
const Film kStalker{"stalker.html", u"Stalker", u"Сталкер", u"1"};

class Form1Test : public ::testing::Test {
 protected:
  Form1Test() : form_(dialogs_) {
    form_.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&form_));
  }

  template <typename Control>
  Control* Find(const char* name) {
    auto* control = form_.findChild<Control*>(QString::fromUtf8(name));
    EXPECT_NE(control, nullptr) << name;
    return control;
  }
  QPushButton* Button(const char* name) { return Find<QPushButton>(name); }
  QLineEdit* Box(const char* name) { return Find<QLineEdit>(name); }
  QLabel* Label(const char* name) { return Find<QLabel>(name); }

  QString Status() { return Label("Label5")->text(); }

  // Runs `action` at the `n`-th time the window processes its events from now on (the first is
  // the yield at the start of a command): each hop posts the next one, and one yield delivers
  // one hop. The test fails when an action has not run by its end.
  void AtYield(int n, std::function<void()> action) {
    // Counted up when registered and down when the action starts, so TearDown can tell when a run
    // had fewer yields than its test expected.
    ++actions_->pending;
    PostHop(actions_, n, std::move(action));
  }

  void TearDown() override {
    EXPECT_EQ(actions_->pending, 0) << "an action did not reach its yield";
    // The hops share this state through a shared_ptr, so one that is delivered after the fixture
    // is gone still reads a valid flag and then leaves its action alone: the action may refer to
    // locals of a test that has ended.
    actions_->live = false;  // hops still queued do nothing now
  }
  void SetRootFolder(const std::u16string& text) { Box("Text1")->setText(Q(text)); }

  // The window keeps a reference to the dialogs, so they are declared first: they are built before
  // it and destroyed after it.
  FakeDialogs dialogs_;
  Form1 form_;

 private:
  struct YieldActions {
    bool live = true;
    int pending = 0;
  };

  // Queues one event on the application object. With n = 3 the first delivery posts n = 2, the
  // second posts n = 1 and the third runs the action, which therefore waits for the third yield.
  static void PostHop(std::shared_ptr<YieldActions> actions, int n, std::function<void()> action) {
    QMetaObject::invokeMethod(
        qApp,
        [actions, n, action = std::move(action)] {
          if (!actions->live) return;
          if (n > 1) {
            PostHop(actions, n - 1, action);
            return;
          }
          --actions->pending;
          action();
        },
        Qt::QueuedConnection);
  }

  std::shared_ptr<YieldActions> actions_ = std::make_shared<YieldActions>();
};

// Pixels at 96 dots per inch for a length in twips (15 twips to the pixel).
int Px(int twips) { return static_cast<int>(std::lround(twips / 15.0)); }

TEST_F(Form1Test, ControlsStandWhereTheLayoutPutsThemWithTheirCaptions) {
  // Px holds only at 96 dots per inch, so the test stops here at another resolution rather than
  // report the controls as misplaced.
  ASSERT_EQ(form_.screen()->logicalDotsPerInch(), 96.0);
  struct Case {
    const char* name;
    QString caption;
    int left, top, width, height;  // twips
  };
  const Case cases[] = {
      {"Label1", "Index File Folder %", 120, 120, 5775, 255},
      {"Command1", "Select", 120, 360, 1455, 255},
      {"Text1", Q(DefaultRootFolder()), 1680, 360, 4215, 285},
      {"Label2", "Files Folder must be %\\files", 120, 720, 5775, 255},
      {"Label4", "Index Files Folder must be %\\indexes", 120, 960, 5775, 255},
      {"Command2", "Make Indexes", 120, 1320, 1455, 255},
      {"Label5", "Redy", 2400, 1320, 1215, 255},
      {"Command3", "Make search file", 4440, 1320, 1455, 255},
      {"Text2", "\"", 240, 5400, 375, 285},
      {"Label3", "34", 720, 5400, 375, 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget* control = Find<QWidget>(c.name);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->geometry(), QRect(Px(c.left), Px(c.top), Px(c.width), Px(c.height)));
    QString caption;
    if (auto* label = qobject_cast<QLabel*>(control)) caption = label->text();
    if (auto* button = qobject_cast<QPushButton*>(control)) caption = button->text();
    if (auto* box = qobject_cast<QLineEdit*>(control)) caption = box->text();
    EXPECT_EQ(caption, c.caption);
  }
}

TEST_F(Form1Test, WindowHasAFixedSizeTheCaptionAndOnlyTheCloseBox) {
  EXPECT_EQ(form_.objectName(), "Form1");
  EXPECT_EQ(form_.windowTitle(), "Orvandex");
  EXPECT_EQ(form_.size(), QSize(Px(6030), Px(1635)));
  EXPECT_EQ(form_.minimumSize(), form_.size());
  EXPECT_EQ(form_.maximumSize(), form_.size());
  const Qt::WindowFlags flags = form_.windowFlags();
  EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
  EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
  EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
  EXPECT_FALSE(form_.windowIcon().isNull());
  // An icon can be non-null and still have nothing to draw, so a pixmap is asked for as well.
  EXPECT_FALSE(form_.windowIcon().pixmap(32, 32).isNull());
}

TEST_F(Form1Test, LoadFillsTheLetterTable) {
  const LetterTable& letters = form_.catalog().letters;
  EXPECT_EQ(letters.rows[0].page_file, u"0_01_symb.html");
  EXPECT_EQ(letters.rows[29].page_file, u"0_29_ya.html");
  EXPECT_EQ(letters.rows[29].letter_label, u"Я");
  EXPECT_EQ(letters.rows[29].letter_count, u"");
}

TEST_F(Form1Test, ProbeLiesBelowTheVisibleArea) {
  // At 96 dots per inch the probe starts at 5400 / 15 = 360 pixels, while the window is 1635 / 15
  // = 109 pixels high and cannot be enlarged.
  EXPECT_GE(Box("Text2")->geometry().top(), form_.height());
  EXPECT_GE(Label("Label3")->geometry().top(), form_.height());
}

TEST_F(Form1Test, StatusLabelIsCentredOnTheHighlightColour) {
  QLabel* status = Label("Label5");
  EXPECT_TRUE(status->alignment().testFlag(Qt::AlignHCenter));
  // A label does not paint its own background by default; without this flag the highlight colour
  // in the palette would not show.
  EXPECT_TRUE(status->autoFillBackground());
  EXPECT_EQ(status->palette().color(status->backgroundRole()),
            form_.palette().color(QPalette::Highlight));
}

TEST_F(Form1Test, EveryCaptionFitsItsControl) {
  // A button or a text box keeps at least a one-pixel frame around its text.
  constexpr int kFrame = 1;
  struct Case {
    const char* name;
    QString text;  // empty: the control's own caption
  };
  const Case labels[] = {
      {"Label1", {}}, {"Label2", {}}, {"Label4", {}}, {"Label5", "Redy"}, {"Label5", "Wait..."}};
  for (const Case& c : labels) {
    QLabel* label = Label(c.name);
    const QFontMetrics metrics(label->font());
    const QString text = c.text.isEmpty() ? label->text() : c.text;
    EXPECT_LE(metrics.horizontalAdvance(text), label->width()) << text.toStdString();
    EXPECT_LE(metrics.height(), label->height()) << text.toStdString();
  }
  for (const char* name : {"Command1", "Command2", "Command3"}) {
    QPushButton* button = Button(name);
    const QFontMetrics metrics(button->font());
    // The frame counts on both sides: Command1 is 1455 / 15 = 97 pixels wide, which leaves 95 for
    // its caption.
    EXPECT_LE(metrics.horizontalAdvance(button->text()) + 2 * kFrame, button->width()) << name;
    EXPECT_LE(metrics.height() + 2 * kFrame, button->height()) << name;
  }
  const QFontMetrics metrics(Box("Text1")->font());
  EXPECT_LE(metrics.height() + 2 * kFrame, Box("Text1")->height());
}

TEST_F(Form1Test, FocusStartsOnSelectAndTabFollowsTheFocusOrder) {
  EXPECT_EQ(form_.focusWidget(), Button("Command1"));
  std::vector<QString> order;
  QWidget* widget = Button("Command1");
  // Six steps over five controls: the sixth must be Command1 again, which shows that the tab chain
  // closes. The inner loop passes over widgets, such as labels, that take no tab focus.
  for (int i = 0; i < 6; ++i) {
    order.push_back(widget->objectName());
    do {
      widget = widget->nextInFocusChain();
    } while (!(widget->focusPolicy() & Qt::TabFocus));
  }
  EXPECT_EQ(order, (std::vector<QString>{"Command1", "Text1", "Command2", "Text2", "Command3",
                                         "Command1"}));
}

TEST_F(Form1Test, ProbeShowsTheWindows1251CodeOfTheFirstCharacter) {
  struct Case {
    QString text;
    QString code;
  };
  const Case cases[] = {
      {Q(u"А"), "192"},     // Cyrillic capital A
      {"A", "65"},          // Latin capital A
      {Q(u"Аист"), "192"},  // what follows the first character changes nothing
      {"Abc", "65"},        // the same for a Latin first character
      {Q(u"я"), "255"},     // the last code of the code page
      {Q(u"€"), "136"},     // a code page character outside both alphabets
      {"", ""},             // no first character
      {Q(u"中"), ""},       // no code in Windows-1251
      {"\"", "34"},         // the initial text
  };
  // All cases share one box, so the empty text must also clear the 136 left by the case before it.
  // The initial text comes last, when the box holds something else, because setting an unchanged
  // text sends no change signal.
  for (const Case& c : cases) {
    Box("Text2")->setText(c.text);
    EXPECT_EQ(Label("Label3")->text(), c.code) << c.text.toStdString();
  }
}

TEST_F(Form1Test, TypingIntoTheProbeUpdatesTheCode) {
  // The box is emptied first, so that the typed A becomes its first character; the z after it must
  // leave the code alone.
  Box("Text2")->clear();
  QTest::keyClicks(Box("Text2"), "Az");
  EXPECT_EQ(Label("Label3")->text(), "65");
}

TEST_F(Form1Test, SelectPutsTheChosenFolderWithAFinalSeparatorIntoTheBox) {
  struct Case {
    std::optional<QString> chosen;
    QString box_after;
  };
  const Case cases[] = {
      {"/srv/www/dorvetta", "/srv/www/dorvetta/"},
      {"/srv/www/dorvetta/", "/srv/www/dorvetta/"},
      {"/", "/"},
      {std::nullopt, "/before/"},  // cancelled: the box keeps its text
  };
  for (const Case& c : cases) {
    SetRootFolder(u"/before/");
    dialogs_.chosen_folder = c.chosen;
    Button("Command1")->click();
    EXPECT_EQ(Box("Text1")->text(), c.box_after);
  }
  // The cancelled case counts too: the chooser opens once for each click.
  EXPECT_EQ(dialogs_.chooser_starts.size(), std::size(cases));
  EXPECT_EQ(Status(), "Redy");
}

TEST_F(Form1Test, SelectStartsInTheFolderOfTheBoxWhenItExists) {
  TempFolder site;
  SetRootFolder(site.root());
  Button("Command1")->click();
  SetRootFolder(site.root() + u"missing/");
  Button("Command1")->click();
  // A folder that does not exist is not passed on: the chooser gets an empty start instead. Both
  // choosers are cancelled, as chosen_folder is left unset.
  EXPECT_EQ(dialogs_.chooser_starts, (std::vector<QString>{Q(site.root()), QString()}));
}

TEST_F(Form1Test, MakeSearchFileWritesTheSearchFileOfTheNormalisedRootFolder) {
  TempFolder site;
  MakeSite(site, {kSolaris});
  std::u16string root = site.root();
  root.pop_back();  // no final separator: the command adds it
  SetRootFolder(root);
  Button("Command3")->click();
  // The command writes the normalised root back into the box, so the user sees the folder it
  // worked on.
  EXPECT_EQ(Box("Text1")->text(), Q(site.root()));
  EXPECT_EQ(site.Read("search.txt"), LineBytes(u"Солярис; Solaris"));
  EXPECT_EQ(Status(), "Redy");
  EXPECT_EQ(form_.busy(), 0);
  EXPECT_TRUE(dialogs_.errors.empty());
}

TEST_F(Form1Test, MakeIndexesWritesTheSiteIndexes) {
  TempFolder site;
  MakeSite(site, {kSolaris, kStalker});
  SetRootFolder(site.root());
  Button("Command2")->click();
  EXPECT_TRUE(dialogs_.errors.empty());
  EXPECT_EQ(Status(), "Redy");
  EXPECT_EQ(form_.busy(), 0);

  const std::string solaris_link = LineBytes(u"<A href=\"../files/solaris.html\">Солярис</A><br>");
  const std::string stalker_link = LineBytes(u"<A href=\"../files/stalker.html\">Stalker</A><br>");
  // Quality 0 puts a film in ask.html and quality 1 in translate.html; the search for the absent
  // link shows that a film is not listed regardless of its code.
  const std::string ask = site.Read("indexes/ask.html");
  EXPECT_NE(ask.find(solaris_link), std::string::npos);
  EXPECT_EQ(ask.find(stalker_link), std::string::npos);
  EXPECT_NE(site.Read("indexes/translate.html").find(stalker_link), std::string::npos);
  // "С" is row 18 of the letter table; a Latin first letter goes to the symbol page.
  EXPECT_NE(site.Read("indexes/0_18_s.html").find(solaris_link), std::string::npos);
  EXPECT_NE(site.Read("indexes/0_01_symb.html").find(stalker_link), std::string::npos);
  for (const LetterRow& row : form_.catalog().letters.rows) {
    EXPECT_TRUE(site.Exists("indexes/" + Utf8(row.page_file))) << Utf8(row.page_file);
  }
  EXPECT_EQ(form_.catalog().letters.rows[18].letter_count, u"1");
  EXPECT_EQ(form_.catalog().letters.rows[0].letter_count, u"1");
  EXPECT_TRUE(site.Exists("indexes/directors.html"));
  EXPECT_TRUE(site.Exists("indexes/genere.html"));
  EXPECT_TRUE(site.Exists("index.html"));
}

TEST_F(Form1Test, ClicksDuringARunDoNothing) {
  TempFolder site;
  MakeSite(site, {kSolaris, kStalker});
  SetRootFolder(site.root());
  dialogs_.chosen_folder = "/elsewhere";
  QString status_at_second_yield;
  int busy_at_second_yield = -1;
  // Delivered at the yield at the start of the run.
  AtYield(1, [&] {
    Button("Command2")->click();
    Button("Command1")->click();
    Button("Command3")->click();
  });
  AtYield(2, [&] {
    status_at_second_yield = Status();
    busy_at_second_yield = form_.busy();
  });
  Button("Command2")->click();
  EXPECT_EQ(status_at_second_yield, "Wait...");
  EXPECT_EQ(busy_at_second_yield, 1);
  // A Select that got through would have opened the chooser and put the folder prepared above into
  // the box; a Make search file would have left search.txt.
  EXPECT_TRUE(dialogs_.chooser_starts.empty());
  EXPECT_EQ(Box("Text1")->text(), Q(site.root()));
  EXPECT_FALSE(site.Exists("search.txt"));
  EXPECT_TRUE(site.Exists("index.html"));
  EXPECT_EQ(Status(), "Redy");
  EXPECT_EQ(form_.busy(), 0);
}

TEST_F(Form1Test, RootFolderTypedDuringARunIsForTheNextCommand) {
  TempFolder first;
  TempFolder second;
  MakeSite(first, {kSolaris});
  MakeSite(second, {kStalker});
  SetRootFolder(first.root());
  // At the second yield the run has already taken its root, so the new text neither redirects it
  // nor is overwritten when it ends.
  AtYield(2, [&] { SetRootFolder(second.root()); });
  Button("Command3")->click();
  EXPECT_EQ(first.Read("search.txt"), LineBytes(u"Солярис; Solaris"));
  EXPECT_FALSE(second.Exists("search.txt"));
  EXPECT_EQ(Box("Text1")->text(), Q(second.root()));

  Button("Command3")->click();
  EXPECT_EQ(second.Read("search.txt"), LineBytes(u"Stalker; Сталкер"));
}

TEST_F(Form1Test, FailedCommandShowsTheErrorAndReturnsToIdle) {
  struct Case {
    const char* button;
    const char* present_folder;  // the other one is missing
    const char* missing_folder;
  };
  const Case cases[] = {
      {"Command2", "indexes", "files"},
      {"Command2", "files", "indexes"},
      {"Command3", "indexes", "files"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.button) + " without " + c.missing_folder);
    TempFolder site;
    site.MakeFolder(c.present_folder);
    // Taken before the click, to show that a failing command leaves the site as it found it, with
    // no partly written file.
    const std::string before = site.Snapshot();
    SetRootFolder(site.root());
    dialogs_.errors.clear();
    Button(c.button)->click();
    ASSERT_EQ(dialogs_.errors.size(), 1u);
    EXPECT_TRUE(dialogs_.errors[0].contains(Q(site.root() + Utf16(c.missing_folder))))
        << dialogs_.errors[0].toStdString();
    EXPECT_EQ(Status(), "Redy");
    EXPECT_EQ(form_.busy(), 0);
    EXPECT_EQ(site.Snapshot(), before);

    // The window is idle again: the next command runs.
    site.MakeFolder(c.missing_folder);
    dialogs_.errors.clear();
    Button(c.button)->click();
    EXPECT_TRUE(dialogs_.errors.empty());
  }
}

TEST_F(Form1Test, ClosingTheWindowDuringARunStopsItAndKeepsNothing) {
  struct Case {
    const char* button;
    int yield;  // 3: after the first film page
  };
  for (const Case& c : {Case{"Command2", 3}, Case{"Command3", 3}, Case{"Command2", 1}}) {
    SCOPED_TRACE(std::string(c.button) + " closed at yield " + std::to_string(c.yield));
    TempFolder site;
    MakeSite(site, {kSolaris, kStalker});
    const std::string before = site.Snapshot();
    SetRootFolder(site.root());
    // The previous case closed the window, so it is shown again; the object itself lives on in the
    // fixture.
    form_.show();
    AtYield(c.yield, [&] { form_.close(); });
    Button(c.button)->click();
    EXPECT_FALSE(form_.isVisible());
    // Stopping a run by closing the window is not a failure, so no message is shown.
    EXPECT_TRUE(dialogs_.errors.empty());
    EXPECT_EQ(site.Snapshot(), before);
    EXPECT_EQ(form_.busy(), 0);
  }
}

}  // namespace
}  // namespace orvandex
