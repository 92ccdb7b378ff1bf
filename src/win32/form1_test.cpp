// The Windows window's own ways, driven by the messages that the system sends: its border and
// the status label's colours, the focus after a switch to another program and back, the
// system's message font at each resolution and a change of resolution, its system menu, and the
// Publish dialog's ownership, keys, font, layout and progress; the behaviour that both windows
// share is the contract of test_support/window_contract.h and publish_contract.h, run here on
// the Win32 window. Under Wine these tests need an X display.
#include "win32/form1.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "frame/form_menu.h"
#include "frame/publish_frame.h"
#include "platform/native_path_win32.h"
#include "test_support/held_file_system.h"
#include "test_support/publish_contract.h"
#include "test_support/site_folder.h"
#include "test_support/temp_folder.h"
#include "test_support/window_contract.h"
#include "win32/caption_fit.h"
#include "win32/form1_dialogs.h"
#include "win32/form1_driver.h"
#include "win32/publish_dialog.h"
#include "win32/taskbar_progress.h"
// After windows.h, which it needs.
#include <commctrl.h>

namespace orvandex {

namespace test_support {
INSTANTIATE_TYPED_TEST_SUITE_P(Win32, WindowContract, Form1Driver);
INSTANTIATE_TYPED_TEST_SUITE_P(Win32, PublishContract, Form1Driver);
}  // namespace test_support

namespace {

std::u16string TextOf(HWND control) {
  wchar_t text[1024];
  const int n = GetWindowTextW(control, text, 1024);
  return FromWide(std::wstring_view(text, static_cast<size_t>(n)));
}

class Form1Win32Test : public ::testing::Test {
 protected:
  HWND Control(ControlId id) const { return form_.Control(id); }
  void SetText(ControlId id, std::u16string_view text) {
    SetWindowTextW(Control(id), Wide(text).c_str());
  }

  Form1Driver driver_;
  Form1& form_ = driver_.form();
};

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

// The system's message box of `owner`'s thread, once it is shown, however long a busy machine
// takes to show it; nothing when none ever comes.
HWND MessageBoxOf(HWND owner) {
  const auto deadline =
      std::chrono::steady_clock::now() + test_support::HeldFileSystem::kLongestHold;
  while (std::chrono::steady_clock::now() < deadline) {
    HWND found = nullptr;
    EnumThreadWindows(
        GetWindowThreadProcessId(owner, nullptr),
        [](HWND window, LPARAM l) {
          wchar_t name[16];
          GetClassNameW(window, name, 16);
          if (std::wstring(name) != L"#32770" || !IsWindowVisible(window)) return TRUE;
          *reinterpret_cast<HWND*>(l) = window;
          return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    if (found != nullptr) return found;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return nullptr;
}

TEST_F(Form1Win32Test, FocusComesBackWhenTheWindowIsActivatedAgain) {
  struct Case {
    ControlId focused;
    bool error_box;  // else another program's window
  };
  const Case cases[] = {
      {ControlId::kText1, false},
      {ControlId::kCommand3, false},
      {ControlId::kText1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(LayoutOf(c.focused).name) +
                 (c.error_box ? " before the error box" : " before another program"));
    SetFocus(Control(c.focused));
    ASSERT_EQ(GetFocus(), Control(c.focused));
    if (c.error_box) {
      // The system's own box, closed by its OK button as the user does.
      std::thread user([&] {
        if (const HWND box = MessageBoxOf(form_.window())) PostMessageW(box, WM_COMMAND, IDOK, 0);
      });
      SystemDialogs().ShowError(form_.window(), u"D:\\Sites\\files: Access is denied.");
      user.join();
    } else {
      const HWND other = CreateWindowExW(0, L"STATIC", L"Another program", WS_POPUP | WS_VISIBLE, 0,
                                         0, 200, 100, nullptr, nullptr, nullptr, nullptr);
      SetActiveWindow(other);
      EXPECT_EQ(GetActiveWindow(), other);
      EXPECT_NE(GetFocus(), Control(c.focused));
      SetActiveWindow(form_.window());
      DestroyWindow(other);
    }
    EXPECT_EQ(GetActiveWindow(), form_.window());
    EXPECT_EQ(GetFocus(), Control(c.focused));
  }
  // Tab goes on from there in the order of the form.
  EXPECT_EQ(GetNextDlgTabItem(form_.window(), GetFocus(), FALSE), Control(ControlId::kCommand2));
}

// The system's message font at a resolution, as the window asks for it.
LOGFONTW MessageFontAt(UINT dots_per_inch) {
  NONCLIENTMETRICSW metrics = {};
  metrics.cbSize = sizeof metrics;
  EXPECT_TRUE(SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0,
                                         dots_per_inch));
  return metrics.lfMessageFont;
}

TEST_F(Form1Win32Test, FontIsTheSystemsReadableFontAndEveryCaptionFitsAtEachResolution) {
  for (const UINT dpi : {96u, 120u, 144u, 168u, 192u}) {
    SCOPED_TRACE("dots per inch: " + std::to_string(dpi));
    RECT place;
    GetWindowRect(form_.window(), &place);
    SendMessageW(form_.window(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                 reinterpret_cast<LPARAM>(&place));
    const HFONT font =
        reinterpret_cast<HFONT>(SendMessageW(Control(ControlId::kLabel1), WM_GETFONT, 0, 0));
    ASSERT_NE(font, nullptr);
    LOGFONTW taken;
    ASSERT_EQ(GetObjectW(font, sizeof taken, &taken), static_cast<int>(sizeof taken));
    // Never below 8 points, that is 8/72 of an inch.
    EXPECT_GE(-taken.lfHeight * 72, 8 * static_cast<int>(dpi)) << taken.lfHeight;
    // The captions fit the system's own font (8-point Tahoma under Wine): it is taken as it is.
    const LOGFONTW system = MessageFontAt(dpi);
    EXPECT_EQ(taken.lfHeight,
              std::min<LONG>(-std::abs(system.lfHeight), CharacterHeight(kSmallestPointSize, dpi)));
    EXPECT_EQ(std::wstring(taken.lfFaceName), std::wstring(system.lfFaceName));
    std::vector<PlacedControl> visible;
    for (const ControlLayout& layout : kFormControls) {
      if (layout.place.top < kClientHeightTwips)
        visible.push_back({Control(layout.id), layout.kind});
    }
    SetText(ControlId::kLabel5, kStatusRunning);  // the longer of the status texts
    EXPECT_TRUE(CaptionsFit(visible, font, dpi));
    SetText(ControlId::kLabel5, kStatusIdle);
  }
}

TEST_F(Form1Win32Test, DpiChangeTakesTheSuggestedRectangleAndLaysOutAgain) {
  constexpr UINT kDpi = 144;
  // The size the window asks the system for at the new resolution: the client area of
  // 6,030 x 1,635 twips at 144 dots per inch, 603 x 164 pixels, in its frame.
  SIZE asked = {0, 0};
  ASSERT_TRUE(
      SendMessageW(form_.window(), WM_GETDPISCALEDSIZE, kDpi, reinterpret_cast<LPARAM>(&asked)));
  RECT expected_frame = {0, 0, 603, 164};
  AdjustWindowRectExForDpi(&expected_frame, WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, FALSE,
                           WS_EX_CONTROLPARENT, kDpi);
  EXPECT_EQ(asked.cx, expected_frame.right - expected_frame.left);
  EXPECT_EQ(asked.cy, expected_frame.bottom - expected_frame.top);

  // Dragged to the right and down onto the other screen: where the system puts it.
  RECT before;
  GetWindowRect(form_.window(), &before);
  const RECT suggested = {before.left + 300, before.top + 200, before.left + 300 + asked.cx,
                          before.top + 200 + asked.cy};
  SendMessageW(form_.window(), WM_DPICHANGED, MAKEWPARAM(kDpi, kDpi),
               reinterpret_cast<LPARAM>(&suggested));
  RECT after;
  GetWindowRect(form_.window(), &after);
  EXPECT_EQ(after.left, suggested.left);
  EXPECT_EQ(after.top, suggested.top);
  EXPECT_EQ(after.right, suggested.right);
  EXPECT_EQ(after.bottom, suggested.bottom);
  // "Make search file" at 4,440, 1,320, 1,455 x 255 twips: 10 twips to the pixel.
  RECT button;
  GetWindowRect(Control(ControlId::kCommand3), &button);
  MapWindowPoints(nullptr, form_.window(), reinterpret_cast<POINT*>(&button), 2);
  EXPECT_EQ(button.left, 444);
  EXPECT_EQ(button.top, 132);
  EXPECT_EQ(button.right - button.left, 146);
  EXPECT_EQ(button.bottom - button.top, 26);
}

// A window of fixed size keeps Move and Close of the system's own items, without Size,
// Minimize, Maximize and Restore; the menu's commands follow them after a separator.
TEST_F(Form1Win32Test, SystemMenuHasMoveCloseAndTheCommandsOfTheMenu) {
  const HMENU menu = GetSystemMenu(form_.window(), FALSE);
  std::vector<UINT> ids;
  for (int k = 0; k < GetMenuItemCount(menu); ++k) ids.push_back(GetMenuItemID(menu, k));
  ASSERT_GT(ids.size(), kFormMenu.size());
  const std::vector<UINT> own(ids.begin(), ids.end() - static_cast<long>(kFormMenu.size()));
  EXPECT_EQ(own.back(), 0u) << "a separator";
  const auto has = [&](UINT id) { return std::find(own.begin(), own.end(), id) != own.end(); };
  EXPECT_TRUE(has(SC_MOVE));
  EXPECT_TRUE(has(SC_CLOSE));
  for (const UINT id : {SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE, SC_RESTORE}) {
    EXPECT_FALSE(has(id)) << std::hex << id;
  }
  for (size_t k = 0; k < kFormMenu.size(); ++k) {
    const UINT id = ids[own.size() + k];
    // Below the system's own commands, with the four low bits that the system uses clear.
    EXPECT_LT(id, 0xF000u);
    EXPECT_EQ(id & 0xF, 0u);
    wchar_t caption[64];
    GetMenuStringW(menu, id, caption, 64, MF_BYCOMMAND);
    EXPECT_EQ(FromWide(caption), kFormMenu[k].caption);
  }
}

// True iff `taskbar` shows `wanted` now or does so before a held run gives up: the window
// thread sets it while it handles its events, and the test looks from a thread of its own.
bool TaskbarComesTo(const TaskbarProgress& taskbar, const TaskbarProgress::State& wanted) {
  const auto deadline =
      std::chrono::steady_clock::now() + test_support::HeldFileSystem::kLongestHold / 2;
  while (std::chrono::steady_clock::now() < deadline) {
    const TaskbarProgress::State now = taskbar.state();
    if (now.flag == wanted.flag && now.done == wanted.done && now.total == wanted.total) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

// A Make Indexes run on the taskbar button: waiting until its film pages are counted, then the
// pages read, and no progress once it has ended.
TEST_F(Form1Win32Test, TaskbarButtonShowsTheRunOfMakeIndexes) {
  using Fault = test_support::HeldFileSystem::Fault;
  struct Case {
    Fault kind;
    const char16_t* path_part;
    TaskbarProgress::State while_held;
    const char* stage;
  };
  const Case cases[] = {
      {Fault::kRead, u"solaris.html", {TBPF_INDETERMINATE, 0, 0}, "reading the film page"},
      {Fault::kCreate, u"0_18_s.html", {TBPF_NORMAL, 1, 1}, "writing the letter pages"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stage);
    test_support::TempFolder site;
    test_support::MakeSite(site, {test_support::window_contract::kSolaris});
    driver_.SetText(ControlId::kText1, site.root());
    EXPECT_EQ(form_.taskbar().state().flag, TBPF_NOPROGRESS);
    bool shown = false;
    EXPECT_TRUE(driver_.ClickAndActWhileHeld(ControlId::kCommand2, c.kind, c.path_part, [&] {
      shown = TaskbarComesTo(form_.taskbar(), c.while_held);
    }));
    EXPECT_TRUE(shown);
    EXPECT_EQ(form_.taskbar().state().flag, TBPF_NOPROGRESS);
    EXPECT_TRUE(driver_.Errors().empty());
    EXPECT_TRUE(site.Exists("index.html"));
  }
}

// The Publish dialog of a site, opened from the context menu.
class Form1PublishDialogTest : public ::testing::Test {
 protected:
  Form1PublishDialogTest() {
    test_support::MakeSite(site_, {test_support::window_contract::kSolaris});
    driver_.SetText(ControlId::kText1, site_.root());
    driver_.ChooseFromMenu(0, kFormMenu[2].caption);
  }

  PublishDialog& dialog() { return *form_.publish_dialog(); }
  HWND Control(PublishControl id) { return dialog().Control(id); }
  // A key as the thread's loop gets it from the keyboard, to the focused control.
  void Press(UINT message, WPARAM key, LPARAM l = 1) {
    PostMessageW(GetFocus(), message, key, l);
    form_.ProcessPendingEvents();
  }
  void PressAlt(char16_t letter) { Press(WM_SYSCHAR, letter, 1 | (1 << 29)); }

  test_support::TempFolder site_;
  Form1Driver driver_;
  Form1& form_ = driver_.form();
};

TEST_F(Form1PublishDialogTest, DialogIsOwnedByTheWindowWhichTakesNoInputUntilEscapeClosesIt) {
  ASSERT_TRUE(driver_.PublishDialogOpen());
  const HWND window = dialog().window();
  EXPECT_EQ(TextOf(window), u"Publish");
  EXPECT_EQ(GetWindow(window, GW_OWNER), form_.window());
  EXPECT_FALSE(GetWindowLongPtrW(window, GWL_STYLE) & WS_CHILD);
  EXPECT_FALSE(IsWindowEnabled(form_.window()));
  EXPECT_EQ(GetActiveWindow(), window);
  EXPECT_EQ(GetFocus(), dialog().FieldControl(PublishField::kAddress));
  EXPECT_EQ(TextOf(Control(PublishControl::kCancel)), u"Close");
  EXPECT_EQ(LOWORD(SendMessageW(window, DM_GETDEFID, 0, 0)),
            GetDlgCtrlID(Control(PublishControl::kPublish)));

  Press(WM_KEYDOWN, VK_ESCAPE);
  EXPECT_FALSE(driver_.PublishDialogOpen());
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(form_.publish_dialog(), nullptr);
  EXPECT_TRUE(IsWindowEnabled(form_.window()));
  EXPECT_EQ(GetActiveWindow(), form_.window());
}

TEST_F(Form1PublishDialogTest, TabAndTheAccessKeysLeadThroughTheControlsInTheirOrder) {
  const PublishControl tab_order[] = {
      PublishControl::kAddress,    PublishControl::kUser,
      PublishControl::kPassword,   PublishControl::kRememberPassword,
      PublishControl::kCaFile,     PublishControl::kCaFileBrowse,
      PublishControl::kKnownHosts, PublishControl::kKnownHostsBrowse,
      PublishControl::kIdentity,   PublishControl::kIdentityBrowse,
      PublishControl::kPlan,       PublishControl::kShowPlan,
      PublishControl::kPublish,    PublishControl::kCancel,
      PublishControl::kAddress,
  };
  ASSERT_EQ(GetFocus(), Control(tab_order[0]));
  for (size_t k = 1; k < std::size(tab_order); ++k) {
    Press(WM_KEYDOWN, VK_TAB);
    EXPECT_EQ(GetFocus(), Control(tab_order[k])) << "Tab number " << k;
  }
  struct Case {
    char16_t key;
    PublishControl focused;
  };
  const Case cases[] = {
      {u'u', PublishControl::kUser},
      {u'w', PublishControl::kPassword},
      {u'c', PublishControl::kCaFile},
      {u'k', PublishControl::kKnownHosts},
      {u'e', PublishControl::kIdentity},
      {u'a', PublishControl::kAddress},
      {u'r', PublishControl::kRememberPassword},
  };
  for (const Case& c : cases) {
    PressAlt(c.key);
    EXPECT_EQ(GetFocus(), Control(c.focused)) << "Alt+" << static_cast<char>(c.key);
  }
  // The check box's key checks it too.
  EXPECT_TRUE(driver_.RememberPasswordChecked());
  EXPECT_EQ(
      GetWindowLongPtrW(dialog().FieldControl(PublishField::kPassword), GWL_STYLE) & ES_PASSWORD,
      ES_PASSWORD);
}

// A caption fits its control when its text, the check box's box beside it, is no wider.
bool CaptionFits(HWND control, HFONT font, UINT dots_per_inch, bool check_box) {
  const std::wstring caption = Wide(TextOf(control));
  const HDC dc = GetDC(control);
  const HGDIOBJ old = SelectObject(dc, font);
  RECT needed = {0, 0, 0, 0};
  DrawTextW(dc, caption.c_str(), -1, &needed, DT_CALCRECT | DT_SINGLELINE);
  SelectObject(dc, old);
  ReleaseDC(control, dc);
  RECT place;
  GetClientRect(control, &place);
  const int box = check_box ? GetSystemMetricsForDpi(SM_CXMENUCHECK, dots_per_inch) +
                                  MulDiv(4, static_cast<int>(dots_per_inch), 96)
                            : 0;
  return needed.right + box <= place.right && needed.bottom <= place.bottom;
}

TEST_F(Form1PublishDialogTest, FontIsTheMessageFontAndEveryCaptionFitsAtEachResolution) {
  const HWND window = dialog().window();
  int width_at_96 = 0;
  for (const UINT dpi : {96u, 120u, 144u, 192u}) {
    SCOPED_TRACE("dots per inch: " + std::to_string(dpi));
    RECT place;
    GetWindowRect(window, &place);
    SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&place));
    RECT client;
    GetClientRect(window, &client);
    if (dpi == 96) width_at_96 = client.right;
    // The layout grows with the font, which grows with the resolution.
    EXPECT_NEAR(client.right, width_at_96 * static_cast<int>(dpi) / 96, width_at_96 / 10);
    const LOGFONTW system = MessageFontAt(dpi);
    for (size_t k = 0; k < kPublishControlCount; ++k) {
      const auto id = static_cast<PublishControl>(k);
      SCOPED_TRACE("control " + std::to_string(k));
      const HWND control = Control(id);
      const HFONT font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
      LOGFONTW taken;
      ASSERT_EQ(GetObjectW(font, sizeof taken, &taken), static_cast<int>(sizeof taken));
      EXPECT_EQ(taken.lfHeight, system.lfHeight);
      EXPECT_EQ(std::wstring(taken.lfFaceName), std::wstring(system.lfFaceName));
      RECT own;
      GetWindowRect(control, &own);
      MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&own), 2);
      EXPECT_TRUE(own.left >= 0 && own.top >= 0 && own.right <= client.right &&
                  own.bottom <= client.bottom);
      wchar_t name[16];
      GetClassNameW(control, name, 16);
      const bool captioned = std::wstring(name) == L"Button" || std::wstring(name) == L"Static";
      if (captioned && id != PublishControl::kStatusLine && id != PublishControl::kProgressLine) {
        EXPECT_TRUE(CaptionFits(control, font, dpi, id == PublishControl::kRememberPassword));
      }
    }
  }
}

// While a run goes the fields take no input, Cancel has the focus, and the taskbar button shows
// the bytes sent; after it, the button shows no progress.
TEST_F(Form1PublishDialogTest, ProgressGoesToTheBarTheLineAndTheTaskbarUntilTheRunEnds) {
  const TaskbarProgress& taskbar = form_.taskbar();
  EXPECT_EQ(taskbar.state().flag, TBPF_NOPROGRESS);
  dialog().ShowRunning(true);
  EXPECT_EQ(taskbar.state().flag, TBPF_INDETERMINATE);
  EXPECT_EQ(TextOf(Control(PublishControl::kCancel)), u"Cancel");
  EXPECT_EQ(GetFocus(), Control(PublishControl::kCancel));
  for (const PublishField field : {PublishField::kAddress, PublishField::kPassword}) {
    EXPECT_FALSE(driver_.PublishFieldEnabled(field));
  }
  EXPECT_FALSE(IsWindowEnabled(Control(PublishControl::kPublish)));

  dialog().ShowProgress({3, 12, 400'000, 1'900'000}, u"3 of 12 files, 0.4 of 1.9 MB");
  EXPECT_EQ(taskbar.state().flag, TBPF_NORMAL);
  EXPECT_EQ(taskbar.state().done, 400'000u);
  EXPECT_EQ(taskbar.state().total, 1'900'000u);
  // 400,000 of 1,900,000 bytes in thousandths.
  EXPECT_EQ(SendMessageW(Control(PublishControl::kProgressBar), PBM_GETPOS, 0, 0), 210);
  EXPECT_EQ(driver_.PublishProgressLine(), u"3 of 12 files, 0.4 of 1.9 MB");

  dialog().ShowRunning(false);
  EXPECT_EQ(taskbar.state().flag, TBPF_NOPROGRESS);
  EXPECT_EQ(TextOf(Control(PublishControl::kCancel)), u"Close");
  EXPECT_TRUE(driver_.PublishFieldEnabled(PublishField::kAddress));
}

TEST_F(Form1PublishDialogTest, ClosingTheWindowClosesTheDialogWithIt) {
  const HWND window = dialog().window();
  driver_.Close();
  EXPECT_FALSE(driver_.IsOpen());
  EXPECT_FALSE(IsWindow(window));
}

}  // namespace
}  // namespace orvandex
