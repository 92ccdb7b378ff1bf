// ReservedOnWindows: film page names that Windows takes for something other than a file of that
// name. Most Windows programs cannot open or copy such a page, and a site is uploaded from and
// used on Windows, so the check reports them on every platform.
#pragma once

#include <string_view>

namespace orvandex {

enum class ReservedName {
  kNone,
  kDeviceName,  // the part before the first dot names a device: CON, PRN, AUX, NUL, COM1 ...
  kFinalDot,    // Windows drops a dot at the end of a name
  kFinalBlank,  // and a blank
};

// How `name` is reserved on Windows. Device names are compared as Windows compares them: Latin
// letters in either case, and the digits 1 to 9 or the superscript digits 1, 2 and 3.
ReservedName ReservedOnWindows(std::u16string_view name);

// The part of `name` before its first dot (the whole name when it has none).
std::u16string_view BeforeFirstDot(std::u16string_view name);

}  // namespace orvandex
