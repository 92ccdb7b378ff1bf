/*
 * Gives access to rows by number, checked by assertions, and begins a fresh row for each film
 * page.
 */
#include "catalog/film_table.h"

#include <cassert>

namespace orvandex {

FilmRow& FilmTable::row(int i) {
  assert(i >= 1 && i <= count_);
  return rows_[i];
}

const FilmRow& FilmTable::row(int i) const {
  assert(i >= 1 && i <= count_);
  return rows_[i];
}

void FilmTable::AppendFilm(std::u16string file_name) {
  assert(count_ < kCapacity);
  // Counting up first puts the first film of a scan in row 1.
  FilmRow& r = rows_[++count_];
  r.file_name = std::move(file_name);
  r.title.clear();
  r.quality.clear();
  r.director.clear();
  r.genre.clear();
  r.second_title.clear();
}

}  // namespace orvandex
