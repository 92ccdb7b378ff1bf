#include "publish/connection_pool.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

namespace orvandex {

namespace {

// How often the run's thread reports progress and asks whether to go on while files go.
constexpr std::chrono::milliseconds kPollInterval{100};

}  // namespace

struct ConnectionPool::Shared {
  std::atomic<size_t> next{0};
  std::atomic<bool> stop{false};
  std::mutex mutex;
  std::condition_variable finished;
  size_t running = 0;        // guarded by mutex
  std::exception_ptr error;  // the first job's failure; guarded by mutex
};

ConnectionPool::ConnectionPool(const HostLogin& login, size_t most)
    : login_(login), connections_(std::max<size_t>(1, most)), unavailable_(connections_.size()) {
  connections_.front().host = ConnectToHost(login_);
}

ConnectionPool::~ConnectionPool() = default;

ConnectionPool::Connection* ConnectionPool::Open(size_t k) {
  Connection& connection = connections_[k];
  if (connection.host) return &connection;
  if (unavailable_[k]) return nullptr;
  try {
    connection.host = ConnectToHost(login_);
    return &connection;
  } catch (const Error&) {
    // The first login worked, so this is the host's limit on logins at once, or a moment's
    // trouble: the connections that are open carry the work.
    unavailable_[k] = 1;
    return nullptr;
  }
}

void ConnectionPool::Work(size_t k, size_t count, const Job& job, Shared& shared) {
  try {
    Connection* connection = Open(k);
    while (connection && !shared.stop) {
      const size_t i = shared.next++;
      if (i >= count) break;
      job(*connection, i);
    }
  } catch (...) {
    const std::lock_guard<std::mutex> lock(shared.mutex);
    if (!shared.error) shared.error = std::current_exception();
    shared.stop = true;
  }
  const std::lock_guard<std::mutex> lock(shared.mutex);
  --shared.running;
  shared.finished.notify_all();
}

void ConnectionPool::Spread(size_t count, const Job& job, const std::function<void()>& poll) {
  if (count == 0) return;
  Shared shared;
  std::vector<std::thread> threads;
  const size_t used = std::min(connections_.size(), count);
  std::exception_ptr stopped;
  try {
    for (size_t k = 0; k < used; ++k) {
      {
        const std::lock_guard<std::mutex> lock(shared.mutex);
        ++shared.running;
      }
      try {
        threads.emplace_back([this, k, count, &job, &shared] { Work(k, count, job, shared); });
      } catch (...) {
        const std::lock_guard<std::mutex> lock(shared.mutex);
        --shared.running;
        throw;
      }
    }
    std::unique_lock<std::mutex> lock(shared.mutex);
    while (!shared.finished.wait_for(lock, kPollInterval, [&] { return shared.running == 0; })) {
      lock.unlock();
      poll();
      lock.lock();
    }
  } catch (...) {
    stopped = std::current_exception();
    shared.stop = true;
  }
  for (std::thread& thread : threads) thread.join();
  if (stopped) std::rethrow_exception(stopped);
  if (shared.error) std::rethrow_exception(shared.error);
  poll();
}

}  // namespace orvandex
