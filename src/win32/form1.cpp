#include "win32/form1.h"

#include <string>
#include <vector>

#include "frame/twips.h"
#include "platform/native_path_win32.h"
#include "win32/caption_fit.h"
#include "win32/form1_dialogs.h"
#include "win32/resource.h"

namespace orvandex {

namespace {

constexpr wchar_t kWindowClass[] = L"OrvandexForm1";
// A fixed single border, the caption with the close box only.
constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kWindowExStyle = WS_EX_CONTROLPARENT;
constexpr int kFirstControlId = 100;

int IdOf(ControlId id) { return kFirstControlId + static_cast<int>(id); }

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
    case ControlKind::kTextBox: style |= WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP; break;
  }
  return style;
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
    : dialogs_(dialogs), ends_program_(ends_program) {
  RegisterWindowClass();
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  window_ =
      CreateWindowExW(kWindowExStyle, kWindowClass, Wide(kFormCaption).c_str(), kWindowStyle,
                      CW_USEDEFAULT, CW_USEDEFAULT, 0, 0, nullptr, nullptr, instance, nullptr);
  SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Form1::WindowProcedure));
  for (const ControlLayout& layout : kFormControls) {
    controls_[static_cast<size_t>(layout.id)] = CreateWindowExW(
        layout.kind == ControlKind::kTextBox ? WS_EX_CLIENTEDGE : 0, ClassOf(layout.kind),
        Wide(layout.caption).c_str(), StyleOf(layout), 0, 0, 0, 0, window_,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(IdOf(layout.id))), instance, nullptr);
  }
  // The Tab key follows the order of the controls among their siblings.
  for (size_t k = 1; k < kTabOrder.size(); ++k) {
    SetWindowPos(Control(kTabOrder[k]), Control(kTabOrder[k - 1]), 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  Lay(GetDpiForWindow(window_));
  frame_ = std::make_unique<CommandFrame>(*this, env);
  ShowWindow(window_, SW_SHOW);
  SetFocus(Control(kTabOrder[0]));
}

Form1::~Form1() {
  if (window_ != nullptr) {
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
  }
  if (font_ != nullptr) DeleteObject(font_);
}

void Form1::Lay(UINT dots_per_inch) {
  const auto px = [dots_per_inch](int twips) { return TwipsToPixels(twips, dots_per_inch); };
  RECT frame = {0, 0, px(kClientWidthTwips), px(kClientHeightTwips)};
  AdjustWindowRectExForDpi(&frame, kWindowStyle, FALSE, kWindowExStyle, dots_per_inch);
  SetWindowPos(window_, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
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

void Form1::Dispatch(MSG& message) {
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
    case WM_DPICHANGED: Lay(HIWORD(w)); return 0;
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
    if (control_id == IdOf(ControlId::kCommand1)) frame_->Command1Click();
    if (control_id == IdOf(ControlId::kCommand2)) frame_->Command2Click();
    if (control_id == IdOf(ControlId::kCommand3)) frame_->Command3Click();
  } else if (notification == EN_CHANGE && control_id == IdOf(ControlId::kText2) && frame_) {
    frame_->Text2Change(TextOf(Control(ControlId::kText2)));
  }
  if (destroy_after_run_ && frame_->busy() == 0 && window_ != nullptr) DestroyWindow(window_);
}

// Closing the window while a command runs stops the run at the yield that delivers the close;
// the window goes once the run has ended.
void Form1::OnClose() {
  frame_->FormClose();
  if (frame_->busy() == 1) {
    destroy_after_run_ = true;
    ShowWindow(window_, SW_HIDE);
    return;
  }
  DestroyWindow(window_);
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

std::optional<std::u16string> Form1::ChooseFolder(const std::u16string& start) {
  return dialogs_.ChooseFolder(window_, start);
}

void Form1::ShowError(std::u16string_view message) { dialogs_.ShowError(window_, message); }

}  // namespace orvandex
