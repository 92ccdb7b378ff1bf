#include "win32/form1_dialogs.h"

// After windows.h, which they need.
#include <commctrl.h>
#include <shobjidl.h>

#include "frame/form_layout.h"
#include "frame/publish_frame.h"
#include "platform/native_path_win32.h"

namespace orvandex {

namespace {

// Releases a COM interface when it goes out of scope.
template <typename Interface>
struct Released {
  Interface* pointer = nullptr;
  ~Released() {
    if (pointer != nullptr) pointer->Release();
  }
};

// The id of the task dialog's "Trust" button.
constexpr int kTrustButton = 100;

// The shell item of an existing path, or nullptr.
IShellItem* ItemOf(const std::u16string& path) {
  IShellItem* item = nullptr;
  if (FAILED(SHCreateItemFromParsingName(Wide(path).c_str(), nullptr, IID_PPV_ARGS(&item)))) {
    return nullptr;
  }
  return item;
}

// The system's chooser with `options`, opening in `folder` with `file_name` proposed (either may
// be empty); the chosen path, or nothing when it was cancelled.
std::optional<std::u16string> Choose(HWND owner, FILEOPENDIALOGOPTIONS options,
                                     const std::u16string& folder, const std::u16string& file_name,
                                     std::u16string_view title) {
  Released<IFileOpenDialog> dialog;
  if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                              IID_PPV_ARGS(&dialog.pointer)))) {
    return std::nullopt;
  }
  FILEOPENDIALOGOPTIONS old_options = 0;
  dialog.pointer->GetOptions(&old_options);
  dialog.pointer->SetOptions(old_options | options | FOS_FORCEFILESYSTEM);
  if (!title.empty()) dialog.pointer->SetTitle(Wide(title).c_str());
  if (!folder.empty()) {
    Released<IShellItem> start{ItemOf(folder)};
    if (start.pointer != nullptr) dialog.pointer->SetFolder(start.pointer);
  }
  if (!file_name.empty()) dialog.pointer->SetFileName(Wide(file_name).c_str());
  if (FAILED(dialog.pointer->Show(owner))) return std::nullopt;  // cancelled
  Released<IShellItem> chosen;
  if (FAILED(dialog.pointer->GetResult(&chosen.pointer))) return std::nullopt;
  wchar_t* path = nullptr;
  if (FAILED(chosen.pointer->GetDisplayName(SIGDN_FILESYSPATH, &path)) || path == nullptr) {
    return std::nullopt;
  }
  std::u16string result = FromWide(path);
  CoTaskMemFree(path);
  return result;
}

// A field's label as a title: without its access key's "&" and its colon.
std::u16string TitleOf(PublishField field) {
  std::u16string_view label = field == PublishField::kCaFile       ? kCaFileLabel
                              : field == PublishField::kKnownHosts ? kKnownHostsLabel
                                                                   : kIdentityLabel;
  std::u16string title;
  for (const char16_t c : label) {
    if (c != u'&' && c != u':') title.push_back(c);
  }
  return title;
}

std::wstring CaptionOf(HWND owner) {
  wchar_t caption[256];
  const int n = owner != nullptr ? GetWindowTextW(owner, caption, 256) : 0;
  return n > 0 ? std::wstring(caption, static_cast<size_t>(n)) : Wide(kFormCaption);
}

using TaskDialogIndirectFunction = HRESULT(WINAPI*)(const TASKDIALOGCONFIG*, int*, int*, BOOL*);

// TaskDialogIndirect of the common controls 6, which the manifest asks for; nullptr when the
// process has older ones, which lack it.
TaskDialogIndirectFunction TaskDialogOfCommonControls() {
  const HMODULE controls = GetModuleHandleW(L"comctl32.dll");
  if (controls == nullptr) return nullptr;
  const FARPROC found = GetProcAddress(controls, "TaskDialogIndirect");
  return reinterpret_cast<TaskDialogIndirectFunction>(reinterpret_cast<void (*)()>(found));
}

// "Trust" or "Cancel", Cancel the default: trusting a host must be a choice.
bool AskTrust(HWND owner, std::u16string_view text) {
  const std::wstring content = Wide(text);
  const std::wstring caption = CaptionOf(owner);
  if (const TaskDialogIndirectFunction task_dialog = TaskDialogOfCommonControls()) {
    const std::wstring trust = Wide(kTrustCaption);
    const TASKDIALOG_BUTTON buttons[] = {{kTrustButton, trust.c_str()}};
    TASKDIALOGCONFIG config = {};
    config.cbSize = sizeof config;
    config.hwndParent = owner;
    config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION | TDF_POSITION_RELATIVE_TO_WINDOW;
    config.dwCommonButtons = TDCBF_CANCEL_BUTTON;
    config.pszWindowTitle = caption.c_str();
    config.pszMainIcon = TD_WARNING_ICON;
    config.pszContent = content.c_str();
    config.cButtons = 1;
    config.pButtons = buttons;
    config.nDefaultButton = IDCANCEL;
    int chosen = IDCANCEL;
    if (SUCCEEDED(task_dialog(&config, &chosen, nullptr, nullptr))) return chosen == kTrustButton;
  }
  return MessageBoxW(owner, content.c_str(), caption.c_str(),
                     MB_OKCANCEL | MB_DEFBUTTON2 | MB_ICONWARNING) == IDOK;
}

}  // namespace

std::optional<std::u16string> SystemDialogs::ChooseFolder(HWND owner, const std::u16string& start) {
  return Choose(owner, FOS_PICKFOLDERS, start, u"", u"");
}

void SystemDialogs::ShowError(HWND owner, std::u16string_view text) {
  MessageBoxW(owner, Wide(text).c_str(), CaptionOf(owner).c_str(), MB_OK | MB_ICONERROR);
}

void SystemDialogs::ShowMessage(HWND owner, std::u16string_view text) {
  MessageBoxW(owner, Wide(text).c_str(), CaptionOf(owner).c_str(), MB_OK | MB_ICONINFORMATION);
}

bool SystemDialogs::Ask(HWND owner, PublishQuestion question, std::u16string_view text) {
  if (question == PublishQuestion::kTrustHost) return AskTrust(owner, text);
  // Letting the publish go on is the default: a stray Enter must not stop it.
  return MessageBoxW(owner, Wide(text).c_str(), CaptionOf(owner).c_str(),
                     MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION) == IDYES;
}

std::optional<std::u16string> SystemDialogs::ChooseFile(HWND owner, PublishField field,
                                                        const std::u16string& start) {
  std::u16string folder;
  std::u16string name;
  const size_t slash = start.find_last_of(u"\\/");
  if (slash != std::u16string::npos) {
    folder = start.substr(0, slash + 1);
    name = start.substr(slash + 1);
  } else {
    name = start;
  }
  return Choose(owner, FOS_FILEMUSTEXIST, folder, name, TitleOf(field));
}

}  // namespace orvandex
