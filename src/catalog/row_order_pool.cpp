#include "catalog/row_order_pool.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace orvandex {

namespace {

// How far the workers may run ahead of the delivery, so that the results waiting for delivery
// stay few however large the catalogue is. A worker held back sleeps until the lead is down to
// kResumeLead, and the delivery wakes the sleepers once every kWakeEvery rows: waking them for
// every row would only put them back to sleep, one context switch each.
constexpr int kMaxLead = 4096;
constexpr int kResumeLead = kMaxLead - 1024;
constexpr int kWakeEvery = 256;  // at most kMaxLead - kResumeLead, so no sleeper is missed
constexpr int kMaxWorkers = 16;

}  // namespace

void RunInRowOrder(int count, const std::function<void(int)>& work,
                   const std::function<void(int)>& deliver) {
  if (count <= 0) return;
  const int workers =
      std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, kMaxWorkers);
  if (workers == 1 || count == 1) {
    for (int i = 1; i <= count; ++i) {
      work(i);
      deliver(i);
    }
    return;
  }

  // A row's failure is stored before its done flag is set, and read only after the flag is seen.
  std::unique_ptr<std::atomic<bool>[]> done(new std::atomic<bool>[count + 1]);
  for (int i = 0; i <= count; ++i) done[i].store(false, std::memory_order_relaxed);
  std::vector<std::exception_ptr> failures(count + 1);
  std::atomic<int> next{1};
  std::atomic<int> delivered{0};
  std::atomic<bool> stop{false};

  // Sleeping is rare: the delivery sleeps only when its next row is not done yet, a worker only
  // when it has run kMaxLead rows ahead. Each side wakes the other only when it sleeps, which
  // the flags below tell (stored and read in sequentially consistent order, so a wake-up can
  // not be missed).
  std::mutex mutex;
  std::condition_variable row_done;
  std::condition_variable row_delivered;
  std::atomic<int> waiting_row{0};
  std::atomic<int> workers_waiting{0};

  auto worker = [&] {
    for (;;) {
      if (stop.load()) return;
      const int i = next.fetch_add(1);
      if (i > count) return;
      if (i - delivered.load() > kMaxLead) {
        std::unique_lock<std::mutex> lock(mutex);
        ++workers_waiting;
        row_delivered.wait(lock,
                           [&] { return stop.load() || i - delivered.load() <= kResumeLead; });
        --workers_waiting;
      }
      if (stop.load()) return;
      try {
        work(i);
      } catch (...) {
        failures[i] = std::current_exception();
      }
      done[i].store(true);
      if (waiting_row.load() == i) {
        { std::lock_guard<std::mutex> lock(mutex); }
        row_done.notify_one();
      }
    }
  };

  std::vector<std::thread> threads;
  threads.reserve(workers);
  for (int t = 0; t < workers; ++t) threads.emplace_back(worker);

  auto stop_all = [&] {
    stop.store(true);
    {
      std::lock_guard<std::mutex> lock(mutex);
    }
    row_delivered.notify_all();
    for (auto& t : threads) t.join();
  };

  try {
    for (int i = 1; i <= count; ++i) {
      if (!done[i].load()) {
        std::unique_lock<std::mutex> lock(mutex);
        waiting_row.store(i);
        row_done.wait(lock, [&] { return done[i].load(); });
        waiting_row.store(0);
      }
      if (failures[i]) std::rethrow_exception(failures[i]);
      deliver(i);
      delivered.store(i);
      if (i % kWakeEvery == 0 && workers_waiting.load() > 0) {
        { std::lock_guard<std::mutex> lock(mutex); }
        row_delivered.notify_all();
      }
    }
  } catch (...) {
    stop_all();
    throw;
  }
  stop_all();
}

}  // namespace orvandex
