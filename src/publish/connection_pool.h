// ConnectionPool: the logged-in connections of one publish, and the spreading of a wave's files
// (or the deletions) over them. The first connection is opened when the pool is made, the others
// only when a wave has work for more than one. Each connection works on a thread of its own,
// as transfers wait on the network rather than on the cores, taking jobs from a shared counter,
// while the run's thread reports progress and asks whether to go on. The pool lives as long as
// the publish.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "publish/host.h"

namespace orvandex {

class ConnectionPool {
 public:
  struct Connection {
    std::unique_ptr<Host> host;
    // The host refused a rename onto an existing file once: this connection removes the target
    // first from then on.
    bool rename_refused = false;
  };

  // Logs in once (throws HostError as ConnectToHost does); up to `most` connections are used.
  // `login` must outlive the pool.
  ConnectionPool(const HostLogin& login, size_t most);
  ~ConnectionPool();
  ConnectionPool(const ConnectionPool&) = delete;
  ConnectionPool& operator=(const ConnectionPool&) = delete;

  // The connection that the run's own steps use between the spreads.
  Connection& first() { return connections_.front(); }

  using Job = std::function<void(Connection&, size_t)>;

  // Calls job(connection, k) for k = 0 .. count - 1 over up to `most` connections at once, and
  // returns when all are done. Meanwhile `poll` is called on the calling thread about every
  // kPollInterval, and once more at the end; when it throws (RunCancelled), the jobs stop at
  // their next one, the pool waits for those under way and hands on what poll threw. The first
  // job that throws stops the others at their next one, and its exception is handed on. A
  // connection beyond the first that cannot be opened takes no jobs (the host may allow fewer
  // logins at once); the others do its share.
  void Spread(size_t count, const Job& job, const std::function<void()>& poll);

 private:
  struct Shared;
  void Work(size_t k, size_t count, const Job& job, Shared& shared);
  Connection* Open(size_t k);

  const HostLogin& login_;
  std::vector<Connection> connections_;  // [0] always open; the others opened on first use
  // Nonzero for a connection that could not be opened; a byte each, as each worker writes its
  // own at the same time as the others.
  std::vector<char> unavailable_;
};

}  // namespace orvandex
