#include "check/page_store.h"

namespace orvandex {

char* PageStore::Allocate(size_t size) {
  size = (size + 7) & ~size_t{7};
  const std::lock_guard<std::mutex> hold(mutex_);
  if (size > kBlockSize) {
    // A page of very many or very long names has a block of its own, kept before the others.
    blocks_.emplace(blocks_.begin(), new char[size]);
    return blocks_.front().get();
  }
  if (blocks_.empty() || used_ + size > kBlockSize) {
    blocks_.emplace_back(new char[kBlockSize]);
    used_ = 0;
  }
  char* room = blocks_.back().get() + used_;
  used_ += size;
  return room;
}

}  // namespace orvandex
