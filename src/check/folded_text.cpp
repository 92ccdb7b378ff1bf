/*
 * Rewrites a text character by character into its folded form, and tells without building that
 * form whether it would differ; a replacement added to one function needs its case in the other.
 */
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
    // A blank is written only once a later character follows, so " а  б " gives "а б".
    if (blank && !folded.empty()) folded += u' ';
    blank = false;
    if (c == u'Ё') c = u'Е';
    if (c == u'ё') c = u'е';
    if (c == u'\u2013' || c == u'\u2014' || c == u'\u2212') c = u'-';
    folded += c;
  }
  return folded;
}

bool IsFolded(std::u16string_view text) {
  if (!text.empty() && (text.front() == u' ' || text.back() == u' ')) return false;
  char16_t before = 0;
  for (char16_t c : text) {
    switch (c) {
      case u'\u00A0':
      case u'Ё':
      case u'ё':
      case u'\u2013':
      case u'\u2014':
      case u'\u2212': return false;
      case u' ':
        if (before == u' ') return false;
        break;
      default: break;
    }
    before = c;
  }
  return true;
}

}  // namespace orvandex
