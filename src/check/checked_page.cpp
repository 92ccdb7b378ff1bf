/*
 * Packs what is kept of a page into one block of a PageStore: a table of ends, then the texts,
 * then the keys, all joined without separators. Keep makes these pieces from a page just read and
 * GetKept from a section's bytes, and both hand them to Store. From then on name and PutKept cut
 * the pieces out of the block by the ends, where each name begins at the end of the one before.
 */
#include "check/checked_page.h"

#include <cstring>

#include "check/folded_text.h"
#include "check/key_numbers.h"

namespace orvandex {

void CheckedPage::Keep(const std::u16string* title, const FilmPageFields& film,
                       const Collator& collator, PageStore& store) {
  // The title's key goes in first, so the first name's key begins at title_key_size_, which stays
  // 0 without a title.
  std::string keys;
  if (title != nullptr) {
    has_title_ = true;
    keys = collator.SortKey(*title);
    title_key_size_ = static_cast<uint32_t>(keys.size());
    title_hash_ = KeyHash(keys);
  }
  // Room for every name at once: a page's pieces are put together without growing.
  std::u16string texts;
  std::vector<NameEnds> names;
  names.reserve(film.director_lines.size() + film.genre_lines.size());
  size_t text_size = 0;
  for (const std::u16string& text : film.director_lines) text_size += text.size();
  for (const std::u16string& text : film.genre_lines) text_size += text.size();
  texts.reserve(text_size);
  // Appends one name's pieces and notes where they end. After a title key of 4 bytes, a name with
  // a key of 5 and a folded key of 6 gets key_end 9 and folded_end 15, and the next key begins at
  // 15.
  const auto add = [&](const std::u16string& text) {
    NameEnds ends;
    const size_t key_begin = keys.size();
    keys += collator.SortKey(text);
    ends.key_end = static_cast<uint32_t>(keys.size());
    ends.key_hash = KeyHash(std::string_view(keys).substr(key_begin));
    // A text that folding leaves alone has its key's hash as folded hash too, so it can match
    // another text that folds to it.
    ends.folded_hash = ends.key_hash;
    if (!IsFolded(text)) {
      keys += collator.SortKey(Folded(text));
      ends.folded_hash = KeyHash(std::string_view(keys).substr(ends.key_end));
    }
    ends.folded_end = static_cast<uint32_t>(keys.size());
    texts += text;
    ends.text_end = static_cast<uint32_t>(texts.size());
    names.push_back(ends);
  };
  // Directors before genres: director_count_ alone marks where the genres begin.
  for (const std::u16string& text : film.director_lines) add(text);
  const size_t director_count = names.size();
  for (const std::u16string& text : film.genre_lines) add(text);
  Store(names, director_count, texts, keys, store);
}

void CheckedPage::Store(const std::vector<NameEnds>& names, size_t director_count,
                        std::u16string_view texts, std::string_view keys, PageStore& store) {
  director_count_ = static_cast<uint32_t>(director_count);
  name_count_ = static_cast<uint32_t>(names.size());
  text_size_ = static_cast<uint32_t>(texts.size());
  // The table and the texts both take an even number of bytes. The keys may be of any length, so
  // they come last and do not shift the characters to an odd offset.
  const size_t names_size = names.size() * sizeof(NameEnds);
  const size_t texts_size = texts.size() * sizeof(char16_t);
  char* data = store.Allocate(names_size + texts_size + keys.size());
  // An empty vector or view may give a null pointer, which memcpy must not get even for a size of
  // 0.
  if (names_size > 0) std::memcpy(data, names.data(), names_size);
  if (texts_size > 0) std::memcpy(data + names_size, texts.data(), texts_size);
  if (!keys.empty()) std::memcpy(data + names_size + texts_size, keys.data(), keys.size());
  data_ = data;
}

// The title's key when there is a title, then the counts of director and genre names, and each
// name: its text, its key, and whether a folded key of its own follows.
void CheckedPage::PutKept(SectionWriter& out) const {
  out.PutNumber(has_title_ ? 1 : 0);
  if (has_title_) out.PutBytes(title_key());
  out.PutNumber(director_count_);
  out.PutNumber(name_count_ - director_count_);
  for (size_t k = 0; k < name_count_; ++k) {
    const Name kept = name(k);
    NameEnds ends;
    // The ends are read again because a Name does not tell whether its folded key is its own or
    // the key itself.
    std::memcpy(&ends, data_ + k * sizeof(NameEnds), sizeof ends);
    out.PutText(kept.text);
    out.PutBytes(kept.key);
    const bool own_folded = ends.folded_end != ends.key_end;
    out.PutNumber(own_folded ? 1 : 0);
    if (own_folded) out.PutBytes(kept.folded_key);
  }
}

bool CheckedPage::GetKept(SectionReader& in, PageStore& store) {
  uint64_t has_title = 0;
  uint64_t directors = 0;
  uint64_t genres = 0;
  std::string keys;
  if (!in.GetNumber(has_title) || has_title > 1 || (has_title == 1 && !in.GetBytes(keys)) ||
      !in.GetNumber(directors) || !in.GetNumber(genres)) {
    return false;
  }
  // Each name takes three bytes at least: never more names than the section holds.
  if (directors > in.rest().size() / 3 || genres > in.rest().size() / 3 - directors) return false;
  // At this point keys holds the title's key or nothing.
  const size_t title_key_size = keys.size();
  // The sum is bounded without adding the two counts, which could overflow: with 30 bytes left and
  // 4 directors, at most 6 genres pass.
  std::vector<NameEnds> names(directors + genres);
  std::u16string texts;
  std::u16string text;
  std::string key;
  for (NameEnds& ends : names) {
    uint64_t own_folded = 0;
    if (!in.GetText(text) || !in.GetBytes(key) || !in.GetNumber(own_folded) || own_folded > 1) {
      return false;
    }
    keys += key;
    ends.key_end = static_cast<uint32_t>(keys.size());
    // The section carries no hashes; they are made again from the keys.
    ends.key_hash = KeyHash(key);
    ends.folded_hash = ends.key_hash;
    if (own_folded == 1) {
      if (!in.GetBytes(key)) return false;
      keys += key;
      ends.folded_hash = KeyHash(key);
    }
    ends.folded_end = static_cast<uint32_t>(keys.size());
    texts += text;
    ends.text_end = static_cast<uint32_t>(texts.size());
  }
  // Members are set once all names have been read, so that a false return leaves this as it was.
  has_title_ = has_title == 1;
  title_key_size_ = static_cast<uint32_t>(title_key_size);
  title_hash_ = has_title_ ? KeyHash(std::string_view(keys).substr(0, title_key_size)) : 0;
  Store(names, static_cast<size_t>(directors), texts, keys, store);
  return true;
}

CheckedPage::Name CheckedPage::name(size_t k) const {
  NameEnds ends;
  // Copied out, since the block is plain bytes and need not be aligned for a NameEnds.
  std::memcpy(&ends, data_ + k * sizeof(NameEnds), sizeof ends);
  uint32_t key_begin = title_key_size_;
  uint32_t text_begin = 0;
  if (k > 0) {
    NameEnds before;
    std::memcpy(&before, data_ + (k - 1) * sizeof(NameEnds), sizeof before);
    // The key before may be followed by a folded key, so this one begins at folded_end, not at
    // key_end.
    key_begin = before.folded_end;
    text_begin = before.text_end;
  }
  const std::string_view keys(Keys(), ends.folded_end);
  const std::string_view key = keys.substr(key_begin, ends.key_end - key_begin);
  const std::string_view folded_key =
      ends.folded_end == ends.key_end ? key
                                      : keys.substr(ends.key_end, ends.folded_end - ends.key_end);
  // The views point into the store's block and last no longer than it does.
  return {std::u16string_view(Texts() + text_begin, ends.text_end - text_begin), key, folded_key,
          ends.key_hash, ends.folded_hash};
}

}  // namespace orvandex
