// PageLine: one line of a film page as the line rules see it when a page is read as a stream:
// its length, and of its characters only what the rules can take from it: the first ones, the
// last ones, and the rest where the line may carry a field. Positions count characters, and a
// character is one byte of the page (Windows-1251).
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/collator.h"

namespace orvandex {

// How much of a line the reader keeps beyond its first kHeadLength characters, decided from
// those characters by the rules of the command; from keeping least to keeping most.
enum class LineKeep {
  kHead,          // nothing more: the rules take no field from the middle of this line
  kToFirstComma,  // up to the first comma from index kCommaFrom on (a genre line)
  kWhole,         // all of it (a title or director line)
};

// Decides what to keep of a line from its first characters (all of them for a shorter line).
using LineKeepRule = LineKeep (*)(std::u16string_view head, const Collator& collator);

class PageLine {
 public:
  // Enough for every fixed text the rules test and every place a field starts.
  static constexpr size_t kHeadLength = 35;
  // The most characters a rule cuts off or takes at the end of a line.
  static constexpr size_t kTailLength = 20;
  // Where the search for the comma of kToFirstComma starts (0-based).
  static constexpr size_t kCommaFrom = 18;
  // The longest line of the page forms, in bytes of the page (without its line end). No film
  // page has a longer one: the reader reads past such a line without keeping it, and the rules
  // never see it.
  static constexpr size_t kLongestLine = size_t{1} << 20;

  // A line kept whole, as the rules see a line they were given in full.
  static PageLine Whole(std::u16string_view text);

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  // The characters kept from the start: the whole line when whole(), otherwise at least its
  // first min(size(), kHeadLength) characters.
  std::u16string_view kept() const { return kept_; }
  bool whole() const { return kept_.size() == size_; }
  // The last `n` characters. REQUIRES: n <= min(size(), kTailLength).
  std::u16string_view Last(size_t n) const;

 private:
  friend class PageLineReader;
  size_t size_ = 0;
  std::u16string kept_;
  // The last min(size_, kTailLength) characters, in order, at the end of the array.
  std::array<char16_t, kTailLength> tail_{};
};

}  // namespace orvandex
