#include "check/checked_page.h"

#include <cstring>

#include "check/folded_text.h"
#include "check/key_numbers.h"

namespace orvandex {

void CheckedPage::Keep(const std::u16string* title, const FilmPageFields& film,
                       const Collator& collator, PageStore& store) {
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
  const auto add = [&](const std::u16string& text) {
    NameEnds ends;
    const size_t key_begin = keys.size();
    keys += collator.SortKey(text);
    ends.key_end = static_cast<uint32_t>(keys.size());
    ends.key_hash = KeyHash(std::string_view(keys).substr(key_begin));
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
  for (const std::u16string& text : film.director_lines) add(text);
  director_count_ = static_cast<uint32_t>(names.size());
  for (const std::u16string& text : film.genre_lines) add(text);
  name_count_ = static_cast<uint32_t>(names.size());
  text_size_ = static_cast<uint32_t>(texts.size());

  const size_t names_size = names.size() * sizeof(NameEnds);
  const size_t texts_size = texts.size() * sizeof(char16_t);
  char* data = store.Allocate(names_size + texts_size + keys.size());
  if (names_size > 0) std::memcpy(data, names.data(), names_size);
  if (texts_size > 0) std::memcpy(data + names_size, texts.data(), texts_size);
  if (!keys.empty()) std::memcpy(data + names_size + texts_size, keys.data(), keys.size());
  data_ = data;
}

CheckedPage::Name CheckedPage::name(size_t k) const {
  NameEnds ends;
  std::memcpy(&ends, data_ + k * sizeof(NameEnds), sizeof ends);
  uint32_t key_begin = title_key_size_;
  uint32_t text_begin = 0;
  if (k > 0) {
    NameEnds before;
    std::memcpy(&before, data_ + (k - 1) * sizeof(NameEnds), sizeof before);
    key_begin = before.folded_end;
    text_begin = before.text_end;
  }
  const std::string_view keys(Keys(), ends.folded_end);
  const std::string_view key = keys.substr(key_begin, ends.key_end - key_begin);
  const std::string_view folded_key =
      ends.folded_end == ends.key_end ? key
                                      : keys.substr(ends.key_end, ends.folded_end - ends.key_end);
  return {std::u16string_view(Texts() + text_begin, ends.text_end - text_begin), key, folded_key,
          ends.key_hash, ends.folded_hash};
}

}  // namespace orvandex
