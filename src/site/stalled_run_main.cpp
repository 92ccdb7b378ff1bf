// stalled_run ROOT STALLED_FILE GO_FILE: runs "Make Indexes" on the site ROOT and, at the yield
// after its last genre page, with every director and genre page written to its temporary file
// and the site's lock held, creates STALLED_FILE and waits until GO_FILE exists; then it goes
// on. A test kills it while it waits, or starts a second run meanwhile. (At an earlier genre
// page the workers would still be writing the pages after it, and the site would change while
// the run waits.)
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "catalog/catalog.h"
#include "platform/codec.h"
#include "platform/env.h"
#include "site/make_indexes.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: stalled_run ROOT STALLED_FILE GO_FILE\n");
    return 2;
  }
  const std::filesystem::path stalled = argv[2];
  const std::filesystem::path go = argv[3];
  orvandex::Catalog catalog;
  try {
    orvandex::MakeIndexes(
        orvandex::Utf16(argv[1]), catalog, orvandex::Env::Default(), orvandex::HomePageSettings(),
        [&](const orvandex::YieldPoint& point) {
          if (point.stage == orvandex::YieldPoint::Stage::kGenrePage && point.done == point.total) {
            std::ofstream(stalled).put('\n');
            while (!std::filesystem::exists(go)) {
              std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
          }
          return true;
        });
  } catch (const std::exception& e) {
    std::fprintf(stderr, "stalled_run: %s\n", e.what());
    return 1;
  }
  return 0;
}
