// CheckedPage: what the check of a site keeps of one film page once a worker has read and checked
// it: the findings that the page gives by itself, and the texts that the checks across pages
// compare.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/film_page_rules.h"
#include "catalog/section_coding.h"
#include "check/page_store.h"
#include "check/site_check.h"
#include "platform/collator.h"

namespace orvandex {

// The title's collation key, and the director and genre texts with their keys and the keys of
// the texts as a reader takes them (Folded), each key with its KeyHash, kept in a PageStore.
class CheckedPage {
 public:
  struct Name {
    std::u16string_view text;
    std::string_view key;
    std::string_view folded_key;  // the key itself where folding leaves the text as it is
    uint64_t key_hash;
    uint64_t folded_hash;
  };

  std::vector<Finding> findings;  // of the page by itself, in the order of FindingKind

  // Keeps the title (when the page has a title line, `title` is not null) and the names of the
  // director and genre lines of `film`.
  void Keep(const std::u16string* title, const FilmPageFields& film, const Collator& collator,
            PageStore& store);

  // The title's key and the names, with their keys, in the byte form of the site's digest; and
  // back, into a page that has kept nothing yet: false for damaged bytes, with this left as it
  // was.
  void PutKept(SectionWriter& out) const;
  bool GetKept(SectionReader& in, PageStore& store);

  bool has_title() const { return has_title_; }
  std::string_view title_key() const { return {Keys(), title_key_size_}; }
  uint64_t title_hash() const { return title_hash_; }

  // The names of the director lines, then those of the genre lines, in reading order.
  size_t director_count() const { return director_count_; }
  size_t name_count() const { return name_count_; }
  Name name(size_t k) const;

 private:
  // Where a name's pieces end among the page's texts and keys; a text that folding leaves as it
  // is has no folded key of its own (folded_end == key_end).
  struct NameEnds {
    uint32_t key_end;
    uint32_t folded_end;
    uint32_t text_end;
    uint64_t key_hash;
    uint64_t folded_hash;
  };

  // Puts the pieces, made as Keep makes them, into the store.
  void Store(const std::vector<NameEnds>& names, size_t director_count, std::u16string_view texts,
             std::string_view keys, PageStore& store);

  // In the store: the names' NameEnds, then their texts, then the keys (the title's first).
  const char16_t* Texts() const {
    return reinterpret_cast<const char16_t*>(data_ + name_count_ * sizeof(NameEnds));
  }
  const char* Keys() const { return reinterpret_cast<const char*>(Texts() + text_size_); }

  const char* data_ = nullptr;
  uint32_t name_count_ = 0;
  uint32_t director_count_ = 0;
  uint32_t text_size_ = 0;  // in characters
  uint32_t title_key_size_ = 0;
  bool has_title_ = false;
  uint64_t title_hash_ = 0;
};

}  // namespace orvandex
