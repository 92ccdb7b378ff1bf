// The Windows window as a user meets it, driven by the messages that the system sends when the
// user clicks and types: its size and controls, the keyboard order, the probe, each button, and
// clicks and a close during a run. Under Wine these tests need an X display.
#include "win32/form1.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/codec.h"
#include "platform/default_root_folder.h"
#include "platform/native_path_win32.h"
#include "test_support/film_page.h"
#include "test_support/site_folder.h"
#include "test_support/temp_folder.h"
#include "win32/form1_dialogs.h"

namespace orvandex {
namespace {

using testing::FilmFile;
using testing::MakeSite;
using testing::PageBytes;
using testing::TempFolder;

// Answers the window's dialogs as a test tells it and records what was asked.
class FakeDialogs : public Form1Dialogs {
 public:
  std::optional<std::u16string> ChooseFolder(HWND, const std::u16string& start) override {
    chooser_starts.push_back(start);
    return chosen_folder;
  }
  void ShowError(HWND, std::u16string_view text) override { errors.emplace_back(text); }

  std::optional<std::u16string> chosen_folder;
  std::vector<std::u16string> chooser_starts;
  std::vector<std::u16string> errors;
};

const FilmFile kSolaris{"solaris.html", u"Солярис", u"Solaris", u"0"};
const FilmFile kStalker{"stalker.html", u"Stalker", u"Сталкер", u"1"};

std::u16string TextOf(HWND control) {
  wchar_t text[1024];
  const int n = GetWindowTextW(control, text, 1024);
  return FromWide(std::wstring_view(text, static_cast<size_t>(n)));
}

class Form1Win32Test : public ::testing::Test {
 protected:
  HWND Control(ControlId id) const { return form_.Control(id); }
  void Click(ControlId id) { SendMessageW(Control(id), BM_CLICK, 0, 0); }
  void SetText(ControlId id, std::u16string_view text) {
    SetWindowTextW(Control(id), Wide(text).c_str());
  }

  FakeDialogs dialogs_;
  Form1 form_{dialogs_, /*ends_program=*/false};
};

// Pixels at 96 dots per inch for a length in twips (15 twips to the pixel).
int Px(int twips) { return (twips + 7) / 15; }

TEST_F(Form1Win32Test, ClientAreaAndControlsStandWhereTheLayoutPutsThem) {
  ASSERT_EQ(GetDpiForWindow(form_.window()), 96u);
  RECT client;
  GetClientRect(form_.window(), &client);
  EXPECT_EQ(client.right, Px(6030));
  EXPECT_EQ(client.bottom, Px(1635));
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
    RECT place;
    GetWindowRect(Control(c.id), &place);
    MapWindowPoints(nullptr, form_.window(), reinterpret_cast<POINT*>(&place), 2);
    EXPECT_EQ(place.left, Px(c.left));
    EXPECT_EQ(place.top, Px(c.top));
    EXPECT_EQ(place.right - place.left, Px(c.width));
    EXPECT_EQ(place.bottom - place.top, Px(c.height));
    EXPECT_EQ(TextOf(Control(c.id)), c.caption);
  }
}

TEST_F(Form1Win32Test, WindowHasTheCaptionAFixedBorderAndOnlyTheCloseBox) {
  EXPECT_EQ(TextOf(form_.window()), u"Orvandex");
  const LONG_PTR style = GetWindowLongPtrW(form_.window(), GWL_STYLE);
  EXPECT_TRUE(style & WS_CAPTION);
  EXPECT_TRUE(style & WS_SYSMENU);
  EXPECT_FALSE(style & WS_THICKFRAME);
  EXPECT_FALSE(style & WS_MINIMIZEBOX);
  EXPECT_FALSE(style & WS_MAXIMIZEBOX);
  const LONG_PTR status_style = GetWindowLongPtrW(Control(ControlId::kLabel5), GWL_STYLE);
  EXPECT_EQ(status_style & SS_TYPEMASK, SS_CENTER);
  // The status label asks for the colours of an active window's caption.
  const HDC dc = GetDC(Control(ControlId::kLabel5));
  const LRESULT brush =
      SendMessageW(form_.window(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                   reinterpret_cast<LPARAM>(Control(ControlId::kLabel5)));
  EXPECT_EQ(reinterpret_cast<HBRUSH>(brush), GetSysColorBrush(COLOR_ACTIVECAPTION));
  EXPECT_EQ(GetTextColor(dc), GetSysColor(COLOR_CAPTIONTEXT));
  ReleaseDC(Control(ControlId::kLabel5), dc);
}

TEST_F(Form1Win32Test, FocusStartsOnSelectAndTabFollowsTheFocusOrder) {
  EXPECT_EQ(GetFocus(), Control(ControlId::kCommand1));
  std::vector<std::string> order;
  HWND control = Control(ControlId::kCommand1);
  for (int k = 0; k < 6; ++k) {
    for (const ControlLayout& layout : kFormControls) {
      if (Control(layout.id) == control) order.push_back(layout.name);
    }
    control = GetNextDlgTabItem(form_.window(), control, FALSE);
  }
  EXPECT_EQ(order, (std::vector<std::string>{"Command1", "Text1", "Command2", "Text2", "Command3",
                                             "Command1"}));
}

TEST_F(Form1Win32Test, ProbeShowsTheWindows1251CodeOfTheFirstCharacter) {
  SetText(ControlId::kText2, u"А");
  EXPECT_EQ(TextOf(Control(ControlId::kLabel3)), u"192");
  SetText(ControlId::kText2, u"");
  EXPECT_EQ(TextOf(Control(ControlId::kLabel3)), u"");
}

TEST_F(Form1Win32Test, EveryCaptionFitsItsControl) {
  const HFONT font =
      reinterpret_cast<HFONT>(SendMessageW(Control(ControlId::kLabel1), WM_GETFONT, 0, 0));
  ASSERT_NE(font, nullptr);
  const HDC dc = GetDC(form_.window());
  SelectObject(dc, font);
  for (const ControlLayout& layout : kFormControls) {
    if (layout.place.top >= kClientHeightTwips || layout.kind == ControlKind::kTextBox) continue;
    SCOPED_TRACE(layout.name);
    const std::wstring caption =
        Wide(layout.id == ControlId::kLabel5 ? kStatusRunning : layout.caption);
    SIZE text;
    GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &text);
    RECT room;
    GetClientRect(Control(layout.id), &room);
    EXPECT_LE(text.cx, room.right);
    EXPECT_LE(text.cy, room.bottom);
  }
  ReleaseDC(form_.window(), dc);
}

TEST_F(Form1Win32Test, SelectButtonPutsTheChosenFolderIntoTheBox) {
  SetText(ControlId::kText1, u"before");
  dialogs_.chosen_folder = u"D:\\Sites\\Dorvetta";
  Click(ControlId::kCommand1);
  EXPECT_EQ(TextOf(Control(ControlId::kText1)), u"D:\\Sites\\Dorvetta\\");
  EXPECT_EQ(dialogs_.chooser_starts, std::vector<std::u16string>{u""});
}

TEST_F(Form1Win32Test, EachCommandButtonWritesTheSite) {
  TempFolder site;
  MakeSite(site, {kSolaris});
  std::u16string root = site.root();
  root.pop_back();  // no final separator: the command adds it
  SetText(ControlId::kText1, root);
  Click(ControlId::kCommand3);
  EXPECT_EQ(site.Read("search.txt"), PageBytes({u"Солярис; Solaris"}));
  EXPECT_EQ(TextOf(Control(ControlId::kText1)), site.root());
  Click(ControlId::kCommand2);
  EXPECT_TRUE(site.Exists("index.html"));
  EXPECT_NE(site.Read("indexes/ask.html")
                .find(PageBytes({u"<A href=\"../files/solaris.html\">Солярис</A><br>"})),
            std::string::npos);
  EXPECT_TRUE(dialogs_.errors.empty());
  EXPECT_EQ(TextOf(Control(ControlId::kLabel5)), u"Redy");
}

TEST_F(Form1Win32Test, ClicksDuringARunAreIgnored) {
  TempFolder site;
  MakeSite(site, {kSolaris, kStalker});
  SetText(ControlId::kText1, site.root());
  dialogs_.chosen_folder = u"D:\\Elsewhere";
  // Delivered at the run's first yield, while "Make search file" runs.
  PostMessageW(Control(ControlId::kCommand2), BM_CLICK, 0, 0);
  PostMessageW(Control(ControlId::kCommand1), BM_CLICK, 0, 0);
  Click(ControlId::kCommand3);
  EXPECT_TRUE(site.Exists("search.txt"));
  EXPECT_FALSE(site.Exists("index.html"));
  EXPECT_TRUE(dialogs_.chooser_starts.empty());
  EXPECT_EQ(TextOf(Control(ControlId::kText1)), site.root());
  EXPECT_EQ(form_.frame().busy(), 0);
}

TEST_F(Form1Win32Test, FailedCommandShowsItsMessageBox) {
  TempFolder site;
  SetText(ControlId::kText1, site.root());
  Click(ControlId::kCommand3);
  ASSERT_EQ(dialogs_.errors.size(), 1u);
  EXPECT_NE(dialogs_.errors[0].find(site.root() + u"files"), std::u16string::npos)
      << Utf8(dialogs_.errors[0]);
  EXPECT_EQ(TextOf(Control(ControlId::kLabel5)), u"Redy");
}

TEST_F(Form1Win32Test, ClosingTheWindowDuringARunStopsItAndKeepsNothing) {
  TempFolder site;
  MakeSite(site, {kSolaris, kStalker});
  const std::string before = site.Snapshot();
  SetText(ControlId::kText1, site.root());
  PostMessageW(form_.window(), WM_CLOSE, 0, 0);
  Click(ControlId::kCommand2);
  EXPECT_FALSE(IsWindow(form_.window()));
  EXPECT_TRUE(dialogs_.errors.empty());
  EXPECT_EQ(site.Snapshot(), before);
  EXPECT_EQ(form_.frame().busy(), 0);
}

}  // namespace
}  // namespace orvandex
