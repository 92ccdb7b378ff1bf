// Env: what a run needs from the platform, handed to the core as one value. The front ends use
// Env::Default(), whose file system waits out the programs that hold a file for a moment; tests
// put in a faulty file system, a fixed clock or a chosen collator.
#pragma once

#include "platform/clock.h"
#include "platform/collator.h"
#include "platform/file_system.h"
#include "platform/retrying_file_system.h"

namespace orvandex {

struct Env {
  FileSystem& files;
  const Collator& collator;
  Clock& clock;

  static Env Default() {
    return Env{RetryingFileSystem::OverDefault(), DefaultCollator(), Clock::Default()};
  }
};

}  // namespace orvandex
