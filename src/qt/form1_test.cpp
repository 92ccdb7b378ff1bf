// The Qt window's own ways: its size and flags, the status label's colours and the platform's
// font, and the Publish dialog's keyboard and Browse buttons; the behaviour that both windows
// share is the contracts of test_support/window_contract.h and publish_contract.h, run here on
// the Qt window.
#include "qt/form1.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "frame/form_menu.h"
#include "qt/caption_fit.h"
#include "qt/form1_driver.h"
#include "qt/publish_dialog.h"
#include "test_support/environment_variable.h"
#include "test_support/publish_contract.h"
#include "test_support/site_folder.h"
#include "test_support/temp_folder.h"
#include "test_support/window_contract.h"

namespace orvandex {

namespace test_support {
INSTANTIATE_TYPED_TEST_SUITE_P(Qt, WindowContract, Form1Driver);
INSTANTIATE_TYPED_TEST_SUITE_P(Qt, PublishContract, Form1Driver);
}  // namespace test_support

namespace {

class Form1Test : public ::testing::Test {
 protected:
  template <typename Control>
  Control* Find(const char* name) {
    auto* control = form_.findChild<Control*>(QString::fromUtf8(name));
    EXPECT_NE(control, nullptr) << name;
    return control;
  }
  QPushButton* Button(const char* name) { return Find<QPushButton>(name); }
  QLineEdit* Box(const char* name) { return Find<QLineEdit>(name); }
  QLabel* Label(const char* name) { return Find<QLabel>(name); }

  Form1Driver driver_;
  Form1& form_ = driver_.form();
};

// Pixels at 96 dots per inch for a length in twips (15 twips to the pixel).
int Px(int twips) { return static_cast<int>(std::lround(twips / 15.0)); }

TEST_F(Form1Test, WindowHasAFixedSizeAndOnlyTheCloseBox) {
  EXPECT_EQ(form_.objectName(), "Form1");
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

// The Publish dialog opened from the menu for a site of its own, with the user's settings in a
// temporary folder and no credential store.
class PublishDialogTest : public ::testing::Test {
 protected:
  PublishDialogTest() {
    test_support::MakeSite(site_, {{"solaris.html", u"Солярис", u"Solaris", u"0"}});
    driver_.SetText(ControlId::kText1, site_.root());
    driver_.ChooseFromMenu(0, kFormMenu[2].caption);
    dialog_ = driver_.Dialog();
  }

  // The widgets that Tab reaches from `from`, in order, until it comes back.
  static std::vector<QString> TabCycle(QWidget* from) {
    std::vector<QString> names;
    QWidget* widget = from;
    do {
      names.push_back(widget->objectName());
      do {
        widget = widget->nextInFocusChain();
      } while (!(widget->focusPolicy() & Qt::TabFocus) && widget != from);
    } while (widget != from && names.size() < 50);
    return names;
  }

  test_support::TempFolder settings_;
  test_support::ScopedEnvironmentVariable settings_variable_{"XDG_CONFIG_HOME",
                                                             settings_.path().string().c_str()};
  test_support::ScopedEnvironmentVariable bus_{"DBUS_SESSION_BUS_ADDRESS", nullptr};
  test_support::TempFolder site_;
  Form1Driver driver_;
  PublishDialog* dialog_ = nullptr;
};

TEST_F(PublishDialogTest, TabGoesThroughTheFieldsInTheirOrderThenTheButtons) {
  ASSERT_NE(dialog_, nullptr);
  auto* address = dialog_->findChild<QWidget*>("PublishAddress");
  ASSERT_NE(address, nullptr);
  EXPECT_EQ(driver_.FocusedPublishField(), PublishField::kAddress);
  const std::vector<QString> expected = {
      "PublishAddress",  "PublishUser",           "PublishPassword",   "PublishRemember",
      "PublishCaFile",   "PublishCaFileBrowse",   "PublishKnownHosts", "PublishKnownHostsBrowse",
      "PublishIdentity", "PublishIdentityBrowse", "PublishPlan",       "PublishShowPlan",
      "PublishPublish",  "PublishCancel"};
  EXPECT_EQ(TabCycle(address), expected);
}

TEST_F(PublishDialogTest, PasswordIsMaskedAndEscapeCloses) {
  ASSERT_NE(dialog_, nullptr);
  auto* password = dialog_->findChild<QLineEdit*>("PublishPassword");
  ASSERT_NE(password, nullptr);
  EXPECT_EQ(password->echoMode(), QLineEdit::Password);
  auto* close = dialog_->findChild<QPushButton*>("PublishCancel");
  ASSERT_NE(close, nullptr);
  EXPECT_EQ(close->text(), "Close");
  EXPECT_EQ(dialog_->windowModality(), Qt::WindowModal);
  QTest::keyClick(password, Qt::Key_Escape);
  EXPECT_FALSE(driver_.PublishDialogOpen());
}

// Each trust field's Browse button opens the chooser at the field's file; the chosen file
// replaces it, and a cancelled chooser leaves it.
TEST_F(PublishDialogTest, BrowseOpensAtTheFieldsFileAndPutsTheChosenOneIntoIt) {
  ASSERT_NE(dialog_, nullptr);
  const std::u16string old_file = site_.root() + u"old.pem";
  const std::u16string chosen = site_.root() + u"chosen.pem";
  for (const PublishField field :
       {PublishField::kCaFile, PublishField::kKnownHosts, PublishField::kIdentity}) {
    SCOPED_TRACE(PublishDialog::FieldName(field).toStdString());
    driver_.SetPublishField(field, old_file);
    driver_.AnswerFileChooser(std::nullopt);
    driver_.ClickBrowse(field);
    EXPECT_EQ(driver_.PublishFieldText(field), old_file);
    driver_.AnswerFileChooser(chosen);
    driver_.ClickBrowse(field);
    EXPECT_EQ(driver_.PublishFieldText(field), chosen);
    const std::vector<std::u16string> starts = driver_.FileChooserStarts();
    ASSERT_GE(starts.size(), 2u);
    EXPECT_EQ(starts.back(), old_file);
  }
  EXPECT_EQ(driver_.PublishFieldText(PublishField::kAddress), u"");
}

}  // namespace
}  // namespace orvandex
