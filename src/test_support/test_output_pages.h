// The output pages of the store's own tests: any path of one or two parts that no run would
// refuse for its form, as many as a test writes.
#pragma once

#include "store/placing_record.h"

namespace orvandex::test_support {

inline const OutputPages& TestOutputPages() {
  static const OutputPages pages{[](std::u16string_view) { return true; }, 1000};
  return pages;
}

}  // namespace orvandex::test_support
