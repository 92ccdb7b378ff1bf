#include "catalog/row_order_pool.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace orvandex {

namespace {

// How far the workers may run ahead of the delivery, so that the results waiting for delivery
// stay few however large the catalogue is.
constexpr int kMaxLead = 4096;

}  // namespace

void RunInRowOrder(int count, const std::function<void(int)>& work,
                   const std::function<void(int)>& deliver) {
  if (count <= 0) return;
  const int workers =
      std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 16);
  if (workers == 1 || count == 1) {
    for (int i = 1; i <= count; ++i) {
      work(i);
      deliver(i);
    }
    return;
  }

  std::vector<unsigned char> done(count + 1, 0);
  std::vector<std::exception_ptr> failures(count + 1);
  std::mutex mutex;
  std::condition_variable row_done;      // a worker finished a row
  std::condition_variable row_delivered; // the delivery moved on
  std::atomic<int> next{1};
  std::atomic<bool> stop{false};
  int delivered = 0;  // guarded by mutex

  auto worker = [&] {
    for (;;) {
      if (stop.load(std::memory_order_relaxed)) return;
      int i = next.fetch_add(1);
      if (i > count) return;
      {
        std::unique_lock<std::mutex> lock(mutex);
        row_delivered.wait(lock, [&] { return stop.load() || i - delivered <= kMaxLead; });
        if (stop.load()) return;
      }
      std::exception_ptr failure;
      try {
        work(i);
      } catch (...) {
        failure = std::current_exception();
      }
      {
        std::lock_guard<std::mutex> lock(mutex);
        failures[i] = failure;
        done[i] = 1;
      }
      row_done.notify_all();
    }
  };

  std::vector<std::thread> threads;
  threads.reserve(workers);
  for (int t = 0; t < workers; ++t) threads.emplace_back(worker);

  auto stop_all = [&] {
    {
      std::lock_guard<std::mutex> lock(mutex);
      stop = true;
    }
    row_delivered.notify_all();
    for (auto& t : threads) t.join();
  };

  try {
    for (int i = 1; i <= count; ++i) {
      std::exception_ptr failure;
      {
        std::unique_lock<std::mutex> lock(mutex);
        row_done.wait(lock, [&] { return done[i] != 0; });
        failure = failures[i];
      }
      if (failure) std::rethrow_exception(failure);
      deliver(i);
      {
        std::lock_guard<std::mutex> lock(mutex);
        delivered = i;
      }
      row_delivered.notify_all();
    }
  } catch (...) {
    stop_all();
    throw;
  }
  stop_all();
}

}  // namespace orvandex
