// PageStore: room for what the check of a site keeps of its pages, in large blocks: a few
// allocations for thousands of pages, and a few frees at the end instead of several for each
// page. It lives as long as the check, and what it hands out lives as long as it.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

namespace orvandex {

class PageStore {
 public:
  // `size` bytes, aligned to 8, that live as long as the store. Safe from many threads at once.
  char* Allocate(size_t size);

 private:
  static constexpr size_t kBlockSize = 1 << 20;

  std::mutex mutex_;
  std::vector<std::unique_ptr<char[]>> blocks_;
  size_t used_ = 0;  // of the last block
};

}  // namespace orvandex
