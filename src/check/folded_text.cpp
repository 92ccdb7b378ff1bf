#include "check/folded_text.h"

namespace orvandex {

std::u16string Folded(std::u16string_view text) {
  std::u16string folded;
  bool blank = false;
  for (char16_t c : text) {
    if (c == u' ' || c == u'\u00A0') {
      blank = true;
      continue;
    }
    if (blank && !folded.empty()) folded += u' ';
    blank = false;
    if (c == u'Ё') c = u'Е';
    if (c == u'ё') c = u'е';
    if (c == u'\u2013' || c == u'\u2014' || c == u'\u2212') c = u'-';
    folded += c;
  }
  return folded;
}

}  // namespace orvandex
