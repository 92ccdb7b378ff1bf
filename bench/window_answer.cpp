// window-answer: how long the window goes without handling its events while it runs a command,
// and how long the command takes: through the command frame, which runs the command on a worker
// thread while the window thread handles its events, beside the way the window ran it before,
// on the window thread itself with events handled only at the run's yields.
//
// Usage: window-answer SITE [RUNS]
//   SITE is a catalogue of make-catalog (with its folder "indexes"). Each command ("Make
//   Indexes", "Make search file") runs RUNS times (default 3) each way, in turn, every page of
//   the site made stale before each run so that every run replaces them all. Prints one line per
//   command and way: "COMMAND WAY SECONDS LONGEST_MS", the best time of a run and the longest
//   stretch without event handling of all runs (from the click to the end of the run), WAY
//   being "frame" or "window-thread".

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "catalog/catalog.h"
#include "catalog/yield.h"
#include "frame/command_frame.h"
#include "frame/form_view.h"
#include "platform/codec.h"
#include "platform/env.h"
#include "search/make_search_file.h"
#include "site/home_page_settings.h"
#include "site/make_indexes.h"

namespace {

namespace fs = std::filesystem;
using SteadyClock = std::chrono::steady_clock;

// The times at which the window handled its events during one run.
class EventLog {
 public:
  void Start() {
    last_ = SteadyClock::now();
    longest_ = {};
  }
  void Handled() {
    const SteadyClock::time_point now = SteadyClock::now();
    longest_ = std::max(longest_, now - last_);
    last_ = now;
  }
  // The longest stretch, the one from the last handling to now included.
  SteadyClock::duration End() {
    Handled();
    return longest_;
  }

 private:
  SteadyClock::time_point last_;
  SteadyClock::duration longest_{};
};

// A window that nobody uses: it has no events, so waiting for one lasts the whole time allowed
// (or until the worker wakes it), as a real window's wait does while nothing happens.
class IdleView : public orvandex::FormView {
 public:
  explicit IdleView(EventLog& log) : log_(log) {}

  std::u16string RootFolderText() const override { return root_; }
  void SetRootFolderText(std::u16string_view text) override { root_ = text; }
  void ShowStatus(std::u16string_view) override {}
  void ShowRunProgress(int, int) override {}
  void EndRunProgress() override {}
  void SetProbeCode(std::u16string_view) override {}
  void ProcessPendingEvents() override { log_.Handled(); }
  void WaitForEvents(std::chrono::milliseconds most) override {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      woken_.wait_for(lock, most, [this] { return awake_; });
      awake_ = false;
    }
    log_.Handled();
  }
  void WakeUp() override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      awake_ = true;
    }
    woken_.notify_all();
  }
  std::optional<std::u16string> ChooseFolder(const std::u16string&) override {
    return std::nullopt;
  }
  void ShowError(std::u16string_view message) override {
    throw std::runtime_error(orvandex::Utf8(message));
  }
  void OpenPublishDialog(orvandex::CommandFrame&, const std::u16string&) override {}

 private:
  std::u16string root_;
  EventLog& log_;
  std::mutex mutex_;
  std::condition_variable woken_;
  bool awake_ = false;
};

// Makes every page of the site differ from what the next run writes, so that it replaces them.
void MakePagesStale(const fs::path& site) {
  std::vector<fs::path> pages = {site / "index.html", site / "search.txt"};
  for (const fs::directory_entry& entry : fs::directory_iterator(site / "indexes")) {
    if (entry.is_regular_file() && entry.path().filename().string()[0] != '.') {
      pages.push_back(entry.path());
    }
  }
  for (const fs::path& page : pages) {
    if (fs::exists(page)) std::ofstream(page, std::ios::app) << 'x';
  }
}

struct Result {
  double best_seconds = 1e300;
  double longest_ms = 0;

  void Add(SteadyClock::duration run, SteadyClock::duration longest) {
    best_seconds = std::min(best_seconds, std::chrono::duration<double>(run).count());
    longest_ms = std::max(longest_ms, std::chrono::duration<double, std::milli>(longest).count());
  }
};

enum class Command { kMakeIndexes, kMakeSearchFile };

// The command as the window ran it before: on the window thread, its events handled once at the
// start and then at the run's yields only.
void RunOnTheWindowThread(Command command, const std::u16string& root, orvandex::Catalog& catalog,
                          EventLog& log) {
  const orvandex::Env env = orvandex::Env::Default();
  const orvandex::YieldFn yield = [&](const orvandex::YieldPoint&) {
    log.Handled();
    return true;
  };
  log.Handled();  // the yield at the start
  if (command == Command::kMakeIndexes) {
    orvandex::MakeIndexes(root, catalog, env, orvandex::HomePageSettings(), yield);
  } else {
    orvandex::MakeSearchFile(root, catalog, env, yield);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: window-answer SITE [RUNS]\n");
    return 2;
  }
  const fs::path site = fs::absolute(argv[1]);
  const int runs = argc == 3 ? std::atoi(argv[2]) : 3;
  std::u16string root = orvandex::Utf16(site.string());
  root += u'/';
  try {
    EventLog log;
    IdleView view(log);
    orvandex::CommandFrame frame(view, orvandex::Env::Default());
    view.SetRootFolderText(root);  // over the default one that the frame puts into the box
    orvandex::Catalog catalog;
    for (const Command command : {Command::kMakeIndexes, Command::kMakeSearchFile}) {
      Result through_frame;
      Result on_window_thread;
      for (int i = 0; i < runs; ++i) {
        MakePagesStale(site);
        log.Start();
        SteadyClock::time_point start = SteadyClock::now();
        if (command == Command::kMakeIndexes) {
          frame.MakeIndexesClicked();
        } else {
          frame.MakeSearchFileClicked();
        }
        through_frame.Add(SteadyClock::now() - start, log.End());

        MakePagesStale(site);
        log.Start();
        start = SteadyClock::now();
        RunOnTheWindowThread(command, root, catalog, log);
        on_window_thread.Add(SteadyClock::now() - start, log.End());
      }
      const char* name = command == Command::kMakeIndexes ? "make-indexes" : "make-search-file";
      std::printf("%s frame %.3f %.1f\n", name, through_frame.best_seconds,
                  through_frame.longest_ms);
      std::printf("%s window-thread %.3f %.1f\n", name, on_window_thread.best_seconds,
                  on_window_thread.longest_ms);
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "window-answer: %s\n", error.what());
    return 1;
  }
  return 0;
}
