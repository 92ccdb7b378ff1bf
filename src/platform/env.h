// Env: what a run needs from the platform, handed to the core as one value. The front ends use
// Env::Default(); tests put in a faulty file system, a fixed clock or a chosen collator.
#pragma once

#include "platform/clock.h"
#include "platform/collator.h"
#include "platform/file_system.h"

namespace orvandex {

struct Env {
  FileSystem& files;
  const Collator& collator;
  Clock& clock;

  static Env Default() { return Env{FileSystem::Default(), DefaultCollator(), Clock::Default()}; }
};

}  // namespace orvandex
