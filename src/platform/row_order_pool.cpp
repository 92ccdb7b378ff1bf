#include "platform/row_order_pool.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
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
// The most workers of the pool that one call keeps busy.
constexpr int kMaxHelpers = 16;

// The workers take rows in ascending order; the calling thread delivers them. While no worker of
// the pool has begun (every one is busy elsewhere), the calling thread works the rows itself.
// Sleeping is rare: the delivery sleeps only when its next row is under way on a worker, a
// worker only when it has run kMaxLead rows ahead, and each side wakes the other only when it
// sleeps.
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

  // Delivers on the calling thread with `helpers` jobs of `pool` working rows meanwhile; those
  // that no worker has begun by the end of the delivery find nothing left to do.
  void Run(ThreadPool& pool, int helpers) {
    pool.Spread([this] { DeliverAll(); }, static_cast<size_t>(helpers),
                [this](size_t) { WorkRows(); });
  }

 private:
  void DeliverAll() {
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

  // A worker's loop: the next row not yet taken, until none is left or the pool stops.
  void WorkRows() {
    working_.fetch_add(1);
    for (;;) {
      if (stop_.load()) return;
      const int i = next_.fetch_add(1);
      if (i > count_) return;
      HoldBackWhileAhead(i);
      if (stop_.load()) return;
      WorkRow(i);
    }
  }

  void WorkRow(int i) {
    try {
      work_(i);
    } catch (...) {
      failures_[i] = std::current_exception();  // read only after done_[i] is seen
    }
    FinishRow(i);
  }

  // For the delivery: works the next row not yet taken, unless a worker has begun (and so takes
  // every row in turn, the delivery's next one included, or has taken it), none is left, or it is
  // more than kMaxLead rows ahead of the delivery. Returns true iff it worked one.
  bool WorkNextRowNearDelivery() {
    if (working_.load() > 0) return false;
    int i = next_.load();
    do {
      if (i > count_ || i - delivered_.load() > kMaxLead) return false;
    } while (!next_.compare_exchange_weak(i, i + 1));
    WorkRow(i);
    return true;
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

  // Works other rows, or else sleeps, until row `i` is done.
  void WaitForRow(int i) {
    while (!done_[i].load()) {
      if (!WorkNextRowNearDelivery()) break;
    }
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

  // The workers end after their current row; Spread waits for them.
  void StopWorkers() {
    stop_.store(true);
    Wake(row_delivered_);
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
  std::atomic<int> working_{0};    // the workers that have begun WorkRows
  std::atomic<int> delivered_{0};  // the last row delivered
  std::atomic<bool> stop_{false};

  std::mutex mutex_;
  std::condition_variable row_done_;       // the delivery sleeps here for waiting_row_
  std::condition_variable row_delivered_;  // held-back workers sleep here
  std::atomic<int> waiting_row_{0};
  std::atomic<int> workers_waiting_{0};
};

}  // namespace

void RunInRowOrder(ThreadPool& pool, int count, const std::function<void(int)>& work,
                   const std::function<void(int)>& deliver) {
  if (count <= 0) return;
  const int helpers = std::min(pool.workers(), kMaxHelpers);
  if (helpers == 0 || count == 1) {
    for (int i = 1; i <= count; ++i) {
      work(i);
      deliver(i);
    }
    return;
  }
  RowOrderPool(count, work, deliver).Run(pool, helpers);
}

}  // namespace orvandex
