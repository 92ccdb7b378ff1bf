// FinishesWithin: runs a test's body on a thread of its own and waits for it a bounded time, so
// that a deadlock shows as a failure instead of a test program that never ends. The bound is
// generous: it detects a hang, it does not measure speed.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <thread>

namespace orvandex::test_support {

inline constexpr std::chrono::seconds kHangBound{30};

// Runs body() and hands on what it threw. When it has not returned within `bound`, fails the
// test and ends the test program at once: the threads that hang cannot be stopped or joined.
inline void FinishesWithin(const std::function<void()>& body,
                           std::chrono::seconds bound = kHangBound) {
  auto finished = std::make_shared<std::promise<void>>();
  std::future<void> result = finished->get_future();
  std::thread([finished, body] {
    try {
      body();
      finished->set_value();
    } catch (...) {
      finished->set_exception(std::current_exception());
    }
  }).detach();
  if (result.wait_for(bound) != std::future_status::ready) {
    ADD_FAILURE() << "still running after " << bound.count() << " s: a deadlock";
    std::fflush(stdout);
    std::_Exit(EXIT_FAILURE);
  }
  result.get();
}

}  // namespace orvandex::test_support
