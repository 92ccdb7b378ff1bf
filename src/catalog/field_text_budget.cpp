#include "catalog/field_text_budget.h"

#include "platform/codec.h"
#include "platform/error.h"

namespace orvandex {

void FieldTextBudget::Charge(size_t characters) {
  if (used_.fetch_add(characters) + characters <= most_) return;
  throw Error(Utf8(film_folder_) + ": the film pages give more than " + std::to_string(most_) +
              " characters of titles, directors and genres, far more than a catalogue of films "
              "does (pages with lines of a megabyte?); check reports such lines as "
              "line-too-long");
}

}  // namespace orvandex
