#include "win32/form1_driver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cwctype>
#include <thread>
#include <utility>

#include "platform/codec.h"
#include "platform/env.h"
#include "platform/native_path_win32.h"

namespace orvandex {
namespace {

constexpr wchar_t kActsClass[] = L"OrvandexTestActs";
constexpr UINT kRunAct = WM_APP + 1;
// The timer that closes a menu which never waited for the user, so that a test fails rather
// than hangs.
constexpr UINT_PTR kMenuGuard = 1;
constexpr UINT kMenuGuardMs = 10000;

struct SessionEndWay {
  const char* name;
  UINT message;
  WPARAM w;
};

// The system first asks whether the session may end, and then tells that it ends.
constexpr SessionEndWay kSessionEndWays[] = {
    {"WM_QUERYENDSESSION", WM_QUERYENDSESSION, 0},
    {"WM_ENDSESSION", WM_ENDSESSION, TRUE},
};

std::u16string TextOf(HWND control) {
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
  text.resize(
      static_cast<size_t>(GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
  return FromWide(text);
}

// The ways a menu of the window opens.
enum class MenuWay { kRightClickOnForm, kRightClickOnLabel, kShiftF10, kMenuKey, kSystemMenu };
constexpr const char* kMenuWayNames[] = {"right-click on the form", "right-click on a label",
                                         "Shift+F10", "the Menu key",
                                         "the system menu (Alt+Space)"};

// The driver whose hook watches the thread's messages.
thread_local Form1Driver* watching = nullptr;

// The commands of `menu`: its items but separators and the system's own (0xF000 and above).
std::vector<std::u16string> CommandsOf(HMENU menu) {
  std::vector<std::u16string> commands;
  const int count = GetMenuItemCount(menu);
  for (int k = 0; k < count; ++k) {
    wchar_t caption[256] = {};
    MENUITEMINFOW item = {};
    item.cbSize = sizeof item;
    item.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STRING;
    item.dwTypeData = caption;
    item.cch = 256;
    if (!GetMenuItemInfoW(menu, static_cast<UINT>(k), TRUE, &item)) continue;
    if ((item.fType & MFT_SEPARATOR) != 0 || item.wID >= 0xF000) continue;
    commands.push_back(FromWide(caption));
  }
  return commands;
}

// The letter after the "&" of a caption.
char16_t AccessKeyOf(std::u16string_view caption) {
  const size_t amp = caption.find(u'&');
  if (amp == std::u16string_view::npos || amp + 1 >= caption.size()) return 0;
  return static_cast<char16_t>(std::towlower(static_cast<wint_t>(caption[amp + 1])));
}

// A point of the form's client area where no control stands.
POINT BareSpotOf(HWND form) {
  RECT client;
  GetClientRect(form, &client);
  for (LONG y = client.bottom - 1; y > 0; y -= 3) {
    for (LONG x = client.right - 1; x > 0; x -= 3) {
      if (ChildWindowFromPointEx(form, {x, y}, CWP_ALL) == form) return {x, y};
    }
  }
  ADD_FAILURE() << "no spot of the form without a control";
  return {0, 0};
}

// The right button pressed and let go at `at` of `window`'s client area, where the pointer
// would meet it: a window that is transparent to the pointer there (a label) leaves the click
// to its parent.
void PostRightClick(HWND window, POINT at) {
  const LRESULT hit = SendMessageW(window, WM_NCHITTEST, 0, 0);
  if (hit == HTTRANSPARENT && GetParent(window) != nullptr) {
    MapWindowPoints(window, GetParent(window), &at, 1);
    window = GetParent(window);
  }
  PostMessageW(window, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(at.x, at.y));
  PostMessageW(window, WM_RBUTTONUP, 0, MAKELPARAM(at.x, at.y));
}

// A key pressed and let go on the focused control, with Shift held when `shift`.
void PostKey(HWND focus, UINT key, bool system_key, bool shift) {
  BYTE keys[256];
  GetKeyboardState(keys);
  if (shift) {
    keys[VK_SHIFT] = 0x80;
    keys[VK_LSHIFT] = 0x80;
    SetKeyboardState(keys);
  }
  const UINT down = system_key ? WM_SYSKEYDOWN : WM_KEYDOWN;
  const UINT up = system_key ? WM_SYSKEYUP : WM_KEYUP;
  const UINT scan = MapVirtualKeyW(key, MAPVK_VK_TO_VSC);
  PostMessageW(focus, down, key, static_cast<LPARAM>(1 | (scan << 16)));
  PostMessageW(focus, up, key, static_cast<LPARAM>(1 | (scan << 16) | 0xC0000000u));
}

}  // namespace

Form1Driver::Form1Driver() {
  static const bool registered = [] {
    WNDCLASSEXW window_class = {};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = &Form1Driver::RunAct;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = kActsClass;
    return RegisterClassExW(&window_class) != 0;
  }();
  EXPECT_TRUE(registered);
  acts_ = CreateWindowExW(0, kActsClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                          GetModuleHandleW(nullptr), nullptr);
  SetWindowLongPtrW(acts_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  watching = this;
  watch_ = SetWindowsHookExW(WH_CALLWNDPROCRET, &Form1Driver::Watch, nullptr, GetCurrentThreadId());
  EXPECT_NE(watch_, nullptr);
  OpenAgain();
}

Form1Driver::~Form1Driver() {
  EXPECT_FALSE(at_start_) << "an act did not reach its yield";
  form_.reset();
  DestroyWindow(acts_);
  if (watch_ != nullptr) UnhookWindowsHookEx(watch_);
  watching = nullptr;
}

LRESULT CALLBACK Form1Driver::Watch(int code, WPARAM w, LPARAM l) {
  if (code == HC_ACTION && watching != nullptr) {
    watching->Watched(*reinterpret_cast<const CWPRETSTRUCT*>(l));
  }
  return CallNextHookEx(nullptr, code, w, l);
}

// A menu tells its owner, the form, that it opens, and then that it waits for the user: then
// the key goes to it. The dialog's progress line names the files done first.
void Form1Driver::Watched(const CWPRETSTRUCT& message) {
  if (menu_visit_ != nullptr && form_ != nullptr && message.hwnd == form_->window()) {
    if (message.message == WM_INITMENUPOPUP) {
      menu_visit_->commands = CommandsOf(reinterpret_cast<HMENU>(message.wParam));
    } else if (message.message == WM_ENTERIDLE && message.wParam == MSGF_MENU) {
      // The system menu opened from the keyboard takes a second Escape, for its place in the
      // title bar, once its popup has gone.
      const HWND menu = reinterpret_cast<HWND>(message.lParam);
      const HWND to = menu != nullptr ? menu : form_->window();
      if (menu_visit_->key && !menu_visit_->closed) {
        PostMessageW(to, WM_CHAR, *menu_visit_->key, 1);
      } else {
        PostMessageW(to, WM_KEYDOWN, VK_ESCAPE, 1);
      }
      menu_visit_->closed = true;
    }
    return;
  }
  if (at_progress_ && message.message == WM_SETTEXT && form_ != nullptr &&
      form_->publish_dialog() != nullptr &&
      message.hwnd == form_->publish_dialog()->Control(PublishControl::kProgressLine)) {
    const std::u16string line = TextOf(message.hwnd);
    size_t done = 0;
    for (size_t k = 0; k < line.size() && line[k] >= u'0' && line[k] <= u'9'; ++k) {
      done = done * 10 + static_cast<size_t>(line[k] - u'0');
    }
    if (!line.empty() && done >= progress_files_) std::exchange(at_progress_, nullptr)();
  }
}

LRESULT CALLBACK Form1Driver::RunAct(HWND window, UINT message, WPARAM w, LPARAM l) {
  auto* driver = reinterpret_cast<Form1Driver*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (message == WM_TIMER && w == kMenuGuard) {
    KillTimer(window, kMenuGuard);
    EndMenu();
    return 0;
  }
  if (message != kRunAct || driver == nullptr) return DefWindowProcW(window, message, w, l);
  if (Act act = std::exchange(driver->at_start_, nullptr)) act();
  return 0;
}

void Form1Driver::OpenAgain() {
  form_.reset();
  form_ = std::make_unique<Form1>(dialogs_, /*ends_program=*/false,
                                  Env{files_, DefaultCollator(), Clock::Default()});
}

std::u16string Form1Driver::Caption() { return TextOf(form_->window()); }

double Form1Driver::DotsPerInch() { return GetDpiForWindow(form_->window()); }

test_support::PixelRect Form1Driver::ClientArea() {
  RECT client;
  GetClientRect(form_->window(), &client);
  return {client.left, client.top, client.right - client.left, client.bottom - client.top};
}

test_support::PixelRect Form1Driver::PlaceOf(ControlId control) {
  RECT place;
  GetWindowRect(form_->Control(control), &place);
  MapWindowPoints(nullptr, form_->window(), reinterpret_cast<POINT*>(&place), 2);
  return {place.left, place.top, place.right - place.left, place.bottom - place.top};
}

std::u16string Form1Driver::Text(ControlId control) { return TextOf(form_->Control(control)); }

std::optional<ControlId> Form1Driver::Focused() {
  const HWND focus = GetFocus();
  for (const ControlLayout& layout : kFormControls) {
    if (form_->Control(layout.id) == focus) return layout.id;
  }
  return std::nullopt;
}

ControlId Form1Driver::NextInTabOrder(ControlId from) {
  const HWND next = GetNextDlgTabItem(form_->window(), form_->Control(from), FALSE);
  for (const ControlLayout& layout : kFormControls) {
    if (form_->Control(layout.id) == next) return layout.id;
  }
  ADD_FAILURE() << "Tab leads to no control of the form";
  return from;
}

void Form1Driver::Click(ControlId button) { SendMessageW(form_->Control(button), BM_CLICK, 0, 0); }

// The keys arrive as the characters that the keyboard's messages become.
void Form1Driver::Type(ControlId box, std::u16string_view text) {
  const HWND control = form_->Control(box);
  SendMessageW(control, EM_SETSEL, 0, -1);
  if (text.empty()) SendMessageW(control, WM_CHAR, VK_BACK, 0);
  for (const char16_t c : text) SendMessageW(control, WM_CHAR, c, 0);
}

void Form1Driver::SetText(ControlId box, std::u16string_view text) {
  SetWindowTextW(form_->Control(box), Wide(text).c_str());
}

// The close box, from any thread: the window thread handles it even while a command runs.
void Form1Driver::Close() {
  DWORD_PTR result = 0;
  SendMessageTimeoutW(form_->window(), WM_CLOSE, 0, 0, SMTO_NORMAL, kHungAfterMs, &result);
}

bool Form1Driver::IsOpen() { return IsWindow(form_->window()) && IsWindowVisible(form_->window()); }

bool Form1Driver::Busy() { return form_->frame().busy(); }

bool Form1Driver::Answers() {
  DWORD_PTR result = 0;
  return SendMessageTimeoutW(form_->window(), WM_NULL, 0, 0, SMTO_NORMAL, kHungAfterMs, &result) !=
         0;
}

std::vector<std::string> Form1Driver::SessionEndWays() {
  std::vector<std::string> names;
  for (const SessionEndWay& way : kSessionEndWays) names.emplace_back(way.name);
  return names;
}

// The message goes without waiting for its answer, which comes to this thread when it looks
// for messages. A message sent after it is handled after it, from inside its handler: once the
// window answers that one, the run has been told to stop, and it may go on. The answer comes
// once the rest of the run is done, which takes as long as the machine makes it take (the
// window tells the system why the session waits meanwhile): only a run that never ends counts
// as no answer.
std::optional<bool> Form1Driver::EndSession(size_t way, const Act& on_answer) {
  struct Answer {
    bool came = false;
    LRESULT result = 0;
    const Act* on_answer = nullptr;
  } answer;
  answer.on_answer = &on_answer;
  const SessionEndWay& chosen = kSessionEndWays[way];
  SendMessageCallbackW(
      form_->window(), chosen.message, chosen.w, ENDSESSION_LOGOFF,
      [](HWND, UINT, ULONG_PTR data, LRESULT result) {
        auto* answer = reinterpret_cast<Answer*>(data);
        answer->came = true;
        answer->result = result;
        (*answer->on_answer)();
      },
      reinterpret_cast<ULONG_PTR>(&answer));
  const bool taken = Answers();
  files_.Release();
  const auto deadline =
      std::chrono::steady_clock::now() + test_support::HeldFileSystem::kLongestHold;
  while (!answer.came && std::chrono::steady_clock::now() < deadline) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  }
  if (!taken || !answer.came) return std::nullopt;
  // WM_ENDSESSION asks nothing: the session ends once the window has handled it.
  return chosen.message == WM_QUERYENDSESSION ? answer.result == TRUE : true;
}

void Form1Driver::AnswerChooser(std::optional<std::u16string> folder) {
  dialogs_.chosen_folder = std::move(folder);
}

std::vector<std::u16string> Form1Driver::ChooserStarts() { return dialogs_.chooser_starts; }

std::vector<std::u16string> Form1Driver::Errors() { return dialogs_.errors; }

// A posted message is delivered at the first time the window processes its events, the yield
// with which the command starts.
void Form1Driver::ClickAndActAtStart(ControlId button, Act act) {
  at_start_ = std::move(act);
  PostMessageW(acts_, kRunAct, 0, 0);
  Click(button);
}

bool Form1Driver::ClickAndActWhileHeld(ControlId button, Fault kind, std::u16string path_part,
                                       Act act) {
  files_.HoldAt(kind, std::move(path_part));
  bool held = false;
  std::thread other([&] {
    held = files_.WaitUntilHeld(test_support::HeldFileSystem::kLongestHold);
    if (held) act();
    files_.Release();
  });
  Click(button);
  other.join();
  return held;
}

std::vector<std::string> Form1Driver::MenuWays() {
  return {std::begin(kMenuWayNames), std::end(kMenuWayNames)};
}

void Form1Driver::OpenMenu(size_t way, MenuVisit& visit) {
  const HWND form = form_->window();
  menu_visit_ = &visit;
  SetTimer(acts_, kMenuGuard, kMenuGuardMs, nullptr);
  switch (static_cast<MenuWay>(way)) {
    case MenuWay::kRightClickOnForm: PostRightClick(form, BareSpotOf(form)); break;
    case MenuWay::kRightClickOnLabel:
      PostRightClick(form_->Control(ControlId::kLabel1), {2, 2});
      break;
    case MenuWay::kShiftF10:
    case MenuWay::kMenuKey: {
      // On a button: a text box with the focus shows its own menu of editing commands.
      const HWND button = form_->Control(ControlId::kCommand2);
      SetFocus(button);
      BYTE keys[256];
      GetKeyboardState(keys);
      if (static_cast<MenuWay>(way) == MenuWay::kShiftF10) {
        PostKey(button, VK_F10, /*system_key=*/true, /*shift=*/true);
      } else {
        PostKey(button, VK_APPS, /*system_key=*/false, /*shift=*/false);
      }
      form_->ProcessPendingEvents();
      SetKeyboardState(keys);
      break;
    }
    case MenuWay::kSystemMenu:
      // Alt+Space, as the keyboard's messages become it.
      PostMessageW(GetFocus() != nullptr ? GetFocus() : form, WM_SYSCHAR, u' ',
                   static_cast<LPARAM>(1 | (1u << 29)));
      break;
  }
  form_->ProcessPendingEvents();
  form_->ProcessPendingEvents();  // what the menu's choice posted
  KillTimer(acts_, kMenuGuard);
  menu_visit_ = nullptr;
  EXPECT_TRUE(visit.closed) << kMenuWayNames[way] << ": no menu opened";
}

std::vector<std::u16string> Form1Driver::MenuCommands(size_t way) {
  MenuVisit visit;
  OpenMenu(way, visit);
  return visit.commands;
}

void Form1Driver::ChooseFromMenu(size_t way, std::u16string_view caption) {
  MenuVisit visit;
  visit.key = AccessKeyOf(caption);
  OpenMenu(way, visit);
}

HWND Form1Driver::PublishControlOf(PublishControl id) {
  PublishDialog* dialog = form_->publish_dialog();
  EXPECT_TRUE(dialog != nullptr && dialog->window() != nullptr) << "the dialog is not open";
  return dialog != nullptr ? dialog->Control(id) : nullptr;
}

bool Form1Driver::PublishDialogOpen() {
  PublishDialog* dialog = form_ != nullptr ? form_->publish_dialog() : nullptr;
  return dialog != nullptr && dialog->window() != nullptr && IsWindowVisible(dialog->window());
}

std::u16string Form1Driver::PublishFieldText(PublishField field) {
  return TextOf(form_->publish_dialog()->FieldControl(field));
}

void Form1Driver::SetPublishField(PublishField field, std::u16string_view text) {
  SetWindowTextW(form_->publish_dialog()->FieldControl(field), Wide(text).c_str());
}

bool Form1Driver::PublishFieldEnabled(PublishField field) {
  return IsWindowEnabled(form_->publish_dialog()->FieldControl(field)) != FALSE;
}

bool Form1Driver::RememberPasswordChecked() {
  return SendMessageW(PublishControlOf(PublishControl::kRememberPassword), BM_GETCHECK, 0, 0) ==
         BST_CHECKED;
}

void Form1Driver::SetRememberPassword(bool checked) {
  if (RememberPasswordChecked() != checked) {
    ClickPublishButton(PublishControl::kRememberPassword);
  }
}

// The click, and then what it posted (the dialog's close tells the form so).
void Form1Driver::ClickPublishButton(PublishControl button) {
  SendMessageW(PublishControlOf(button), BM_CLICK, 0, 0);
  if (form_->window() != nullptr) form_->ProcessPendingEvents();
}

void Form1Driver::ClickShowPlan() { ClickPublishButton(PublishControl::kShowPlan); }

void Form1Driver::ClickPublish() { ClickPublishButton(PublishControl::kPublish); }

bool Form1Driver::ClickPublishAndActAtProgress(size_t files_done, Act act) {
  progress_files_ = files_done;
  at_progress_ = std::move(act);
  ClickPublishButton(PublishControl::kPublish);
  const bool acted = !at_progress_;
  at_progress_ = nullptr;
  return acted;
}

void Form1Driver::ClickPublishCancel() { ClickPublishButton(PublishControl::kCancel); }

void Form1Driver::ClosePublishDialog() {
  SendMessageW(form_->publish_dialog()->window(), WM_CLOSE, 0, 0);
  if (form_->window() != nullptr) form_->ProcessPendingEvents();
}

// In the lines of the plan as the frame gave them.
std::u16string Form1Driver::PublishPlanText() {
  std::u16string lines;
  for (const char16_t c : TextOf(PublishControlOf(PublishControl::kPlan))) {
    if (c != u'\r') lines.push_back(c);
  }
  return lines;
}

std::u16string Form1Driver::PublishProgressLine() {
  return TextOf(PublishControlOf(PublishControl::kProgressLine));
}

std::u16string Form1Driver::PublishStatusLine() {
  return TextOf(PublishControlOf(PublishControl::kStatusLine));
}

std::optional<PublishField> Form1Driver::FocusedPublishField() {
  PublishDialog* dialog = form_->publish_dialog();
  const HWND focus = GetFocus();
  for (const PublishField field :
       {PublishField::kAddress, PublishField::kUser, PublishField::kPassword, PublishField::kCaFile,
        PublishField::kKnownHosts, PublishField::kIdentity}) {
    if (dialog != nullptr && focus != nullptr && dialog->FieldControl(field) == focus) return field;
  }
  return std::nullopt;
}

void Form1Driver::AnswerPublishQuestion(PublishQuestion question, bool yes) {
  dialogs_.answers[question] = yes;
}

std::vector<std::u16string> Form1Driver::PublishQuestions() { return dialogs_.questions; }

std::vector<std::u16string> Form1Driver::PublishMessages() { return dialogs_.messages; }

std::vector<std::u16string> Form1Driver::PublishErrors() { return dialogs_.publish_errors; }

void Form1Driver::AnswerFileChooser(std::optional<std::u16string> file) {
  dialogs_.chosen_file = std::move(file);
}

void Form1Driver::ClickBrowse(PublishField field) {
  switch (field) {
    case PublishField::kCaFile: ClickPublishButton(PublishControl::kCaFileBrowse); return;
    case PublishField::kKnownHosts: ClickPublishButton(PublishControl::kKnownHostsBrowse); return;
    case PublishField::kIdentity: ClickPublishButton(PublishControl::kIdentityBrowse); return;
    default: ADD_FAILURE() << "the field has no Browse button"; return;
  }
}

std::optional<std::u16string> Form1Driver::FakeDialogs::ChooseFolder(HWND,
                                                                     const std::u16string& start) {
  chooser_starts.push_back(start);
  return chosen_folder;
}

// A box over the Publish dialog is the dialog's; one over the form, the form's.
void Form1Driver::FakeDialogs::ShowError(HWND owner, std::u16string_view text) {
  wchar_t name[64] = {};
  GetClassNameW(owner, name, 64);
  (std::wstring_view(name) == L"OrvandexPublishDialog" ? publish_errors : errors)
      .emplace_back(text);
}

void Form1Driver::FakeDialogs::ShowMessage(HWND, std::u16string_view text) {
  messages.emplace_back(text);
}

bool Form1Driver::FakeDialogs::Ask(HWND, PublishQuestion question, std::u16string_view text) {
  questions.emplace_back(text);
  const auto answer = answers.find(question);
  return answer != answers.end() && answer->second;
}

std::optional<std::u16string> Form1Driver::FakeDialogs::ChooseFile(HWND, PublishField,
                                                                   const std::u16string&) {
  return chosen_file;
}

}  // namespace orvandex
