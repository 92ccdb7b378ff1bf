// Collator: every comparison of two texts in Orvandex goes through one of these: equality,
// order, first character, prefix and slice tests, and the test for the empty text. Letter case
// is ignored (Latin and Cyrillic alike), and the order is the user's locale's, with digits, then
// Latin, then Cyrillic. A collator is immutable once made and may be shared between threads.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace orvandex {

class Collator {
 public:
  virtual ~Collator() = default;

  // <0, 0 or >0 as `a` sorts before, equal to or after `b`.
  virtual int Compare(std::u16string_view a, std::u16string_view b) const = 0;

  // A key whose byte order (std::string comparison) is the order of Compare, and whose
  // equality is Equal. Make it once per text when a text is compared many times.
  virtual std::string SortKey(std::u16string_view text) const = 0;

  // What a collator can tell of two texts without comparing them in full.
  enum class Glance { kEqual, kUnequal, kUnknown };
  // The answer of Equal for `a` and `b` where the collator can give it at a glance from the
  // characters alone; kUnknown otherwise. Never a different answer than Compare would give.
  virtual Glance EqualAtAGlance(std::u16string_view a, std::u16string_view b) const;

  // What makes this collation what it is: its locale and the version of the system's collation
  // data for it, so that what was sorted by an older one is known to be stale.
  virtual std::string Identity() const = 0;

  bool Equal(std::u16string_view a, std::u16string_view b) const;
  bool IsEmpty(std::u16string_view text) const { return Equal(text, std::u16string_view()); }
  // True iff the first character of `text` equals the character `c`; false for an empty text.
  bool FirstCharEquals(std::u16string_view text, char16_t c) const;
  // True iff `text` has at least `pos + fixed.size()` characters and the `fixed.size()`
  // characters from index `pos` (from 0) equal `fixed`.
  bool SliceEquals(std::u16string_view text, size_t pos, std::u16string_view fixed) const;

  // The collator of the locale named in the environment (a C or POSIX locale means the root
  // collation).
  static std::unique_ptr<Collator> FromEnvironment();
  // The collator of one named locale ("ru_RU", "en_US", "" for the root collation).
  static std::unique_ptr<Collator> ForLocale(const std::string& locale_name);
};

// The shared collator of the process, made from the environment on first use.
const Collator& DefaultCollator();

}  // namespace orvandex
