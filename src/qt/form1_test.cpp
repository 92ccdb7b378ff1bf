#include "qt/form1.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/codec.h"
#include "platform/default_root_folder.h"
#include "qt/caption_fit.h"
#include "qt/form1_dialogs.h"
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

// Answers the window's dialogs as a test tells it and records what was asked.
class FakeDialogs : public Form1Dialogs {
 public:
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

const FilmFile kSolaris{"solaris.html", u"Солярис", u"Solaris", u"0"};

class Form1Test : public ::testing::Test {
 protected:
  Form1Test() : form_(dialogs_, Env{files_, DefaultCollator(), Clock::Default()}) {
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
    ++actions_->pending;
    PostHop(actions_, n, std::move(action));
  }

  // Holds the run at the first call of `kind` on a path containing `path_part`; once it is
  // held, the window thread, which goes on handling its events, runs `action` and lets the run
  // go on.
  void AtHold(Fault kind, std::u16string path_part, std::function<void()> action) {
    files_.HoldAt(kind, std::move(path_part));
    ++actions_->pending;
    auto* poll = new QTimer(&form_);
    QObject::connect(poll, &QTimer::timeout, poll, [this, poll, action = std::move(action)] {
      if (!files_.holding()) return;
      poll->stop();
      poll->deleteLater();
      --actions_->pending;
      action();
      files_.Release();
    });
    poll->start(1);
  }

  void TearDown() override {
    EXPECT_EQ(actions_->pending, 0) << "an action did not reach its yield or hold";
    actions_->live = false;  // hops still queued do nothing now
  }
  void SetRootFolder(const std::u16string& text) { Box("Text1")->setText(Q(text)); }

  HeldFileSystem files_;
  FakeDialogs dialogs_;
  Form1 form_;

 private:
  struct YieldActions {
    bool live = true;
    int pending = 0;
  };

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
  EXPECT_FALSE(form_.windowIcon().pixmap(32, 32).isNull());
}

TEST_F(Form1Test, StatusLabelIsCentredOnTheHighlightColour) {
  QLabel* status = Label("Label5");
  EXPECT_TRUE(status->alignment().testFlag(Qt::AlignHCenter));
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
    EXPECT_LE(metrics.horizontalAdvance(button->text()) + 2 * kFrame, button->width()) << name;
    EXPECT_LE(metrics.height() + 2 * kFrame, button->height()) << name;
  }
  const QFontMetrics metrics(Box("Text1")->font());
  EXPECT_LE(metrics.height() + 2 * kFrame, Box("Text1")->height());
}

TEST_F(Form1Test, FontIsThePlatformsWhereTheCaptionsFitAndNeverBelowEightPoints) {
  const QFont taken = form_.font();
  EXPECT_EQ(taken.family(), QApplication::font().family());
  EXPECT_GE(QFontInfo(taken).pointSizeF(), 8.0);
  std::vector<const QWidget*> visible;
  for (const char* name :
       {"Label1", "Command1", "Text1", "Label2", "Label4", "Command2", "Label5", "Command3"}) {
    visible.push_back(Find<QWidget>(name));
  }
  Label("Label5")->setText("Wait...");  // the longer of the status texts
  const auto all_fit = [&](const QFont& font) {
    return std::all_of(visible.begin(), visible.end(),
                       [&](const QWidget* control) { return CaptionFits(*control, font); });
  };
  EXPECT_TRUE(all_fit(taken));
  // Smaller than the platform's font only where a caption would not fit half a point larger.
  const double platform = QApplication::font().pointSizeF();
  if (taken.pointSizeF() < platform) {
    QFont larger = taken;
    larger.setPointSizeF(taken.pointSizeF() + 0.5);
    EXPECT_FALSE(all_fit(larger));
  } else {
    EXPECT_DOUBLE_EQ(taken.pointSizeF(), std::max(platform, 8.0));
  }
}

TEST_F(Form1Test, FocusStartsOnSelectAndTabFollowsTheFocusOrder) {
  EXPECT_EQ(form_.focusWidget(), Button("Command1"));
  std::vector<QString> order;
  QWidget* widget = Button("Command1");
  for (int i = 0; i < 6; ++i) {
    order.push_back(widget->objectName());
    do {
      widget = widget->nextInFocusChain();
    } while (!(widget->focusPolicy() & Qt::TabFocus));
  }
  EXPECT_EQ(order, (std::vector<QString>{"Command1", "Text1", "Command2", "Text2", "Command3",
                                         "Command1"}));
}

TEST_F(Form1Test, TypingIntoTheProbeUpdatesTheCode) {
  Box("Text2")->clear();
  QTest::keyClicks(Box("Text2"), "Az");
  EXPECT_EQ(Label("Label3")->text(), "65");
}

// One click of each button through the real widgets reaches the command frame, and what the
// frame shows reaches the controls and the dialogs.
TEST_F(Form1Test, SelectButtonPutsTheChosenFolderIntoTheBox) {
  SetRootFolder(u"/before/");
  dialogs_.chosen_folder = "/srv/www/dorvetta";
  QTest::mouseClick(Button("Command1"), Qt::LeftButton);
  EXPECT_EQ(Box("Text1")->text(), "/srv/www/dorvetta/");
  EXPECT_EQ(dialogs_.chooser_starts, std::vector<QString>{QString()});
}

TEST_F(Form1Test, MakeIndexesButtonWritesTheSite) {
  TempFolder site;
  MakeSite(site, {kSolaris});
  SetRootFolder(site.root());
  QTest::mouseClick(Button("Command2"), Qt::LeftButton);
  EXPECT_TRUE(dialogs_.errors.empty());
  EXPECT_TRUE(site.Exists("index.html"));
  EXPECT_NE(site.Read("indexes/ask.html")
                .find(PageBytes({u"<A href=\"../files/solaris.html\">Солярис</A><br>"})),
            std::string::npos);
  EXPECT_EQ(Status(), "Redy");
}

TEST_F(Form1Test, MakeSearchFileButtonWritesTheSearchFile) {
  TempFolder site;
  MakeSite(site, {kSolaris});
  std::u16string root = site.root();
  root.pop_back();
  SetRootFolder(root);
  QTest::mouseClick(Button("Command3"), Qt::LeftButton);
  EXPECT_EQ(site.Read("search.txt"), PageBytes({u"Солярис; Solaris"}));
  EXPECT_EQ(Box("Text1")->text(), Q(site.root()));
  EXPECT_EQ(Status(), "Redy");
}

TEST_F(Form1Test, StatusShowsWaitDuringARun) {
  TempFolder site;
  MakeSite(site, {kSolaris});
  SetRootFolder(site.root());
  QString status_during_run;
  AtYield(1, [&] { status_during_run = Status(); });
  Button("Command3")->click();
  EXPECT_EQ(status_during_run, "Wait...");
  EXPECT_EQ(Status(), "Redy");
}

TEST_F(Form1Test, FailedCommandShowsItsMessageBox) {
  TempFolder site;
  SetRootFolder(site.root());
  Button("Command3")->click();
  ASSERT_EQ(dialogs_.errors.size(), 1u);
  EXPECT_TRUE(dialogs_.errors[0].contains(Q(site.root() + u"files")))
      << dialogs_.errors[0].toStdString();
}

// Where a run may be held: at each stage the window goes on handling its events.
struct HeldRun {
  const char* button;
  Fault kind;
  std::u16string path_part;
  const char* stage;
};

const HeldRun kStagesOfARun[] = {
    {"Command2", Fault::kRead, u"stalker.html", "reading the film pages"},
    {"Command2", Fault::kCreate, u"0_18_s.html", "writing the letter pages"},
    {"Command2", Fault::kPlace, u"directors.html", "placing the pages"},
    {"Command3", Fault::kRead, u"stalker.html", "reading the film pages"},
    {"Command3", Fault::kPlace, u"search.txt", "placing the search file"},
};

const char* PageOf(const HeldRun& run) {
  return std::string_view(run.button) == "Command2" ? "index.html" : "search.txt";
}

const FilmFile kStalker{"stalker.html", u"Stalker", u"Сталкер", u"1"};

TEST_F(Form1Test, WindowHandlesItsEventsAtEachStageOfARun) {
  for (const HeldRun& c : kStagesOfARun) {
    SCOPED_TRACE(c.stage);
    TempFolder site;
    MakeSite(site, {kSolaris, kStalker});
    SetRootFolder(site.root());
    QString status_while_held;
    bool repainted = false;
    AtHold(c.kind, c.path_part, [&] {
      status_while_held = Status();
      form_.repaint();
      repainted = true;
    });
    Button(c.button)->click();
    EXPECT_TRUE(repainted);
    EXPECT_EQ(status_while_held, "Wait...");
    EXPECT_TRUE(site.Exists(PageOf(c)));
    EXPECT_TRUE(dialogs_.errors.empty());
    EXPECT_EQ(Status(), "Redy");
  }
}

// A close during the run: the window stays until the run has ended, then goes. Before the
// placing the run keeps nothing; once the placing has begun it is finished.
TEST_F(Form1Test, ClosingTheWindowDuringARunLetsItEndFirst) {
  for (const HeldRun& c : kStagesOfARun) {
    SCOPED_TRACE(c.stage);
    TempFolder site;
    MakeSite(site, {kSolaris, kStalker});
    const std::string before = site.Snapshot();
    form_.show();
    SetRootFolder(site.root());
    bool stayed = false;
    AtHold(c.kind, c.path_part, [&] {
      form_.close();
      stayed = form_.isVisible();
    });
    Button(c.button)->click();
    EXPECT_TRUE(stayed);
    EXPECT_FALSE(form_.isVisible());
    EXPECT_TRUE(dialogs_.errors.empty());
    if (c.kind == Fault::kPlace) {
      EXPECT_TRUE(site.Exists(PageOf(c)));
    } else {
      EXPECT_EQ(site.Snapshot(), before);
    }
    EXPECT_EQ(form_.frame().busy(), 0);
  }
}

}  // namespace
}  // namespace orvandex
