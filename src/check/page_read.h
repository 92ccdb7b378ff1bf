// PageRead: what the check of a site keeps of one film page once a worker has read it: the
// findings that the page gives by itself, and the texts that the checks across pages compare.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/film_page_rules.h"
#include "check/site_check.h"
#include "platform/collator.h"

namespace orvandex {

// The title's collation key, and the director and genre texts with their keys and the keys of
// the texts as a reader takes them (Folded), each key with its KeyHash. They are packed into two
// buffers, so that a page costs a few allocations however many lines it has.
class PageRead {
 public:
  struct Name {
    std::u16string_view text;
    std::string_view key;
    std::string_view folded_key;  // the key itself where folding leaves the text as it is
    uint64_t key_hash;
    uint64_t folded_hash;
  };

  std::vector<Finding> findings;  // of the page by itself, in the order of FindingKind

  // Call SetTitle (if the page has a title line) before AddNames.
  void SetTitle(const std::u16string& title, const Collator& collator);
  void AddNames(const FilmPageFields& film, const Collator& collator);

  bool has_title() const { return has_title_; }
  std::string_view title_key() const { return std::string_view(keys_).substr(0, title_key_end_); }
  uint64_t title_hash() const { return title_hash_; }

  // The names of the director lines, then those of the genre lines, in reading order.
  size_t director_count() const { return director_count_; }
  size_t name_count() const { return names_.size(); }
  Name name(size_t k) const;

 private:
  // Where a name's pieces end in the buffers; a text that folding leaves as it is has no folded
  // key of its own (folded_end == key_end).
  struct NameEnds {
    uint32_t key_end;
    uint32_t folded_end;
    uint32_t text_end;
    uint64_t key_hash;
    uint64_t folded_hash;
  };

  void AddName(const std::u16string& text, const Collator& collator);

  bool has_title_ = false;
  uint32_t title_key_end_ = 0;
  uint64_t title_hash_ = 0;
  size_t director_count_ = 0;
  std::string keys_;
  std::u16string texts_;
  std::vector<NameEnds> names_;
};

}  // namespace orvandex
