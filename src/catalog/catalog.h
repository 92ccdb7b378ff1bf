// Catalog: the tables that live as long as the program and that both commands work on: the film
// table, the director and genre lists and the letter table.
#pragma once

#include "catalog/film_table.h"
#include "catalog/letter_table.h"
#include "catalog/name_list.h"

namespace orvandex {

struct Catalog {
  FilmTable films;
  NameList directors;
  NameList genres;
  LetterTable letters;

  Catalog() { InitLetterTable(letters); }
  Catalog(const Catalog&) = delete;
  Catalog& operator=(const Catalog&) = delete;
};

}  // namespace orvandex
