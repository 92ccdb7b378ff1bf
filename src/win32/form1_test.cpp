// The Windows window as a user meets it, driven by the messages that the system sends when the
// user clicks and types, switches programs, drags the window to another screen or logs off: its
// size, font and controls, the keyboard order and the focus, the probe, each button, and what
// happens during a run. Under Wine these tests need an X display.
#include "win32/form1.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/codec.h"
#include "platform/default_root_folder.h"
#include "platform/native_path_win32.h"
#include "test_support/film_page.h"
#include "test_support/held_file_system.h"
#include "test_support/site_folder.h"
#include "test_support/temp_folder.h"
#include "win32/caption_fit.h"
#include "win32/form1_dialogs.h"

namespace orvandex {
namespace {

using test_support::FilmFile;
using test_support::HeldFileSystem;
using test_support::MakeSite;
using test_support::PageBytes;
using test_support::TempFolder;
using Fault = HeldFileSystem::Fault;

// How long a ping may wait for the window's answer before the window counts as hung: the time
// after which Windows marks a window "(Not Responding)". A hang guard, not a measure of speed.
constexpr UINT kHungAfterMs = 5000;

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

// True iff the window answers a message sent from another thread before it counts as hung.
bool Answers(HWND window) {
  DWORD_PTR result = 0;
  return SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, kHungAfterMs, &result) != 0;
}

class Form1Win32Test : public ::testing::Test {
 protected:
  HWND Control(ControlId id) const { return form_.Control(id); }
  void Click(ControlId id) { SendMessageW(Control(id), BM_CLICK, 0, 0); }
  void SetText(ControlId id, std::u16string_view text) {
    SetWindowTextW(Control(id), Wide(text).c_str());
  }

  // Clicks `button` on the window's thread; on a thread of its own, once the run is held at the
  // first call of `kind` on a path containing `path_part`, runs `act` (as another program would,
  // or the system), then lets the run go on. False when the run was never held.
  bool ClickAndActWhileHeld(ControlId button, Fault kind, std::u16string path_part,
                            const std::function<void()>& act) {
    files_.HoldAt(kind, std::move(path_part));
    bool held = false;
    std::thread other([&] {
      held = files_.WaitUntilHeld(HeldFileSystem::kLongestHold);
      if (held) act();
      files_.Release();
    });
    Click(button);
    other.join();
    return held;
  }

  HeldFileSystem files_;
  FakeDialogs dialogs_;
  Form1 form_{dialogs_, /*ends_program=*/false, Env{files_, DefaultCollator(), Clock::Default()}};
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

// The system's message box of `owner`'s thread, once it is shown; nothing when none comes before
// the owner counts as hung.
HWND MessageBoxOf(HWND owner) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kHungAfterMs);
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

TEST_F(Form1Win32Test, ProbeShowsTheWindows1251CodeOfTheFirstCharacter) {
  SetText(ControlId::kText2, u"А");
  EXPECT_EQ(TextOf(Control(ControlId::kLabel3)), u"192");
  SetText(ControlId::kText2, u"");
  EXPECT_EQ(TextOf(Control(ControlId::kLabel3)), u"");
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

TEST_F(Form1Win32Test, ClosingTheWindowAtTheStartOfARunStopsItAndKeepsNothing) {
  TempFolder site;
  MakeSite(site, {kSolaris, kStalker});
  const std::string before = site.Snapshot();
  SetText(ControlId::kText1, site.root());
  // Delivered at the yield at the start of the run.
  PostMessageW(form_.window(), WM_CLOSE, 0, 0);
  Click(ControlId::kCommand2);
  EXPECT_FALSE(IsWindow(form_.window()));
  EXPECT_TRUE(dialogs_.errors.empty());
  EXPECT_EQ(site.Snapshot(), before);
  EXPECT_EQ(form_.frame().busy(), 0);
}

// Where a run may be held: at each stage the window answers another program at once.
struct HeldRun {
  ControlId button;
  Fault kind;
  std::u16string path_part;
  const char* stage;
};

const HeldRun kStagesOfARun[] = {
    {ControlId::kCommand2, Fault::kRead, u"stalker.html", "reading the film pages"},
    {ControlId::kCommand2, Fault::kCreate, u"0_18_s.html", "writing the letter pages"},
    {ControlId::kCommand2, Fault::kPlace, u"directors.html", "placing the pages"},
    {ControlId::kCommand3, Fault::kRead, u"stalker.html", "reading the film pages"},
    {ControlId::kCommand3, Fault::kPlace, u"search.txt", "placing the search file"},
};

const char* PageOf(ControlId button) {
  return button == ControlId::kCommand2 ? "index.html" : "search.txt";
}

TEST_F(Form1Win32Test, WindowAnswersAtEachStageOfARun) {
  for (const HeldRun& c : kStagesOfARun) {
    SCOPED_TRACE(c.stage);
    TempFolder site;
    MakeSite(site, {kSolaris, kStalker});
    SetText(ControlId::kText1, site.root());
    int answered = 0;
    std::u16string status_while_held;
    EXPECT_TRUE(ClickAndActWhileHeld(c.button, c.kind, c.path_part, [&] {
      for (int ping = 0; ping < 3; ++ping) answered += Answers(form_.window()) ? 1 : 0;
      status_while_held = TextOf(Control(ControlId::kLabel5));
    }));
    EXPECT_EQ(answered, 3);
    EXPECT_EQ(status_while_held, u"Wait...");
    EXPECT_TRUE(site.Exists(PageOf(c.button)));
    EXPECT_TRUE(dialogs_.errors.empty());
    EXPECT_EQ(TextOf(Control(ControlId::kLabel5)), u"Redy");
  }
}

// A close during the run: the window stays until the run has ended, then goes. Before the
// placing the run keeps nothing; once the placing has begun it is finished.
TEST_F(Form1Win32Test, ClosingTheWindowDuringARunLetsItEndFirst) {
  for (const HeldRun& c : kStagesOfARun) {
    SCOPED_TRACE(c.stage);
    Form1 form(dialogs_, /*ends_program=*/false, Env{files_, DefaultCollator(), Clock::Default()});
    TempFolder site;
    MakeSite(site, {kSolaris, kStalker});
    const std::string before = site.Snapshot();
    SetWindowTextW(form.Control(ControlId::kText1), Wide(site.root()).c_str());
    bool stayed = false;
    files_.HoldAt(c.kind, c.path_part);
    std::thread other([&] {
      if (files_.WaitUntilHeld(HeldFileSystem::kLongestHold)) {
        DWORD_PTR result = 0;
        SendMessageTimeoutW(form.window(), WM_CLOSE, 0, 0, SMTO_NORMAL, kHungAfterMs, &result);
        stayed = IsWindowVisible(form.window()) != 0;
      }
      files_.Release();
    });
    SendMessageW(form.Control(c.button), BM_CLICK, 0, 0);
    other.join();
    EXPECT_TRUE(stayed);
    EXPECT_FALSE(IsWindow(form.window()));
    EXPECT_TRUE(dialogs_.errors.empty());
    if (c.kind == Fault::kPlace) {
      EXPECT_TRUE(site.Exists(PageOf(c.button)));
    } else {
      EXPECT_EQ(site.Snapshot(), before);
    }
  }
}

// The system asks whether the session may end (log-off, shutdown), and then ends it: the window
// stops the run as a close does and answers only once the run has ended.
TEST_F(Form1Win32Test, SessionEndWaitsUntilTheRunHasEnded) {
  struct Message {
    UINT message;
    WPARAM w;
  };
  for (const Message m : {Message{WM_QUERYENDSESSION, 0}, Message{WM_ENDSESSION, TRUE}}) {
    for (const HeldRun& c : kStagesOfARun) {
      SCOPED_TRACE(std::string(m.message == WM_QUERYENDSESSION ? "WM_QUERYENDSESSION, "
                                                               : "WM_ENDSESSION, ") +
                   c.stage);
      TempFolder site;
      MakeSite(site, {kSolaris, kStalker});
      const std::string before = site.Snapshot();
      SetText(ControlId::kText1, site.root());
      struct Answer {
        bool came = false;
        LRESULT result = 0;
        std::string site;
        const TempFolder* folder = nullptr;
      } answer;
      answer.folder = &site;
      EXPECT_TRUE(ClickAndActWhileHeld(c.button, c.kind, c.path_part, [&] {
        SendMessageCallbackW(
            form_.window(), m.message, m.w, ENDSESSION_LOGOFF,
            [](HWND, UINT, ULONG_PTR data, LRESULT result) {
              auto* answer = reinterpret_cast<Answer*>(data);
              answer->came = true;
              answer->result = result;
              answer->site = answer->folder->Snapshot();
            },
            reinterpret_cast<ULONG_PTR>(&answer));
        // Handled after the message above, from inside its handler: the run has been told to
        // stop before it may go on.
        EXPECT_TRUE(Answers(form_.window()));
        files_.Release();
        // The answer comes to this thread when it looks for messages.
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(kHungAfterMs);
        while (!answer.came && std::chrono::steady_clock::now() < deadline) {
          MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
          MSG message;
          while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        }
      }));
      ASSERT_TRUE(answer.came);
      if (m.message == WM_QUERYENDSESSION) {
        EXPECT_EQ(answer.result, TRUE);
      }
      // When the window answered, the site was as the run leaves it: all its pages or none.
      EXPECT_EQ(answer.site, site.Snapshot());
      if (c.kind == Fault::kPlace) {
        EXPECT_TRUE(site.Exists(PageOf(c.button)));
      } else {
        EXPECT_EQ(site.Snapshot(), before);
      }
      EXPECT_TRUE(dialogs_.errors.empty());
      EXPECT_EQ(TextOf(Control(ControlId::kLabel5)), u"Redy");
    }
  }
}

}  // namespace
}  // namespace orvandex
