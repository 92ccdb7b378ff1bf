// RowOrderPool: runs an independent job per film row on worker threads and hands the results over
// on the calling thread strictly in ascending row order, so a run reads or writes pages in
// parallel while every output comes out exactly as a one-by-one run would make it.
#pragma once

#include <functional>

namespace orvandex {

// Calls work(i) for i = 1..count on worker threads (any order, each once) and deliver(i) on the
// calling thread for i = 1..count in ascending order, each only after work(i) has returned.
// An exception from work(i) is rethrown on the calling thread in place of deliver(i); an
// exception from deliver stops the workers. Either way no worker runs after the call returns.
void RunInRowOrder(int count, const std::function<void(int)>& work,
                   const std::function<void(int)>& deliver);

}  // namespace orvandex
