// NameList: the director list or the genre list of an index run: one entry per director or genre
// line read, then sorted and freed of repeats for the director and genre pages.
#pragma once

#include <string>
#include <vector>

#include "platform/collator.h"

namespace orvandex {

class NameList {
 public:
  // The most entries one run may append.
  static constexpr int kCapacity = 50000;

  NameList() { entries_.reserve(kCapacity); }

  int count() const { return static_cast<int>(entries_.size()); }
  // REQUIRES: 0 <= k < count().
  const std::u16string& entry(int k) const { return entries_[k]; }
  const std::vector<std::u16string>& entries() const { return entries_; }

  void Clear() { entries_.clear(); }
  // Appends one entry; throws Error naming `what` ("director lines") when the list is full.
  void Append(std::u16string text, const char* what);

  std::vector<std::u16string>& mutable_entries() { return entries_; }

 private:
  std::vector<std::u16string> entries_;
};

// Sorts the entries in ascending order by text comparison and keeps one entry per distinct text.
// Of entries that compare equal the one kept is the entry appended last if it is one of them,
// otherwise the one appended earliest. The result is stable and the repeats go in one pass.
void PrepareNameList(NameList& list, const Collator& collator);

}  // namespace orvandex
