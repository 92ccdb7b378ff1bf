/*
 * Builds the Publish window from a table of controls placed in dialog units, and stands between
 * the system's messages and a PublishFrame. Clicks arrive in Handle, go on to OnCommand and from
 * there to the frame, which gets this dialog in its constructor and works on it through methods
 * such as Fields, ShowRunning and ShowProgress. window_ is the state they share: WM_DESTROY sets
 * it to null, and later steps test it before they touch the window. The controls must be made and
 * laid out before the frame is, and a close asked for during a run waits in close_after_run_ until
 * the run's call returns.
 */
#include "win32/publish_dialog.h"

#include <algorithm>
#include <iterator>
#include <string_view>
#include <utility>

// After windows.h, which it needs.
#include <commctrl.h>

#include "platform/native_path_win32.h"
#include "win32/form1_dialogs.h"
#include "win32/taskbar_progress.h"

namespace orvandex {

namespace {

constexpr wchar_t kDialogClass[] = L"OrvandexPublishDialog";
// Both styles are used twice, to create the window and in LayControls to work out its frame round
// the client area. The two uses must agree, or the client area comes out larger or smaller than
// the controls need.
constexpr DWORD kDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr DWORD kDialogExStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
// The progress bar's steps: a thousandth of the bytes each.
constexpr int kBarSteps = 1000;
// The ids must not meet: IDOK and IDCANCEL are 1 and 2, Show plan is 100, and the other controls
// count up from 200 by their enum value.
constexpr int kShowPlanId = 100;
constexpr int kFirstControlId = 200;

// A place in dialog units: a quarter of the font's average character width across, an eighth
// of its height down, as resource scripts place a dialog's controls.
struct DialogUnits {
  int left;
  int top;
  int width;
  int height;
};

// One control of the dialog. CreateControls adds WS_CHILD and WS_VISIBLE to the style, and
// LayControls turns the place into pixels, so a row holds neither. The order of the rows is the
// tab order; the id alone decides where the handle is kept.
struct ControlPlan {
  PublishControl id;
  const wchar_t* window_class;
  std::u16string_view caption;
  DWORD style;
  DWORD ex_style;
  DialogUnits place;
};

constexpr DWORD kLabel = SS_LEFT;
constexpr DWORD kField = ES_AUTOHSCROLL | WS_TABSTOP;
constexpr DWORD kButton = BS_PUSHBUTTON | WS_TABSTOP;
// Without SS_NOPREFIX an ampersand in a file name or message would vanish and underline the next
// letter. The labels of kLabel leave it out because they need that underline for their access
// keys.
constexpr DWORD kLine = SS_LEFT | SS_NOPREFIX;

// The dialog is 300 x 292 dialog units: labels in a column of 78 on the left, the fields to the
// right of it, 7 units of margin all round, rows 18 units apart.
constexpr int kDialogWidth = 300;
constexpr int kDialogHeight = 292;
constexpr int kFieldLeft = 88;
// 300 - 7 - 88 = 205 units. A field with a Browse button gives up 50 for the button and 4 for the
// gap, which leaves 151; the button then starts at 88 + 151 + 4 = 243 and ends at 293, at the
// right margin.
constexpr int kFieldWidth = kDialogWidth - 7 - kFieldLeft;
constexpr int kBrowseWidth = 50;
constexpr int kTrustFieldWidth = kFieldWidth - 4 - kBrowseWidth;
constexpr int kBrowseLeft = kFieldLeft + kTrustFieldWidth + 4;
constexpr int kButtonWidth = 56;

// A label is 8 units high beside a field of 14, so 3 units down centres it.
constexpr DialogUnits LabelAt(int row_top) { return {7, row_top + 3, kFieldLeft - 10, 8}; }
// Counts the buttons from the right edge: 0 starts at 300 - 7 - 56 = 237, 1 at 177 and 2 at 117.
// Their bottom is at 271 + 14 = 285, which leaves the margin of 7.
constexpr DialogUnits ButtonAt(int from_right) {
  return {kDialogWidth - 7 - kButtonWidth - from_right * (kButtonWidth + 4), 271, kButtonWidth, 14};
}

constexpr ControlPlan kControls[] = {
    {PublishControl::kAddressLabel, L"STATIC", kAddressLabel, kLabel, 0, LabelAt(7)},
    {PublishControl::kAddress,
     L"EDIT",
     u"",
     kField,
     WS_EX_CLIENTEDGE,
     {kFieldLeft, 7, kFieldWidth, 14}},
    {PublishControl::kUserLabel, L"STATIC", kUserLabel, kLabel, 0, LabelAt(25)},
    {PublishControl::kUser,
     L"EDIT",
     u"",
     kField,
     WS_EX_CLIENTEDGE,
     {kFieldLeft, 25, kFieldWidth, 14}},
    {PublishControl::kPasswordLabel, L"STATIC", kPasswordLabel, kLabel, 0, LabelAt(43)},
    {PublishControl::kPassword,
     L"EDIT",
     u"",
     kField | ES_PASSWORD,
     WS_EX_CLIENTEDGE,
     {kFieldLeft, 43, kFieldWidth, 14}},
    {PublishControl::kRememberPassword,
     L"BUTTON",
     kRememberPasswordCaption,
     BS_AUTOCHECKBOX | WS_TABSTOP,
     0,
     {kFieldLeft, 60, kFieldWidth, 10}},
    {PublishControl::kCaFileLabel, L"STATIC", kCaFileLabel, kLabel, 0, LabelAt(77)},
    {PublishControl::kCaFile,
     L"EDIT",
     u"",
     kField,
     WS_EX_CLIENTEDGE,
     {kFieldLeft, 77, kTrustFieldWidth, 14}},
    {PublishControl::kCaFileBrowse,
     L"BUTTON",
     kBrowseCaption,
     kButton,
     0,
     {kBrowseLeft, 77, kBrowseWidth, 14}},
    {PublishControl::kKnownHostsLabel, L"STATIC", kKnownHostsLabel, kLabel, 0, LabelAt(95)},
    {PublishControl::kKnownHosts,
     L"EDIT",
     u"",
     kField,
     WS_EX_CLIENTEDGE,
     {kFieldLeft, 95, kTrustFieldWidth, 14}},
    {PublishControl::kKnownHostsBrowse,
     L"BUTTON",
     kBrowseCaption,
     kButton,
     0,
     {kBrowseLeft, 95, kBrowseWidth, 14}},
    {PublishControl::kIdentityLabel, L"STATIC", kIdentityLabel, kLabel, 0, LabelAt(113)},
    {PublishControl::kIdentity,
     L"EDIT",
     u"",
     kField,
     WS_EX_CLIENTEDGE,
     {kFieldLeft, 113, kTrustFieldWidth, 14}},
    {PublishControl::kIdentityBrowse,
     L"BUTTON",
     kBrowseCaption,
     kButton,
     0,
     {kBrowseLeft, 113, kBrowseWidth, 14}},
    {PublishControl::kPlan,
     L"EDIT",
     u"",
     ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | ES_AUTOHSCROLL | WS_VSCROLL | WS_HSCROLL |
         WS_TABSTOP,
     WS_EX_CLIENTEDGE,
     {7, 135, kDialogWidth - 14, 84}},
    {PublishControl::kProgressBar, PROGRESS_CLASSW, u"", 0, 0, {7, 225, kDialogWidth - 14, 10}},
    {PublishControl::kProgressLine, L"STATIC", u"", kLine, 0, {7, 239, kDialogWidth - 14, 8}},
    {PublishControl::kStatusLine, L"STATIC", u"", kLine, 0, {7, 251, kDialogWidth - 14, 16}},
    {PublishControl::kShowPlan, L"BUTTON", kShowPlanCaption, kButton, 0, ButtonAt(2)},
    {PublishControl::kPublish, L"BUTTON", kPublishCaption, BS_DEFPUSHBUTTON | WS_TABSTOP, 0,
     ButtonAt(1)},
    {PublishControl::kCancel, L"BUTTON", kCloseCaption, kButton, 0, ButtonAt(0)},
};
// This checks the number of rows, not their ids: a row with a repeated id would still pass, and
// would leave the slot of another control in controls_ unfilled.
static_assert(std::size(kControls) == kPublishControlCount);

// The fields in the order of PublishField.
constexpr PublishControl kFieldControls[] = {
    PublishControl::kAddress, PublishControl::kUser,       PublishControl::kPassword,
    PublishControl::kCaFile,  PublishControl::kKnownHosts, PublishControl::kIdentity,
};

// The controls that take no input while a run goes.
constexpr PublishControl kIdleOnly[] = {
    PublishControl::kAddress,    PublishControl::kUser,
    PublishControl::kPassword,   PublishControl::kRememberPassword,
    PublishControl::kCaFile,     PublishControl::kCaFileBrowse,
    PublishControl::kKnownHosts, PublishControl::kKnownHostsBrowse,
    PublishControl::kIdentity,   PublishControl::kIdentityBrowse,
    PublishControl::kShowPlan,   PublishControl::kPublish,
};

// The dialog manager sends IDOK for Enter when no other button is the default, and IDCANCEL for
// Escape, so Publish and Cancel carry these ids and the keys need no code of their own.
int IdOf(PublishControl id) {
  switch (id) {
    case PublishControl::kPublish: return IDOK;
    case PublishControl::kCancel: return IDCANCEL;
    case PublishControl::kShowPlan: return kShowPlanId;
    default: return kFirstControlId + static_cast<int>(id);
  }
}

std::u16string TextOf(HWND control) {
  // The extra character is room for the terminating null, which GetWindowTextW counts as part of
  // the buffer. The resize below cuts the string to the characters really copied, so an empty
  // control gives an empty string.
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
  text.resize(
      static_cast<size_t>(GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
  return FromWide(text);
}

void SetText(HWND control, std::u16string_view text) {
  SetWindowTextW(control, Wide(text).c_str());
}

// The edit control's line ends.
std::u16string WithCarriageReturns(std::u16string_view text) {
  std::u16string lines;
  for (const char16_t c : text) {
    // "a\nb" becomes "a\r\nb". The text must come with bare line feeds, since one that already has
    // its carriage return would get a second.
    if (c == u'\n') lines.push_back(u'\r');
    lines.push_back(c);
  }
  return lines;
}

// The system's message font at a resolution.
HFONT MessageFont(UINT dots_per_inch) {
  NONCLIENTMETRICSW metrics = {};
  metrics.cbSize = sizeof metrics;
  SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dots_per_inch);
  // The caller owns the font. LayControls keeps it in font_ and deletes it when the next one has
  // taken its place.
  return CreateFontIndirectW(&metrics.lfMessageFont);
}

// The pixels of a dialog unit across and down in `font`, times 4 and 8: the font's average
// character width, as the dialog manager measures it, and its height.
SIZE BaseUnitsOf(HWND window, HFONT font) {
  const HDC dc = GetDC(window);
  const HGDIOBJ old = SelectObject(dc, font);
  TEXTMETRICW metrics = {};
  GetTextMetricsW(dc, &metrics);
  SIZE alphabet = {0, 0};
  constexpr wchar_t kAlphabet[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  GetTextExtentPoint32W(dc, kAlphabet, 52, &alphabet);
  SelectObject(dc, old);
  ReleaseDC(window, dc);
  // The width of the 52 letters divided by 52 and rounded to the nearest pixel: 338 pixels give
  // 338 / 26 = 13, then (13 + 1) / 2 = 7, for an average of 6.5.
  return {(alphabet.cx / 26 + 1) / 2, metrics.tmHeight};
}

void RegisterDialogClass() {
  // A static local, so the class is registered at the first dialog and later ones find it there.
  static const bool registered = [] {
    WNDCLASSEXW window_class = {};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = DefDlgProcW;  // replaced per window once it is made
    // DefDlgProcW keeps its own data, such as the default button and the saved focus, in these
    // extra bytes of the window.
    window_class.cbWndExtra = DLGWINDOWEXTRA;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    window_class.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    window_class.lpszClassName = kDialogClass;
    return RegisterClassExW(&window_class) != 0;
  }();
  (void)registered;
}

}  // namespace

PublishDialog::PublishDialog(HWND owner, Form1Dialogs& dialogs, TaskbarProgress& taskbar,
                             CommandFrame& form, std::u16string root_folder, OwnerNotes notes)
    : owner_(owner), dialogs_(dialogs), taskbar_(taskbar), notes_(std::move(notes)) {
  INITCOMMONCONTROLSEX common = {sizeof common, ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&common);
  RegisterDialogClass();
  window_ = CreateWindowExW(kDialogExStyle, kDialogClass, Wide(kPublishDialogCaption).c_str(),
                            kDialogStyle, CW_USEDEFAULT, CW_USEDEFAULT, 0, 0, owner, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
  // The pointer is stored before the procedure is replaced, so WindowProcedure finds its dialog
  // from the first message on. Messages sent during creation have gone to DefDlgProcW.
  SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetWindowLongPtrW(window_, GWLP_WNDPROC,
                    reinterpret_cast<LONG_PTR>(&PublishDialog::WindowProcedure));
  CreateControls();
  LayControls(GetDpiForWindow(owner));
  // Centred over the owner, within the work area of the owner's screen.
  RECT over;
  RECT own;
  GetWindowRect(owner, &over);
  GetWindowRect(window_, &own);
  MONITORINFO screen = {};
  screen.cbSize = sizeof screen;
  GetMonitorInfoW(MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST), &screen);
  const RECT& work = screen.rcWork;
  const LONG width = own.right - own.left;
  const LONG height = own.bottom - own.top;
  // An owner from 100 to 700 and a dialog 450 wide give 100 + (600 - 450) / 2 = 175. The max keeps
  // the upper limit from falling below the lower one, which std::clamp does not allow; a dialog
  // wider than the work area therefore starts at its left edge.
  const LONG left = std::clamp<LONG>(over.left + (over.right - over.left - width) / 2, work.left,
                                     std::max(work.left, work.right - width));
  const LONG top = std::clamp<LONG>(over.top + (over.bottom - over.top - height) / 2, work.top,
                                    std::max(work.top, work.bottom - height));
  SetWindowPos(window_, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  SendMessageW(Control(PublishControl::kProgressBar), PBM_SETRANGE32, 0, kBarSteps);
  // The frame comes after the controls and the bar's range, because it can call back into this
  // dialog as soon as it exists.
  frame_ = std::make_unique<PublishFrame>(*this, form, std::move(root_folder));
  // Disabling the owner is what makes the dialog modal. Close and the destructor must each undo
  // it, or the main window would stay dead to input.
  EnableWindow(owner_, FALSE);
  ShowWindow(window_, SW_SHOW);
  SendMessageW(window_, DM_SETDEFID, IDOK, 0);
  SendMessageW(window_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Control(PublishControl::kAddress)),
               TRUE);
}

// The owner goes, or has deleted the dialog after its close: nothing more is told to it.
PublishDialog::~PublishDialog() {
  // The frame refers to this dialog, so it goes first, while the window and its controls still
  // stand.
  frame_.reset();
  // After Close, or when the system has destroyed the window along with its owner, WM_DESTROY has
  // already cleared window_ and this part is skipped.
  if (window_ != nullptr) {
    EnableWindow(owner_, TRUE);
    taskbar_.End();
    DestroyWindow(window_);
  }
  if (font_ != nullptr) DeleteObject(font_);
}

void PublishDialog::CreateControls() {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  // Made in the tab order, so each label stands before its field, where its access key leads.
  for (const ControlPlan& plan : kControls) {
    // For a child window the menu argument carries the control's id. Position and size stay zero
    // until LayControls sets them.
    controls_[static_cast<size_t>(plan.id)] = CreateWindowExW(
        plan.ex_style, plan.window_class, Wide(plan.caption).c_str(),
        WS_CHILD | WS_VISIBLE | plan.style, 0, 0, 0, 0, window_,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(IdOf(plan.id))), instance, nullptr);
  }
}

// Run at creation and again at each change of resolution. With base units of 6 x 13 pixels, the
// field column at 88 units starts at 88 * 6 / 4 = 132 pixels and the client area is 300 * 6 / 4 =
// 450 wide.
void PublishDialog::LayControls(UINT dots_per_inch) {
  HFONT font = MessageFont(dots_per_inch);
  const SIZE base = BaseUnitsOf(window_, font);
  const auto x = [&](int units) { return MulDiv(units, base.cx, 4); };
  const auto y = [&](int units) { return MulDiv(units, base.cy, 8); };
  for (const ControlPlan& plan : kControls) {
    const HWND control = Control(plan.id);
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    MoveWindow(control, x(plan.place.left), y(plan.place.top), x(plan.place.width),
               y(plan.place.height), FALSE);
  }
  // WM_SETFONT hands over just a handle, so the old font may be deleted only now that the loop has
  // given all controls the new one.
  if (font_ != nullptr) DeleteObject(font_);
  font_ = font;
  RECT frame = {0, 0, x(kDialogWidth), y(kDialogHeight)};
  AdjustWindowRectExForDpi(&frame, kDialogStyle, FALSE, kDialogExStyle, dots_per_inch);
  SetWindowPos(window_, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  InvalidateRect(window_, nullptr, TRUE);
}

LRESULT CALLBACK PublishDialog::WindowProcedure(HWND window, UINT message, WPARAM w, LPARAM l) {
  auto* dialog = reinterpret_cast<PublishDialog*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  // The pointer is null again after WM_DESTROY, so the window's last messages, such as
  // WM_NCDESTROY, no longer reach the object.
  if (dialog == nullptr) return DefDlgProcW(window, message, w, l);
  return dialog->Handle(message, w, l);
}

LRESULT PublishDialog::Handle(UINT message, WPARAM w, LPARAM l) {
  // A copy, because WM_DESTROY clears window_ and DefDlgProcW below still needs the handle.
  const HWND window = window_;
  switch (message) {
    case WM_COMMAND:
      // Enter and Escape arrive from the dialog manager with the same zero code as BN_CLICKED and
      // pass too. Notices of the edit fields, such as the EN_CHANGE that SetFields sets off, are
      // dropped here.
      if (HIWORD(w) == BN_CLICKED) OnCommand(LOWORD(w));
      return 0;
    case WM_DPICHANGED: {
      // Just the corner of the suggested rectangle is used. The size follows from the message font
      // at the new resolution, which LayControls measures itself.
      const RECT& suggested = *reinterpret_cast<const RECT*>(l);
      SetWindowPos(window_, nullptr, suggested.left, suggested.top, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      LayControls(HIWORD(w));
      return 0;
    }
    case WM_CLOSE: OnClose(); return 0;
    case WM_DESTROY:
      SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
      window_ = nullptr;
      break;
    default: break;
  }
  return DefDlgProcW(window, message, w, l);
}

void PublishDialog::OnCommand(int control_id) {
  switch (control_id) {
    case IDOK: RunClicked(&PublishFrame::PublishClicked); return;
    case kShowPlanId: RunClicked(&PublishFrame::ShowPlanClicked); return;
    // Comes from the Cancel button and from Escape. During a run it asks the frame to cancel and
    // leaves the dialog open; otherwise the button reads Close and does that.
    case IDCANCEL:
      if (frame_->running()) {
        frame_->CancelClicked();
      } else {
        OnClose();
      }
      return;
    default: break;
  }
  const std::pair<PublishControl, PublishField> browse[] = {
      {PublishControl::kCaFileBrowse, PublishField::kCaFile},
      {PublishControl::kKnownHostsBrowse, PublishField::kKnownHosts},
      {PublishControl::kIdentityBrowse, PublishField::kIdentity},
  };
  // Ids without a match fall through without effect, such as that of the check box, which changes
  // its own mark.
  for (const auto& [button, field] : browse) {
    if (control_id == IdOf(button)) frame_->BrowseClicked(field);
  }
}

// Messages can be handled while the frame's method is still at work. A second click then returns
// at the first line, and a close request just sets close_after_run_, which is acted on here once
// the method is back. The run_ended call stays last, so that no member is read after the owner has
// been told.
void PublishDialog::RunClicked(void (PublishFrame::*clicked)()) {
  if (frame_->running()) return;
  ((*frame_).*clicked)();
  if (close_after_run_ && !frame_->running() && window_ != nullptr) Close();
  if (notes_.run_ended) notes_.run_ended();
}

// During a run the user is asked whether to stop it; the dialog goes once it has ended.
void PublishDialog::OnClose() {
  if (!frame_->CloseRequested()) return;
  // The frame has agreed to the close but is still at work and needs the controls. RunClicked
  // closes the dialog later.
  if (frame_->running()) {
    close_after_run_ = true;
    return;
  }
  Close();
}

void PublishDialog::Close() {
  // The owner first, so that it takes the activation back.
  EnableWindow(owner_, TRUE);
  taskbar_.End();
  // This sends WM_DESTROY at once, which sets window_ to null, so the destructor will not destroy
  // the window a second time.
  if (window_ != nullptr) DestroyWindow(window_);
  // The owner must not delete the dialog inside this call: RunClicked still reads notes_ after
  // Close returns.
  if (notes_.closed) notes_.closed();
}

HWND PublishDialog::FieldControl(PublishField field) const {
  return Control(kFieldControls[static_cast<size_t>(field)]);
}

// Read from the controls at each call, so what the user typed last counts; the dialog keeps no
// copy of the values.
PublishFields PublishDialog::Fields() const {
  PublishFields fields;
  fields.address = TextOf(FieldControl(PublishField::kAddress));
  fields.user = TextOf(FieldControl(PublishField::kUser));
  fields.password = TextOf(FieldControl(PublishField::kPassword));
  fields.remember_password =
      SendMessageW(Control(PublishControl::kRememberPassword), BM_GETCHECK, 0, 0) == BST_CHECKED;
  fields.ca_file = TextOf(FieldControl(PublishField::kCaFile));
  fields.known_hosts = TextOf(FieldControl(PublishField::kKnownHosts));
  fields.identity = TextOf(FieldControl(PublishField::kIdentity));
  return fields;
}

void PublishDialog::SetFields(const PublishFields& fields) {
  SetText(FieldControl(PublishField::kAddress), fields.address);
  SetText(FieldControl(PublishField::kUser), fields.user);
  SetText(FieldControl(PublishField::kPassword), fields.password);
  SendMessageW(Control(PublishControl::kRememberPassword), BM_SETCHECK,
               fields.remember_password ? BST_CHECKED : BST_UNCHECKED, 0);
  SetText(FieldControl(PublishField::kCaFile), fields.ca_file);
  SetText(FieldControl(PublishField::kKnownHosts), fields.known_hosts);
  SetText(FieldControl(PublishField::kIdentity), fields.identity);
}

// Through the dialog manager, so that the default button follows the focus.
void PublishDialog::FocusField(PublishField field) {
  const HWND control = FieldControl(field);
  SendMessageW(window_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE);
  // Selects the whole text, so that typing replaces it.
  SendMessageW(control, EM_SETSEL, 0, -1);
}

void PublishDialog::ShowRunning(bool running) {
  if (running) {
    const HWND focus = GetFocus();
    // A focus outside this dialog is not remembered; the end of the run then falls back to the
    // Publish button.
    focus_before_run_ = focus != nullptr && IsChild(window_, focus) ? focus : nullptr;
    // The focus must not stay on a control that takes no input: Cancel takes it.
    SendMessageW(window_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Control(PublishControl::kCancel)),
                 TRUE);
  }
  // This stands after the focus has moved to Cancel at the start of a run, and before it moves
  // back at the end, since a disabled control cannot take the focus.
  for (const PublishControl id : kIdleOnly) EnableWindow(Control(id), running ? FALSE : TRUE);
  SetText(Control(PublishControl::kCancel), running ? kCancelCaption : kCloseCaption);
  if (running) {
    SendMessageW(Control(PublishControl::kProgressBar), PBM_SETPOS, 0, 0);
    SetText(Control(PublishControl::kProgressLine), u"");
    taskbar_.ShowWaiting();
    return;
  }
  taskbar_.End();
  // Cancel became the default button when it took the focus, so Publish is made the default again.
  SendMessageW(window_, DM_SETDEFID, IDOK, 0);
  const HWND back = focus_before_run_ != nullptr && IsWindow(focus_before_run_)
                        ? focus_before_run_
                        : Control(PublishControl::kPublish);
  SendMessageW(window_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(back), TRUE);
}

void PublishDialog::ShowProgress(const PublishProgress& progress, std::u16string_view line) {
  // Counts files when there are no bytes to count, as when all the files are empty: 3 of 12 files
  // give 3 * 1000 / 12 = 250 steps. The min holds the bar at 1000 if more is done than was
  // announced, and a total of zero gives 0 instead of a division by zero.
  const uint64_t total = progress.bytes_total != 0 ? progress.bytes_total : progress.files_total;
  const uint64_t done = progress.bytes_total != 0 ? progress.bytes_done : progress.files_done;
  const int steps =
      total == 0 ? 0 : static_cast<int>(std::min<uint64_t>(done, total) * kBarSteps / total);
  taskbar_.Show(done, total);
  SendMessageW(Control(PublishControl::kProgressBar), PBM_SETPOS, static_cast<WPARAM>(steps), 0);
  SetText(Control(PublishControl::kProgressLine), line);
}

void PublishDialog::ShowStatusLine(std::u16string_view text) {
  SetText(Control(PublishControl::kStatusLine), text);
}

void PublishDialog::ShowPlan(std::u16string_view text) {
  SetText(Control(PublishControl::kPlan), WithCarriageReturns(text));
}

bool PublishDialog::Ask(PublishQuestion question, std::u16string_view text) {
  // Questions, messages and the file chooser get this window as their parent, not owner_, which is
  // disabled while the dialog is open.
  return dialogs_.Ask(window_, question, text);
}

void PublishDialog::ShowMessage(std::u16string_view text) { dialogs_.ShowMessage(window_, text); }

void PublishDialog::ShowError(std::u16string_view text) { dialogs_.ShowError(window_, text); }

std::optional<std::u16string> PublishDialog::ChooseFile(PublishField field,
                                                        const std::u16string& start) {
  return dialogs_.ChooseFile(window_, field, start);
}

}  // namespace orvandex
