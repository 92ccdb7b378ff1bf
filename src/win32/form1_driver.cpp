#include "win32/form1_driver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <utility>

#include "platform/codec.h"
#include "platform/env.h"
#include "platform/native_path_win32.h"

namespace orvandex {
namespace {

constexpr wchar_t kActsClass[] = L"OrvandexTestActs";
constexpr UINT kRunAct = WM_APP + 1;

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
  wchar_t text[1024];
  const int n = GetWindowTextW(control, text, 1024);
  return FromWide(std::wstring_view(text, static_cast<size_t>(n)));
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
  OpenAgain();
}

Form1Driver::~Form1Driver() {
  EXPECT_FALSE(at_start_) << "an act did not reach its yield";
  form_.reset();
  DestroyWindow(acts_);
}

LRESULT CALLBACK Form1Driver::RunAct(HWND window, UINT message, WPARAM w, LPARAM l) {
  auto* driver = reinterpret_cast<Form1Driver*>(GetWindowLongPtrW(window, GWLP_USERDATA));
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

std::optional<std::u16string> Form1Driver::FakeDialogs::ChooseFolder(HWND,
                                                                     const std::u16string& start) {
  chooser_starts.push_back(start);
  return chosen_folder;
}

void Form1Driver::FakeDialogs::ShowError(HWND, std::u16string_view text) {
  errors.emplace_back(text);
}

}  // namespace orvandex
