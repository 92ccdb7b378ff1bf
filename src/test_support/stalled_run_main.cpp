// stalled_run ROOT STALLED_FILE GO_FILE [STOP]: runs "Make Indexes" on the site ROOT as the
// command line does (a request to stop ends the run where it can keep nothing, or after its
// placing) and, at STOP, creates STALLED_FILE and waits until GO_FILE exists; then it goes on.
// A test kills it while it waits, sends it a request to stop, or starts a second run meanwhile.
// STOP is one of:
//   at-last-genre-page   the yield after the last genre page (the default): every director and
//                        genre page is written to its temporary file and the site's lock held
//                        (at an earlier genre page the workers would still be writing the
//                        pages after it, and the site would change while the run waits);
//   before-place:N       just before the N-th page (from 1) is put in place;
//   after-placing        once every page is in place, before the placing record is removed.
// It ends as orvandex-cli does (exit_status.h): 0, 1 on an error, or the status of the first
// request to stop (interrupt.h), with the same line on standard error.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "catalog/catalog.h"
#include "catalog/yield.h"
#include "cli/exit_status.h"
#include "cli/line_printer.h"
#include "platform/codec.h"
#include "platform/env.h"
#include "platform/interrupt.h"
#include "site/make_indexes.h"
#include "store/placing_record.h"
#include "test_support/faulty_file_system.h"

namespace {

namespace fs = std::filesystem;

class Stop {
 public:
  Stop(fs::path stalled, fs::path go) : stalled_(std::move(stalled)), go_(std::move(go)) {}
  void Wait() const {
    std::ofstream(stalled_).put('\n');
    while (!fs::exists(go_)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }

 private:
  fs::path stalled_;
  fs::path go_;
};

// The platform's file system, with a stop before the N-th placing or before the record goes.
class StoppingFileSystem : public orvandex::test_support::FaultyFileSystem {
 public:
  StoppingFileSystem(const Stop& stop, int before_place, bool after_placing)
      : stop_(stop), before_place_(before_place), after_placing_(after_placing) {}

  Placed PutInPlace(const std::u16string& from, const std::u16string& to,
                    const std::u16string& backup, std::u16string* old_file) override {
    if (++placed_ == before_place_) stop_.Wait();
    return FaultyFileSystem::PutInPlace(from, to, backup, old_file);
  }
  void Remove(const std::u16string& path) override {
    if (after_placing_ && path.ends_with(orvandex::kPlacingRecordName)) stop_.Wait();
    FaultyFileSystem::Remove(path);
  }

 private:
  const Stop& stop_;
  int before_place_;
  bool after_placing_;
  int placed_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 && argc != 5) {
    std::fprintf(stderr, "usage: stalled_run ROOT STALLED_FILE GO_FILE [STOP]\n");
    return 2;
  }
  const Stop stop(argv[2], argv[3]);
  const std::string at = argc == 5 ? argv[4] : "at-last-genre-page";
  const std::string kBeforePlace = "before-place:";
  const int before_place =
      at.starts_with(kBeforePlace) ? std::atoi(at.c_str() + kBeforePlace.size()) : 0;
  StoppingFileSystem files(stop, before_place, at == "after-placing");
  const orvandex::Env defaults = orvandex::Env::Default();
  const orvandex::Env env{files, defaults.collator, defaults.clock};

  orvandex::CatchInterrupts();
  orvandex::Catalog catalog;
  orvandex::LinePrinter printer;
  const int status = orvandex::ExitStatusOf(printer, [&] {
    orvandex::MakeIndexes(orvandex::Utf16(argv[1]), catalog, env, orvandex::HomePageSettings(),
                          orvandex::StopAtInterrupt([&](const orvandex::YieldPoint& point) {
                            if (at == "at-last-genre-page" &&
                                point.stage == orvandex::YieldPoint::Stage::kGenrePage &&
                                point.done == point.total) {
                              stop.Wait();
                            }
                            return true;
                          }));
    return orvandex::StatusAfterPlacing(printer);
  });
  orvandex::InterruptHandled();
  return status;
}
