/*
 * Packs the sort keys and texts of one page end to end in two buffers and records only where each
 * piece ends. A piece starts where the one before it stopped, so the order of appending is the
 * layout that name() reads back.
 */
#include "check/page_read.h"

#include "check/folded_text.h"
#include "check/key_numbers.h"

namespace orvandex {

void PageRead::SetTitle(const std::u16string& title, const Collator& collator) {
  has_title_ = true;
  // Replaces the whole buffer, so keys of names added earlier would be lost.
  keys_ = collator.SortKey(title);
  title_key_end_ = static_cast<uint32_t>(keys_.size());
  title_hash_ = KeyHash(keys_);
}

void PageRead::AddNames(const FilmPageFields& film, const Collator& collator) {
  for (const std::u16string& text : film.director_lines) AddName(text, collator);
  director_count_ = names_.size();
  for (const std::u16string& text : film.genre_lines) AddName(text, collator);
}

PageRead::Name PageRead::name(size_t k) const {
  // With a title key of 5 bytes and a first name ending at 9 and 12, its key is bytes 5 to 8, its
  // folded key 9 to 11, and the next name starts at 12.
  const uint32_t key_begin = k == 0 ? title_key_end_ : names_[k - 1].folded_end;
  const uint32_t text_begin = k == 0 ? 0 : names_[k - 1].text_end;
  const NameEnds& ends = names_[k];
  const std::string_view keys(keys_);
  const std::string_view key = keys.substr(key_begin, ends.key_end - key_begin);
  const std::string_view folded_key =
      ends.folded_end == ends.key_end ? key
                                      : keys.substr(ends.key_end, ends.folded_end - ends.key_end);
  // The views point into this object's buffers, so adding more names can leave them dangling.
  return {std::u16string_view(texts_).substr(text_begin, ends.text_end - text_begin), key,
          folded_key, ends.key_hash, ends.folded_hash};
}

void PageRead::AddName(const std::u16string& text, const Collator& collator) {
  NameEnds ends;
  const size_t key_begin = keys_.size();
  keys_ += collator.SortKey(text);
  ends.key_end = static_cast<uint32_t>(keys_.size());
  ends.key_hash = KeyHash(std::string_view(keys_).substr(key_begin));
  ends.folded_hash = ends.key_hash;
  const std::u16string folded = Folded(text);
  if (folded != text) {
    keys_ += collator.SortKey(folded);
    ends.folded_hash = KeyHash(std::string_view(keys_).substr(ends.key_end));
  }
  ends.folded_end = static_cast<uint32_t>(keys_.size());
  texts_ += text;
  ends.text_end = static_cast<uint32_t>(texts_.size());
  names_.push_back(ends);
}

}  // namespace orvandex
