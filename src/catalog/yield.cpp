#include "catalog/yield.h"

namespace orvandex {

void YieldOrStop(const YieldFn& yield, const YieldPoint& point) {
  if (yield && !yield(point)) throw RunCancelled();
}

}  // namespace orvandex
