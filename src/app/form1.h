// Form1: the program's one window, where the user names the site's root folder and starts
// "Make Indexes" or "Make search file", each run on the window thread inside the command frame.
#pragma once

#include <QWidget>
#include <cstdint>

#include "catalog/catalog.h"
#include "platform/env.h"
#include "site/home_page_settings.h"

class QCloseEvent;
class QLabel;
class QLineEdit;
class QPushButton;

namespace orvandex {

class Form1Dialogs;

class Form1 : public QWidget {
  Q_OBJECT

 public:
  // The load of the window: lays out the controls and fills the letter table. `dialogs` must
  // outlive the window.
  explicit Form1(Form1Dialogs& dialogs, const Env& env = Env::Default(), QWidget* parent = nullptr);
  ~Form1() override;

  // Busy: 1 while a command runs, 0 otherwise.
  std::int16_t busy() const { return busy_; }
  const Catalog& catalog() const { return catalog_; }

 protected:
  // Closing the window while a command runs stops the run at the yield that delivers the close.
  void closeEvent(QCloseEvent* event) override;

 private:
  enum class Command { kMakeIndexes, kMakeSearchFile };

  // The command frame: the run keeps the window alive by processing its events at the run's
  // yields, and the buttons do nothing until the run has ended.

  void Command1Click();
  void Text2Change(const QString& text);
  void RunCommand(Command command);

  // False when a command runs already (the click is ignored); otherwise marks the window busy,
  // shows it at once and yields once.
  bool BeginCommand();
  void EndCommand();
  // Processes the window's pending events; false when the window was closed meanwhile.
  bool Yield();

  Form1Dialogs& dialogs_;
  Env env_;
  HomePageSettings settings_;
  Catalog catalog_;
  std::int16_t busy_ = 0;  // Busy
  bool closing_ = false;   // the window was closed while a command ran

  QLabel* label1_;
  QPushButton* command1_;
  QLineEdit* text1_;
  QLabel* label2_;
  QLabel* label4_;
  QPushButton* command2_;
  QLabel* label5_;
  QPushButton* command3_;
  QLineEdit* text2_;
  QLabel* label3_;
};

}  // namespace orvandex
