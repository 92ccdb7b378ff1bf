// Fuzz target: arbitrary bytes as a film page, through the line rules of both commands.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "catalog/film_page_rules.h"
#include "platform/codec.h"
#include "platform/collator.h"
#include "search/search_page_rules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::unique_ptr<orvandex::Collator> collator =
      orvandex::Collator::ForLocale("ru_RU");
  const std::u16string page =
      orvandex::DecodeCp1251(std::string_view(reinterpret_cast<const char*>(data), size));
  orvandex::FilmPageFields fields = orvandex::ReadFilmPageFields(page, *collator);
  orvandex::SearchPageFields search = orvandex::ReadSearchPageFields(page, *collator);
  // What the page writers would do with the fields: encode them for output.
  std::string out = orvandex::EncodeCp1251(fields.title + fields.director + fields.genre);
  out += orvandex::EncodeCp1251(search.title + search.second_title);
  return out.size() == static_cast<size_t>(-1);
}
