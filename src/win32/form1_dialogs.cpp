#include "win32/form1_dialogs.h"

#include <shobjidl.h>

#include "frame/form_layout.h"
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

}  // namespace

std::optional<std::u16string> SystemDialogs::ChooseFolder(HWND owner, const std::u16string& start) {
  Released<IFileOpenDialog> dialog;
  if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                              IID_PPV_ARGS(&dialog.pointer)))) {
    return std::nullopt;
  }
  FILEOPENDIALOGOPTIONS options = 0;
  dialog.pointer->GetOptions(&options);
  dialog.pointer->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM);
  if (!start.empty()) {
    Released<IShellItem> folder;
    if (SUCCEEDED(SHCreateItemFromParsingName(Wide(start).c_str(), nullptr,
                                              IID_PPV_ARGS(&folder.pointer)))) {
      dialog.pointer->SetFolder(folder.pointer);
    }
  }
  if (FAILED(dialog.pointer->Show(owner))) return std::nullopt;  // cancelled
  Released<IShellItem> chosen;
  if (FAILED(dialog.pointer->GetResult(&chosen.pointer))) return std::nullopt;
  wchar_t* path = nullptr;
  if (FAILED(chosen.pointer->GetDisplayName(SIGDN_FILESYSPATH, &path)) || path == nullptr) {
    return std::nullopt;
  }
  std::u16string folder = FromWide(path);
  CoTaskMemFree(path);
  return folder;
}

void SystemDialogs::ShowError(HWND owner, std::u16string_view text) {
  MessageBoxW(owner, Wide(text).c_str(), Wide(kFormCaption).c_str(), MB_OK | MB_ICONERROR);
}

}  // namespace orvandex
