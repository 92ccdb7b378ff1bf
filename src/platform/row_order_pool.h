// RowOrderPool: runs an independent job per film row on the run's worker threads and hands the
// results over on the calling thread strictly in ascending row order, so a run reads or writes
// pages in parallel while every output comes out exactly as a one-by-one run would make it.
#pragma once

#include <functional>

#include "platform/thread_pool.h"

namespace orvandex {

// Calls work(i) for i = 1..count on the workers of `pool` and on the calling thread (any order,
// each once) and deliver(i) on the calling thread for i = 1..count in ascending order, each only
// after work(i) has returned. While no worker of the pool has begun on the rows, the calling
// thread works them itself, so they are all done even when every worker is busy elsewhere.
// An exception from work(i) is rethrown on the calling thread in place of deliver(i); an
// exception from deliver stops the workers. Either way no worker runs after the call returns.
void RunInRowOrder(ThreadPool& pool, int count, const std::function<void(int)>& work,
                   const std::function<void(int)>& deliver);

}  // namespace orvandex
