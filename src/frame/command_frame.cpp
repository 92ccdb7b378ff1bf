#include "frame/command_frame.h"

#include <chrono>
#include <exception>
#include <optional>
#include <string>

#include "catalog/folder_scan.h"
#include "catalog/root_folder.h"
#include "catalog/yield.h"
#include "frame/form_layout.h"
#include "frame/publish_frame.h"
#include "platform/codec.h"
#include "platform/default_root_folder.h"
#include "platform/error.h"
#include "platform/paths.h"
#include "search/make_search_file.h"
#include "site/make_indexes.h"

namespace orvandex {

namespace {

// How long the window thread waits for an event at most before it looks again whether the
// command has ended. An event is handled as soon as it comes, and the worker wakes the window
// when it ends: this only bounds the time between two looks.
constexpr std::chrono::milliseconds kEventWait{10};

}  // namespace

CommandFrame::CommandFrame(FormView& view, const Env& env) : view_(view), env_(env) {
  view_.SetRootFolderText(DefaultRootFolder());
}

CommandFrame::~CommandFrame() {
  // A publish that still goes stops as at the end of the session, so that no run outlives the
  // frame whose file system it works with.
  if (publish_ != nullptr) publish_->SessionEnd();
  if (worker_.joinable()) {
    closing_ = true;
    worker_.join();
  }
}

void CommandFrame::SelectClicked() {
  if (busy_) return;
  const std::u16string text = view_.RootFolderText();
  const std::u16string start = !text.empty() && env_.files.FolderExists(text) ? text : u"";
  if (const std::optional<std::u16string> folder = view_.ChooseFolder(start)) {
    view_.SetRootFolderText(ChosenFolderText(*folder, NativePathForm()));
  }
}

void CommandFrame::MakeIndexesClicked() { RunCommand(Command::kMakeIndexes); }

void CommandFrame::MakeSearchFileClicked() { RunCommand(Command::kMakeSearchFile); }

void CommandFrame::MenuChosen(MenuCommand command) {
  switch (command) {
    case MenuCommand::kMakeIndexes: MakeIndexesClicked(); return;
    case MenuCommand::kMakeSearchFile: MakeSearchFileClicked(); return;
    case MenuCommand::kPublish: break;
  }
  if (busy_) return;
  std::u16string root;
  try {
    root = NormalizeRootFolder(view_.RootFolderText(), NativePathForm(), env_.collator);
    view_.SetRootFolderText(root);
    // The site must be one that the commands would take: a publish of anything else would
    // mirror a folder that is no site to the web host.
    RequireFolder(root, env_.files);
    RequireFolder(FilmFolder(root), env_.files);
  } catch (const Error& error) {
    view_.ShowError(Utf16(error.what()));
    return;
  }
  view_.OpenPublishDialog(*this, root);
}

void CommandFrame::ProbeChanged(std::u16string_view text) {
  std::u16string code;
  if (!text.empty()) {
    if (const std::optional<unsigned char> byte = Cp1251Code(text.front())) {
      code = Utf16(std::to_string(*byte));
    }
  }
  view_.SetProbeCode(code);
}

bool CommandFrame::FormClose() {
  if (publish_ != nullptr) return publish_->CloseRequested();
  if (busy_) closing_ = true;
  return true;
}

void CommandFrame::SessionEnd() {
  if (publish_ != nullptr) {
    publish_->SessionEnd();
    return;
  }
  if (busy_) closing_ = true;
  if (ended_.valid()) WaitForWorker();
}

bool CommandFrame::BeginPublish(PublishFrame& publish) {
  if (busy_) return false;
  busy_ = true;
  publish_ = &publish;
  view_.ShowStatus(kStatusRunning);
  return true;
}

void CommandFrame::EndPublish() {
  publish_ = nullptr;
  view_.ShowStatus(kStatusIdle);
  busy_ = false;
}

void CommandFrame::RunCommand(Command command) {
  if (!BeginCommand()) return;
  if (!closing_) {
    try {
      // The run builds every path from the root folder as it stands now; text typed into the
      // box while it runs is for the next command.
      const std::u16string root =
          NormalizeRootFolder(view_.RootFolderText(), NativePathForm(), env_.collator);
      view_.SetRootFolderText(root);
      RunOnWorker(command, root);
    } catch (const RunCancelled&) {
      // The window was closed: nothing of the run is kept and nothing is reported.
    } catch (const std::exception& error) {
      if (!closing_) view_.ShowError(Utf16(error.what()));
    }
  }
  EndCommand();
}

bool CommandFrame::BeginCommand() {
  if (busy_) return false;
  busy_ = true;
  closing_ = false;
  view_.ShowStatus(kStatusRunning);
  view_.ProcessPendingEvents();
  return true;
}

void CommandFrame::EndCommand() {
  view_.ShowStatus(kStatusIdle);
  busy_ = false;
}

void CommandFrame::RunOnWorker(Command command, const std::u16string& root) {
  progress_ = 0;
  progress_shown_ = 0;
  view_.ShowRunProgress(0, 0);
  StartWorker(command, root);
  WaitForWorker();
  worker_.join();
  // The last pages read are shown too, however quickly the run went.
  ShowNewProgress();
  view_.EndRunProgress();
  std::future<void> ended = std::move(ended_);
  ended.get();  // hands on what the run threw
}

void CommandFrame::StartWorker(Command command, const std::u16string& root) {
  std::promise<void> end;
  ended_ = end.get_future();
  worker_ = std::thread([this, command, root, end = std::move(end)]() mutable {
    try {
      Work(command, root);
      end.set_value();
    } catch (...) {
      end.set_exception(std::current_exception());
    }
    view_.WakeUp();
  });
}

void CommandFrame::Work(Command command, const std::u16string& root) {
  // At each of the run's yields the worker only looks whether the window is closing, and notes
  // the film pages read for the window thread to show.
  const YieldFn yield = [this](const YieldPoint& point) {
    if (point.stage == YieldPoint::Stage::kFilmPage) {
      progress_ =
          uint64_t{static_cast<uint32_t>(point.done)} << 32 | static_cast<uint32_t>(point.total);
    }
    return !closing_;
  };
  if (command == Command::kMakeIndexes) {
    MakeIndexes(root, catalog_, env_, settings_, yield);
  } else {
    MakeSearchFile(root, catalog_, env_, yield);
  }
}

void CommandFrame::WaitForWorker() {
  while (ended_.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
    view_.WaitForEvents(kEventWait);
    ShowNewProgress();
  }
}

void CommandFrame::ShowNewProgress() {
  const uint64_t progress = progress_;
  if (progress == progress_shown_) return;
  progress_shown_ = progress;
  view_.ShowRunProgress(static_cast<int>(progress >> 32), static_cast<int>(progress & 0xFFFFFFFF));
}

}  // namespace orvandex
