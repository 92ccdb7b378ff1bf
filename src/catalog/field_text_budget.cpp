/*
 * Counts each charge on the page's share and then on the run's budget, and ends the run with an
 * error that names the largest page noted once the total passes the bound.
 */
#include "catalog/field_text_budget.h"

#include <new>

#include "platform/codec.h"
#include "platform/error.h"

namespace orvandex {

void FieldTextBudget::Charge(size_t characters) {
  if (run_ == nullptr) {
    ChargeRun(characters);
    return;
  }
  // The page is noted before the run counts the charge: when a charge passes the bound, every
  // page charged before it is noted.
  run_->NotePage(file_name_, used_.fetch_add(characters) + characters);
  run_->ChargeRun(characters);
}

void FieldTextBudget::NotePage(std::u16string_view file_name, size_t characters) noexcept {
  if (characters <= largest_characters_.load()) return;
  const std::lock_guard<std::mutex> hold(mutex_);
  // Another thread may have noted a larger page while this one waited for the lock.
  if (characters <= largest_characters_.load()) return;
  try {
    largest_page_ = file_name;
    // Stored after the name, so a failed allocation leaves the earlier page and its size together.
    largest_characters_.store(characters);
  } catch (const std::bad_alloc&) {
  }
}

void FieldTextBudget::ChargeRun(size_t characters) {
  // fetch_add returns the total before the charge: with a bound of 10, 10 passes and 1 more
  // throws.
  if (used_.fetch_add(characters) + characters <= most_) return;
  std::string message = Utf8(film_folder_) + ": the film pages give more than " +
                        std::to_string(most_) +
                        " characters of titles, directors and genres, far more than a catalogue "
                        "of films does";
  const std::lock_guard<std::mutex> hold(mutex_);
  if (!largest_page_.empty()) {
    message += "; the most of them, " + std::to_string(largest_characters_.load()) +
               " characters, came from " + Utf8(largest_page_) + " (lines of a megabyte?)";
  }
  throw Error(message);
}

}  // namespace orvandex
