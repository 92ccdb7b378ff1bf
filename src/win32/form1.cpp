#include "win32/form1.h"

#include <string>
#include <utility>
#include <vector>

// After windows.h, which it needs.
#include <windowsx.h>

#include "frame/twips.h"
#include "platform/native_path_win32.h"
#include "win32/caption_fit.h"
#include "win32/form1_dialogs.h"
#include "win32/publish_dialog.h"
#include "win32/resource.h"
#include "win32/taskbar_progress.h"

namespace orvandex {

namespace {

constexpr wchar_t kWindowClass[] = L"OrvandexForm1";
// A fixed single border, the caption with the close box only.
constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kWindowExStyle = WS_EX_CONTROLPARENT;
constexpr int kFirstControlId = 100;
// What the system's screen for a log-off or a shutdown says while the window holds it up.
constexpr wchar_t kSessionEndReason[] =
    L"Orvandex is ending its command: the site keeps all of its pages or none.";

// The Publish dialog has gone: the window deletes it once its handlers have returned.
constexpr UINT kPublishDialogClosed = WM_APP + 1;

int IdOf(ControlId id) { return kFirstControlId + static_cast<int>(id); }

// The ids of the menu's commands in the system menu: below the system's own (0xF000), with the
// four low bits clear, which the system uses itself.
UINT SystemMenuIdOf(size_t command) { return static_cast<UINT>(0x10 * (command + 1)); }

const wchar_t* ClassOf(ControlKind kind) {
  switch (kind) {
    case ControlKind::kLabel: return L"STATIC";
    case ControlKind::kButton: return L"BUTTON";
    case ControlKind::kTextBox: return L"EDIT";
  }
  return L"STATIC";
}

DWORD StyleOf(const ControlLayout& layout) {
  DWORD style = WS_CHILD | WS_VISIBLE;
  switch (layout.kind) {
    case ControlKind::kLabel:
      style |= (layout.style == ControlStyle::kStatus ? SS_CENTER : SS_LEFT) | SS_NOPREFIX;
      break;
    case ControlKind::kButton: style |= BS_PUSHBUTTON | WS_TABSTOP; break;
    // The border is the sunken edge of WS_EX_CLIENTEDGE alone.
    case ControlKind::kTextBox: style |= ES_AUTOHSCROLL | WS_TABSTOP; break;
  }
  return style;
}

DWORD ExStyleOf(const ControlLayout& layout) {
  return layout.kind == ControlKind::kTextBox ? WS_EX_CLIENTEDGE : 0;
}

// The size of the whole window whose client area holds the form at `dots_per_inch`.
SIZE WindowSizeAt(UINT dots_per_inch) {
  RECT frame = {0, 0, TwipsToPixels(kClientWidthTwips, dots_per_inch),
                TwipsToPixels(kClientHeightTwips, dots_per_inch)};
  AdjustWindowRectExForDpi(&frame, kWindowStyle, FALSE, kWindowExStyle, dots_per_inch);
  return {frame.right - frame.left, frame.bottom - frame.top};
}

std::u16string TextOf(HWND control) {
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
  text.resize(
      static_cast<size_t>(GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
  return FromWide(text);
}

void RegisterWindowClass() {
  static const bool registered = [] {
    WNDCLASSEXW window_class = {};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = DefWindowProcW;  // replaced per window once it is made
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.hIcon = LoadIconW(window_class.hInstance, MAKEINTRESOURCEW(ORVANDEX_ICON));
    window_class.hIconSm = window_class.hIcon;
    window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    window_class.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    window_class.lpszClassName = kWindowClass;
    return RegisterClassExW(&window_class) != 0;
  }();
  (void)registered;
}

}  // namespace

Form1::Form1(Form1Dialogs& dialogs, bool ends_program, const Env& env)
    : dialogs_(dialogs), ends_program_(ends_program), thread_(GetCurrentThreadId()) {
  RegisterWindowClass();
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  window_ =
      CreateWindowExW(kWindowExStyle, kWindowClass, Wide(kFormCaption).c_str(), kWindowStyle,
                      CW_USEDEFAULT, CW_USEDEFAULT, 0, 0, nullptr, nullptr, instance, nullptr);
  SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Form1::WindowProcedure));
  for (const ControlLayout& layout : kFormControls) {
    controls_[static_cast<size_t>(layout.id)] = CreateWindowExW(
        ExStyleOf(layout), ClassOf(layout.kind), Wide(layout.caption).c_str(), StyleOf(layout), 0,
        0, 0, 0, window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(IdOf(layout.id))), instance,
        nullptr);
  }
  // The Tab key follows the order of the controls among their siblings.
  for (size_t k = 1; k < kTabOrder.size(); ++k) {
    SetWindowPos(Control(kTabOrder[k]), Control(kTabOrder[k - 1]), 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  const UINT dots_per_inch = GetDpiForWindow(window_);
  const SIZE size = WindowSizeAt(dots_per_inch);
  SetWindowPos(window_, nullptr, 0, 0, size.cx, size.cy,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  LayControls(dots_per_inch);
  AddCommandsToSystemMenu();
  frame_ = std::make_unique<CommandFrame>(*this, env);
  ShowWindow(window_, SW_SHOW);
  taskbar_ = std::make_unique<TaskbarProgress>(window_);
  SetFocus(Control(kTabOrder[0]));
}

Form1::~Form1() {
  publish_.reset();
  if (window_ != nullptr) {
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
  }
  if (font_ != nullptr) DeleteObject(font_);
}

void Form1::LayControls(UINT dots_per_inch) {
  const auto px = [dots_per_inch](int twips) { return TwipsToPixels(twips, dots_per_inch); };
  std::vector<PlacedControl> visible;
  for (const ControlLayout& layout : kFormControls) {
    const HWND control = Control(layout.id);
    MoveWindow(control, px(layout.place.left), px(layout.place.top), px(layout.place.width),
               px(layout.place.height), FALSE);
    if (layout.place.top < kClientHeightTwips) visible.push_back({control, layout.kind});
  }
  // The status label must also hold the longer of its two texts.
  const HWND status = Control(ControlId::kLabel5);
  const std::u16string shown = TextOf(status);
  SetWindowTextW(status, Wide(kStatusRunning).c_str());
  HFONT font = FittingFont(visible, dots_per_inch);
  SetWindowTextW(status, Wide(shown).c_str());
  for (HWND control : controls_)
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  if (font_ != nullptr) DeleteObject(font_);
  font_ = font;
  InvalidateRect(window_, nullptr, TRUE);
}

int Form1::Run() {
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) Dispatch(message);
  return static_cast<int>(message.wParam);
}

// The Publish dialog's keys (Tab, Enter, Escape, the access keys) go to it first. The Menu key
// on the form opens the context menu of the focused control (a text box: its own), as
// Windows' default handling does; the key itself is kept from that handling (Wine's makes no
// menu of it), so that it opens one menu everywhere.
void Form1::Dispatch(MSG& message) {
  const bool menu_key =
      (message.message == WM_KEYDOWN || message.message == WM_KEYUP) && message.wParam == VK_APPS;
  if (menu_key && window_ != nullptr &&
      (message.hwnd == window_ || IsChild(window_, message.hwnd))) {
    if (message.message == WM_KEYUP) {
      SendMessageW(message.hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(message.hwnd), -1);
    }
    return;
  }
  if (publish_ != nullptr && publish_->window() != nullptr &&
      IsDialogMessageW(publish_->window(), &message)) {
    return;
  }
  if (window_ != nullptr && IsDialogMessageW(window_, &message)) return;
  TranslateMessage(&message);
  DispatchMessageW(&message);
}

LRESULT CALLBACK Form1::WindowProcedure(HWND window, UINT message, WPARAM w, LPARAM l) {
  auto* form = reinterpret_cast<Form1*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (form == nullptr) return DefWindowProcW(window, message, w, l);
  return form->Handle(message, w, l);
}

LRESULT Form1::Handle(UINT message, WPARAM w, LPARAM l) {
  switch (message) {
    case WM_COMMAND: OnCommand(LOWORD(w), HIWORD(w)); return 0;
    case WM_CTLCOLORSTATIC:
      // The status label in the colours of an active window's caption.
      if (reinterpret_cast<HWND>(l) == Control(ControlId::kLabel5)) {
        const HDC dc = reinterpret_cast<HDC>(w);
        SetTextColor(dc, GetSysColor(COLOR_CAPTIONTEXT));
        SetBkColor(dc, GetSysColor(COLOR_ACTIVECAPTION));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_ACTIVECAPTION));
      }
      break;
    case WM_ACTIVATE: OnActivate(LOWORD(w) != WA_INACTIVE); return 0;
    case WM_SETFOCUS:
      // The window itself takes no keys: the focus goes on to the control that had it.
      OnActivate(true);
      return 0;
    case WM_GETDPISCALEDSIZE:
      // The size the window takes at the new resolution, so that the system suggests it.
      *reinterpret_cast<SIZE*>(l) = WindowSizeAt(static_cast<UINT>(w));
      return TRUE;
    case WM_DPICHANGED: {
      // The window takes the rectangle that the system suggests, so it stays under the pointer
      // when it is dragged to a screen of another resolution.
      const RECT& suggested = *reinterpret_cast<const RECT*>(l);
      SetWindowPos(window_, nullptr, suggested.left, suggested.top,
                   suggested.right - suggested.left, suggested.bottom - suggested.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      LayControls(HIWORD(w));
      return 0;
    }
    case WM_CONTEXTMENU:
      // From the form itself, or passed up by a label or a button (a text box shows its own).
      OnContextMenu({GET_X_LPARAM(l), GET_Y_LPARAM(l)});
      return 0;
    case WM_SYSCOMMAND:
      if (OnSystemCommand(w)) return 0;
      break;
    case kPublishDialogClosed:
      if (publish_ != nullptr && publish_->window() == nullptr) publish_.reset();
      return 0;
    case WM_QUERYENDSESSION: OnSessionEnd(); return TRUE;
    case WM_ENDSESSION:
      if (w) OnSessionEnd();
      return 0;
    case WM_CLOSE: OnClose(); return 0;
    case WM_DESTROY:
      window_ = nullptr;
      if (ends_program_) PostQuitMessage(0);
      return 0;
    default: break;
  }
  return DefWindowProcW(window_, message, w, l);
}

void Form1::OnCommand(int control_id, int notification) {
  if (notification == BN_CLICKED) {
    if (control_id == IdOf(ControlId::kCommand1)) frame_->SelectClicked();
    if (control_id == IdOf(ControlId::kCommand2)) frame_->MakeIndexesClicked();
    if (control_id == IdOf(ControlId::kCommand3)) frame_->MakeSearchFileClicked();
  } else if (notification == EN_CHANGE && control_id == IdOf(ControlId::kText2) && frame_) {
    frame_->ProbeChanged(TextOf(Control(ControlId::kText2)));
  }
  DestroyIfClosedDuringRun();
}

void Form1::OnContextMenu(POINT where) {
  if (where.x == -1 && where.y == -1) {
    // From the keyboard: under the top left corner of the focused control.
    const HWND focus = GetFocus();
    RECT place = {0, 0, 0, 0};
    if (focus != nullptr && IsChild(window_, focus)) {
      GetWindowRect(focus, &place);
    } else {
      GetClientRect(window_, &place);
      MapWindowPoints(window_, nullptr, reinterpret_cast<POINT*>(&place), 2);
    }
    where = {place.left, place.bottom};
  }
  const HMENU menu = CreatePopupMenu();
  for (size_t k = 0; k < kFormMenu.size(); ++k) {
    AppendMenuW(menu, MF_STRING, k + 1, Wide(kFormMenu[k].caption).c_str());
  }
  const UINT chosen = static_cast<UINT>(
      TrackPopupMenuEx(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_LEFTALIGN | TPM_TOPALIGN,
                       where.x, where.y, window_, nullptr));
  DestroyMenu(menu);
  if (chosen == 0 || chosen > kFormMenu.size()) return;
  frame_->MenuChosen(kFormMenu[chosen - 1].command);
  DestroyIfClosedDuringRun();
}

bool Form1::OnSystemCommand(WPARAM command) {
  const UINT id = static_cast<UINT>(command & 0xFFF0);
  for (size_t k = 0; k < kFormMenu.size(); ++k) {
    if (id != SystemMenuIdOf(k)) continue;
    frame_->MenuChosen(kFormMenu[k].command);
    DestroyIfClosedDuringRun();
    return true;
  }
  return false;
}

// The window can be neither sized, minimised nor maximised: as a dialog box's, its system menu
// keeps only Move and Close, and below them the menu's commands, whose access keys then stand
// for nothing else.
void Form1::AddCommandsToSystemMenu() {
  const HMENU menu = GetSystemMenu(window_, FALSE);
  for (const UINT command : {SC_RESTORE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE})
    DeleteMenu(menu, command, MF_BYCOMMAND);
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  for (size_t k = 0; k < kFormMenu.size(); ++k) {
    AppendMenuW(menu, MF_STRING, SystemMenuIdOf(k), Wide(kFormMenu[k].caption).c_str());
  }
}

// Closing the window while a command runs stops the run at its next yield, or lets a placing
// that has begun finish; the window stays, showing "Wait...", until the run has ended. During a
// publish the user is asked first, and may keep it.
void Form1::OnClose() {
  if (!frame_->FormClose()) return;
  if (frame_->busy()) {
    destroy_after_run_ = true;
    return;
  }
  DestroyWindow(window_);
}

void Form1::DestroyIfClosedDuringRun() {
  if (destroy_after_run_ && !frame_->busy() && window_ != nullptr) DestroyWindow(window_);
}

void Form1::OnSessionEnd() {
  if (!frame_ || !frame_->busy()) return;
  ShutdownBlockReasonCreate(window_, kSessionEndReason);
  frame_->SessionEnd();
  ShutdownBlockReasonDestroy(window_);
}

// As a dialog box does: the control that had the focus when the window was left gets it back
// when the window is activated again (after another program, or after the error box).
void Form1::OnActivate(bool active) {
  if (!active) {
    const HWND focus = GetFocus();
    if (focus != nullptr && IsChild(window_, focus)) focus_ = focus;
    return;
  }
  SetFocus(focus_ != nullptr && IsWindow(focus_) ? focus_ : Control(kTabOrder[0]));
}

std::u16string Form1::RootFolderText() const { return TextOf(Control(ControlId::kText1)); }

void Form1::SetRootFolderText(std::u16string_view text) {
  SetWindowTextW(Control(ControlId::kText1), Wide(text).c_str());
}

void Form1::ShowStatus(std::u16string_view text) {
  SetWindowTextW(Control(ControlId::kLabel5), Wide(text).c_str());
  if (window_ != nullptr) {
    RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  }
}

void Form1::SetProbeCode(std::u16string_view text) {
  SetWindowTextW(Control(ControlId::kLabel3), Wide(text).c_str());
}

void Form1::ShowRunProgress(int done, int total) {
  taskbar_->Show(static_cast<uint64_t>(done), static_cast<uint64_t>(total));
}

void Form1::EndRunProgress() { taskbar_->End(); }

void Form1::ProcessPendingEvents() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(message.wParam));  // for the loop that waits for it
      return;
    }
    Dispatch(message);
  }
}

void Form1::WaitForEvents(std::chrono::milliseconds most) {
  MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(most.count()), QS_ALLINPUT,
                              MWMO_INPUTAVAILABLE);
  ProcessPendingEvents();
}

void Form1::WakeUp() { PostThreadMessageW(thread_, WM_NULL, 0, 0); }

std::optional<std::u16string> Form1::ChooseFolder(const std::u16string& start) {
  return dialogs_.ChooseFolder(window_, start);
}

void Form1::ShowError(std::u16string_view message) { dialogs_.ShowError(window_, message); }

void Form1::OpenPublishDialog(CommandFrame& form, const std::u16string& root_folder) {
  if (publish_ != nullptr && publish_->window() != nullptr) {
    SetForegroundWindow(publish_->window());
    return;
  }
  publish_.reset();
  PublishDialog::OwnerNotes notes;
  notes.closed = [this] {
    if (window_ != nullptr) PostMessageW(window_, kPublishDialogClosed, 0, 0);
  };
  notes.run_ended = [this] { DestroyIfClosedDuringRun(); };
  publish_ = std::make_unique<PublishDialog>(window_, dialogs_, *taskbar_, form, root_folder,
                                             std::move(notes));
}

}  // namespace orvandex
