#include "app/form1.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <exception>
#include <optional>
#include <string>

#include "app/caption_fit.h"
#include "app/form1_dialogs.h"
#include "app/root_folder.h"
#include "app/twips.h"
#include "catalog/yield.h"
#include "platform/codec.h"
#include "platform/default_root_folder.h"
#include "platform/error.h"
#include "platform/paths.h"
#include "search/make_search_file.h"
#include "site/make_indexes.h"

namespace orvandex {
namespace {

constexpr char kWindowName[] = "Form1";
constexpr char kWindowCaption[] = "Orvandex";
constexpr char kWindowIcon[] = ":/orvandex/orvandex.svg";
constexpr int kClientWidth = 6030;  // twips
constexpr int kClientHeight = 1635;

constexpr char kStatusIdle[] = "Redy";
constexpr char kStatusRunning[] = "Wait...";

// One control of the window: its name, its caption or initial text (none: set elsewhere) and
// its place in the client area, in twips.
struct ControlLayout {
  const char* name;
  const char* caption;
  TwipsRect place;
};

constexpr ControlLayout kLabel1{"Label1", "Index File Folder %", {120, 120, 5775, 255}};
constexpr ControlLayout kCommand1{"Command1", "Select", {120, 360, 1455, 255}};
constexpr ControlLayout kText1{"Text1", nullptr, {1680, 360, 4215, 285}};
constexpr ControlLayout kLabel2{"Label2", "Files Folder must be %\\files", {120, 720, 5775, 255}};
constexpr ControlLayout kLabel4{
    "Label4", "Index Files Folder must be %\\indexes", {120, 960, 5775, 255}};
constexpr ControlLayout kCommand2{"Command2", "Make Indexes", {120, 1320, 1455, 255}};
constexpr ControlLayout kLabel5{"Label5", kStatusIdle, {2400, 1320, 1215, 255}};
constexpr ControlLayout kCommand3{"Command3", "Make search file", {4440, 1320, 1455, 255}};
// The character-code probe lies below the client area and is never seen.
constexpr ControlLayout kText2{"Text2", "\"", {240, 5400, 375, 285}};
constexpr ControlLayout kLabel3{"Label3", "34", {720, 5400, 375, 255}};

QRect ToPixels(const TwipsRect& place, double dots_per_inch) {
  return QRect(TwipsToPixels(place.left, dots_per_inch), TwipsToPixels(place.top, dots_per_inch),
               TwipsToPixels(place.width, dots_per_inch),
               TwipsToPixels(place.height, dots_per_inch));
}

template <typename Control>
Control* PlaceControl(QWidget* window, const ControlLayout& layout, double dots_per_inch) {
  auto* control = new Control(window);
  control->setObjectName(QString::fromUtf8(layout.name));
  control->setGeometry(ToPixels(layout.place, dots_per_inch));
  if (layout.caption != nullptr) control->setText(QString::fromUtf8(layout.caption));
  return control;
}

QLabel* PlaceLabel(QWidget* window, const ControlLayout& layout, double dots_per_inch) {
  QLabel* label = PlaceControl<QLabel>(window, layout, dots_per_inch);
  label->setTextFormat(Qt::PlainText);
  return label;
}

// A chosen folder as the root folder box shows it: native separators and a final separator.
QString AsRootFolderText(const QString& folder) {
  QString text = QDir::toNativeSeparators(folder);
  if (!text.endsWith(QDir::separator())) text += QDir::separator();
  return text;
}

}  // namespace

Form1::Form1(Form1Dialogs& dialogs, const Env& env, QWidget* parent)
    : QWidget(parent), dialogs_(dialogs), env_(env) {
  setObjectName(QString::fromUtf8(kWindowName));
  setWindowTitle(QString::fromUtf8(kWindowCaption));
  setWindowIcon(QIcon(QString::fromUtf8(kWindowIcon)));
  // A fixed single border with the close box only.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

  const double dpi = screen()->logicalDotsPerInch();
  setFixedSize(TwipsToPixels(kClientWidth, dpi), TwipsToPixels(kClientHeight, dpi));

  label1_ = PlaceLabel(this, kLabel1, dpi);
  command1_ = PlaceControl<QPushButton>(this, kCommand1, dpi);
  text1_ = PlaceControl<QLineEdit>(this, kText1, dpi);
  text1_->setText(QString::fromStdU16String(DefaultRootFolder()));
  label2_ = PlaceLabel(this, kLabel2, dpi);
  label4_ = PlaceLabel(this, kLabel4, dpi);
  command2_ = PlaceControl<QPushButton>(this, kCommand2, dpi);
  label5_ = PlaceLabel(this, kLabel5, dpi);
  label5_->setAlignment(Qt::AlignCenter);
  label5_->setBackgroundRole(QPalette::Highlight);
  label5_->setForegroundRole(QPalette::HighlightedText);
  label5_->setAutoFillBackground(true);
  command3_ = PlaceControl<QPushButton>(this, kCommand3, dpi);
  text2_ = PlaceControl<QLineEdit>(this, kText2, dpi);
  label3_ = PlaceLabel(this, kLabel3, dpi);

  // The status label must also hold the longer of its two texts.
  label5_->setText(QString::fromUtf8(kStatusRunning));
  setFont(FittingFont(
      font(), {label1_, command1_, text1_, label2_, label4_, command2_, label5_, command3_}));
  label5_->setText(QString::fromUtf8(kStatusIdle));

  setTabOrder(command1_, text1_);
  setTabOrder(text1_, command2_);
  setTabOrder(command2_, text2_);
  setTabOrder(text2_, command3_);
  command1_->setFocus();

  connect(command1_, &QPushButton::clicked, this, &Form1::Command1Click);
  connect(command2_, &QPushButton::clicked, this, [this] { RunCommand(Command::kMakeIndexes); });
  connect(command3_, &QPushButton::clicked, this, [this] { RunCommand(Command::kMakeSearchFile); });
  connect(text2_, &QLineEdit::textChanged, this, &Form1::Text2Change);
}

Form1::~Form1() = default;

void Form1::closeEvent(QCloseEvent* event) {
  if (busy_ == 1) closing_ = true;
  event->accept();
}

void Form1::Command1Click() {
  if (busy_ == 1) return;
  const QString text = text1_->text();
  const QString start = !text.isEmpty() && QFileInfo(text).isDir() ? text : QString();
  if (const std::optional<QString> folder = dialogs_.ChooseFolder(this, start)) {
    text1_->setText(AsRootFolderText(*folder));
  }
}

// The character-code probe: the Windows-1251 code of the first character, in decimal; nothing
// when there is no first character or it has no code.
void Form1::Text2Change(const QString& text) {
  QString code;
  if (!text.isEmpty()) {
    if (const std::optional<unsigned char> byte = Cp1251Code(text.front().unicode())) {
      code = QString::number(*byte);
    }
  }
  label3_->setText(code);
}

void Form1::RunCommand(Command command) {
  if (!BeginCommand()) return;
  if (!closing_) {
    try {
      // The run builds every path from the root folder as it stands now; text typed into the
      // box while it runs is for the next command.
      const std::u16string root =
          NormalizeRootFolder(text1_->text().toStdU16String(), NativePathForm(), env_.collator);
      text1_->setText(QString::fromStdU16String(root));
      const YieldFn yield = [this](const YieldPoint&) { return Yield(); };
      if (command == Command::kMakeIndexes) {
        MakeIndexes(root, catalog_, env_, settings_, yield);
      } else {
        MakeSearchFile(root, catalog_, env_, yield);
      }
    } catch (const RunCancelled&) {
      // The window was closed: nothing of the run is kept and nothing is reported.
    } catch (const std::exception& error) {
      if (!closing_) dialogs_.ShowError(this, QString::fromUtf8(error.what()));
    }
  }
  EndCommand();
}

bool Form1::BeginCommand() {
  if (busy_ == 1) return false;
  busy_ = 1;
  closing_ = false;
  label5_->setText(QString::fromUtf8(kStatusRunning));
  repaint();
  Yield();
  return true;
}

void Form1::EndCommand() {
  label5_->setText(QString::fromUtf8(kStatusIdle));
  busy_ = 0;
}

bool Form1::Yield() {
  QCoreApplication::processEvents();
  return !closing_;
}

}  // namespace orvandex
