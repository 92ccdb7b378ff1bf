// NameList: the director list or the genre list of an index run: one entry per director or genre
// line read, then sorted and freed of repeats for the director and genre pages. Each entry comes
// with its collation sort key, made where the page was read.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvandex {

class NameList {
 public:
  // The most entries one run may append.
  static constexpr int kCapacity = 50000;

  NameList() {
    entries_.reserve(kCapacity);
    keys_.reserve(kCapacity);
  }
  NameList(const NameList&) = delete;
  NameList& operator=(const NameList&) = delete;

  int count() const { return static_cast<int>(entries_.size()); }
  // REQUIRES: 0 <= k < count().
  const std::u16string& entry(int k) const { return entries_[k]; }
  const std::string& key(int k) const { return keys_[k]; }

  void Clear();
  // Appends `n` empty entries, to be filled with Set() (from several threads, each its own
  // entries); returns the index of the first. Throws Error naming `folder`, the film folder whose
  // pages gave the entries, and `what` ("director lines") when the list cannot take them.
  int Extend(int n, const char* what, std::u16string_view folder);
  // Stores entry k with its sort key (Collator::SortKey of `text`).
  void Set(int k, std::u16string text, std::string sort_key);

 private:
  friend void PrepareNameList(NameList& list);
  std::vector<std::u16string> entries_;
  std::vector<std::string> keys_;
};

// Sorts the entries in ascending order by text comparison and keeps one entry per distinct text.
// Of entries that compare equal the one kept is the entry appended last if it is one of them,
// otherwise the one appended earliest. The sort is stable and the repeats go in one pass.
void PrepareNameList(NameList& list);

}  // namespace orvandex
