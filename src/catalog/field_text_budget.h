// FieldTextBudget: the text that the fields of the film pages of one run (titles, directors,
// genres, second titles, and the copies the line rules make of them) may hold in all, charged as
// the pages are read, on any thread. A line of a page is kept whole up to 1 MiB, and a quality
// line copies the title, so without this bound a folder of such pages could take any amount of
// memory; a catalogue of 50,000 films gives a few million characters. Each page is charged
// through a share of the run's budget of its own, so that the message of a run that passes the
// bound names the page that took the most.
#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>

namespace orvandex {

class FieldTextBudget {
 public:
  // The most characters of field text in one run: with it, a command stays within about 150 MB.
  static constexpr size_t kMostCharacters = 8 * 1024 * 1024;

  // The run's budget. `film_folder` is the folder the pages come from, for the message.
  explicit FieldTextBudget(std::u16string film_folder, size_t most = kMostCharacters)
      : film_folder_(std::move(film_folder)), most_(most) {}
  // The share of the page `file_name` (of the film folder) in `run`, which must outlive it: what
  // it is charged, `run` is charged too. Used by one thread at a time.
  FieldTextBudget(FieldTextBudget& run, std::u16string_view file_name)
      : run_(&run), file_name_(file_name) {}
  FieldTextBudget(const FieldTextBudget&) = delete;
  FieldTextBudget& operator=(const FieldTextBudget&) = delete;

  // Adds `characters` to what the run's fields hold. Throws Error naming the film folder, and
  // the page that took the most of the pages read up to then, when that passes the bound.
  void Charge(size_t characters);
  // The characters charged so far: a page's share tells what reading the page cost, so that
  // taking its fields from the site's digest charges the run the same.
  size_t charged() const { return used_.load(); }

 private:
  // The run's: notes what the page `file_name` has taken so far, for the message.
  void NotePage(std::u16string_view file_name, size_t characters) noexcept;
  void ChargeRun(size_t characters);

  // A page's share.
  FieldTextBudget* run_ = nullptr;
  std::u16string file_name_;

  // The run's.
  std::u16string film_folder_;
  size_t most_ = 0;
  // The page that took the most so far: read without the lock, to note a page only when it has
  // taken more, which is rare.
  std::atomic<size_t> largest_characters_{0};
  std::mutex mutex_;  // guards largest_page_ and the growing of largest_characters_
  std::u16string largest_page_;

  std::atomic<size_t> used_{0};
};

// Charges `budget`, when there is one, with `characters`.
inline void ChargeFieldText(FieldTextBudget* budget, size_t characters) {
  if (budget != nullptr && characters > 0) budget->Charge(characters);
}

}  // namespace orvandex
