/*
 * An empty callback lets the run go on, and a pending interrupt answers false without asking
 * `inner`.
 */
#include "catalog/yield.h"

#include "platform/interrupt.h"

namespace orvandex {

void YieldOrStop(const YieldFn& yield, const YieldPoint& point) {
  if (yield && !yield(point)) throw RunCancelled();
}

YieldFn StopAtInterrupt(YieldFn inner) {
  return [inner = std::move(inner)](const YieldPoint& point) {
    if (InterruptStatus() != 0) return false;
    return !inner || inner(point);
  };
}

}  // namespace orvandex
