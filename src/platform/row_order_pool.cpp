#include "platform/row_order_pool.h"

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

// The workers take rows in ascending order; the calling thread delivers them. Sleeping is rare:
// the delivery sleeps only when its next row is not done yet, a worker only when it has run
// kMaxLead rows ahead, and each side wakes the other only when it sleeps.
class RowOrderPool {
 public:
  RowOrderPool(int count, const std::function<void(int)>& work,
               const std::function<void(int)>& deliver)
      : count_(count),
        work_(work),
        deliver_(deliver),
        done_(new std::atomic<bool>[count + 1]),
        failures_(count + 1) {
    for (int i = 0; i <= count; ++i) done_[i].store(false, std::memory_order_relaxed);
  }

  // REQUIRES: workers >= 2.
  void Run(int workers) {
    threads_.reserve(workers);
    for (int t = 0; t < workers; ++t) threads_.emplace_back([this] { WorkRows(); });
    try {
      for (int i = 1; i <= count_; ++i) {
        WaitForRow(i);
        if (failures_[i]) std::rethrow_exception(failures_[i]);
        deliver_(i);
        MarkDelivered(i);
      }
    } catch (...) {
      StopWorkers();
      throw;
    }
    StopWorkers();
  }

 private:
  // A worker's loop: the next row not yet taken, until none is left or the pool stops.
  void WorkRows() {
    for (;;) {
      if (stop_.load()) return;
      const int i = next_.fetch_add(1);
      if (i > count_) return;
      HoldBackWhileAhead(i);
      if (stop_.load()) return;
      try {
        work_(i);
      } catch (...) {
        failures_[i] = std::current_exception();  // read only after done_[i] is seen
      }
      FinishRow(i);
    }
  }

  // Sleeps while row `i` is more than kMaxLead rows ahead of the delivery.
  void HoldBackWhileAhead(int i) {
    if (i - delivered_.load() <= kMaxLead) return;
    std::unique_lock<std::mutex> lock(mutex_);
    ++workers_waiting_;
    row_delivered_.wait(lock, [&] { return stop_.load() || i - delivered_.load() <= kResumeLead; });
    --workers_waiting_;
  }

  void FinishRow(int i) {
    done_[i].store(true);
    if (waiting_row_.load() == i) Wake(row_done_);
  }

  // Sleeps until row `i` is done.
  void WaitForRow(int i) {
    if (done_[i].load()) return;
    std::unique_lock<std::mutex> lock(mutex_);
    waiting_row_.store(i);
    row_done_.wait(lock, [&] { return done_[i].load(); });
    waiting_row_.store(0);
  }

  void MarkDelivered(int i) {
    delivered_.store(i);
    if (i % kWakeEvery == 0 && workers_waiting_.load() > 0) Wake(row_delivered_);
  }

  void StopWorkers() {
    stop_.store(true);
    Wake(row_delivered_);
    for (auto& t : threads_) t.join();
  }

  // The one way to wake the other side. The sleeper tests its condition and goes to sleep with
  // the mutex held, and the flags it is woken for (done_, delivered_, stop_, and the
  // waiting_row_ / workers_waiting_ that say it sleeps) are sequentially consistent atomics;
  // taking the mutex before notifying means a sleeper is either not yet testing, and will see
  // the new value, or already asleep, and is woken: no wake-up is missed.
  void Wake(std::condition_variable& sleepers) {
    { std::lock_guard<std::mutex> lock(mutex_); }
    sleepers.notify_all();
  }

  const int count_;
  const std::function<void(int)>& work_;
  const std::function<void(int)>& deliver_;
  std::unique_ptr<std::atomic<bool>[]> done_;
  std::vector<std::exception_ptr> failures_;
  std::atomic<int> next_{1};       // the next row a worker takes
  std::atomic<int> delivered_{0};  // the last row delivered
  std::atomic<bool> stop_{false};

  std::mutex mutex_;
  std::condition_variable row_done_;       // the delivery sleeps here for waiting_row_
  std::condition_variable row_delivered_;  // held-back workers sleep here
  std::atomic<int> waiting_row_{0};
  std::atomic<int> workers_waiting_{0};
  std::vector<std::thread> threads_;
};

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
  RowOrderPool(count, work, deliver).Run(workers);
}

}  // namespace orvandex
