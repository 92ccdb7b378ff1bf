/*
 * Cuts a name at its first dot and looks for the part before it among the devices; only when that
 * fails does the name's last character decide, so a name gets one answer.
 */
#include "check/reserved_name.h"

#include <algorithm>

namespace orvandex {

namespace {

// The device names that stand alone, and those that take a port number.
constexpr std::u16string_view kDevices[] = {u"CON", u"PRN", u"AUX", u"NUL"};
constexpr std::u16string_view kNumberedDevices[] = {u"COM", u"LPT"};
// The port numbers: 1 to 9, and the superscript digits that Windows takes as 1, 2 and 3.
constexpr std::u16string_view kPortDigits = u"123456789\u00B9\u00B2\u00B3";

char16_t AsciiUpper(char16_t c) { return c >= u'a' && c <= u'z' ? c - u'a' + u'A' : c; }

// `upper` must already be in capitals, as only `text` is folded; the sizes are compared first
// because std::equal reads as many characters from `upper`.
bool EqualsAsciiUpper(std::u16string_view text, std::u16string_view upper) {
  return text.size() == upper.size() &&
         std::equal(text.begin(), text.end(), upper.begin(),
                    [](char16_t a, char16_t b) { return AsciiUpper(a) == b; });
}

bool IsDeviceName(std::u16string_view part) {
  for (std::u16string_view device : kDevices) {
    if (EqualsAsciiUpper(part, device)) return true;
  }
  // The emptiness test guards back(): ".html" gives an empty part. COM10 stops here on its 0,
  // while COM11 passes and fails below, as "COM1" is left.
  if (part.empty() || kPortDigits.find(part.back()) == std::u16string_view::npos) return false;
  part.remove_suffix(1);
  for (std::u16string_view device : kNumberedDevices) {
    if (EqualsAsciiUpper(part, device)) return true;
  }
  return false;
}

}  // namespace

std::u16string_view BeforeFirstDot(std::u16string_view name) {
  return name.substr(0, name.find(u'.'));
}

ReservedName ReservedOnWindows(std::u16string_view name) {
  if (IsDeviceName(BeforeFirstDot(name))) return ReservedName::kDeviceName;
  if (name.ends_with(u'.')) return ReservedName::kFinalDot;
  if (name.ends_with(u' ')) return ReservedName::kFinalBlank;
  return ReservedName::kNone;
}

}  // namespace orvandex
