// FieldTextBudget: the text that the fields of the film pages of one run (titles, directors,
// genres, second titles, and the copies the line rules make of them) may hold in all, charged as
// the pages are read, on any thread. A line of a page is kept whole up to 1 MiB, and a quality
// line copies the title, so without this bound a folder of such pages could take any amount of
// memory; a catalogue of 50,000 films gives a few million characters.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>

namespace orvandex {

class FieldTextBudget {
 public:
  // The most characters of field text in one run: with it, a command stays within about 150 MB.
  static constexpr size_t kMostCharacters = 8 * 1024 * 1024;

  // `film_folder` is the folder the pages come from, for the message.
  explicit FieldTextBudget(std::u16string film_folder, size_t most = kMostCharacters)
      : film_folder_(std::move(film_folder)), most_(most) {}
  FieldTextBudget(const FieldTextBudget&) = delete;
  FieldTextBudget& operator=(const FieldTextBudget&) = delete;

  // Adds `characters` to what the run's fields hold. Throws Error naming the film folder when
  // that passes the bound.
  void Charge(size_t characters);

 private:
  std::u16string film_folder_;
  size_t most_;
  std::atomic<size_t> used_{0};
};

// Charges `budget`, when there is one, with `characters`.
inline void ChargeFieldText(FieldTextBudget* budget, size_t characters) {
  if (budget != nullptr && characters > 0) budget->Charge(characters);
}

}  // namespace orvandex
