// Fuzz target: arbitrary bytes as a film page, through the line rules of both commands and the
// check's reading of a page. The page is read once as one piece and once in small pieces, and
// both readings must give the same fields; the check, which keeps more of each line, must give
// the fields of "Make Indexes" too.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

#include "catalog/film_page_rules.h"
#include "check/checked_page.h"
#include "check/page_facts.h"
#include "check/page_findings.h"
#include "platform/codec.h"
#include "platform/collator.h"
#include "search/search_page_rules.h"
#include "test_support/memory_file.h"

namespace {

using orvandex::FilmPageFields;
using orvandex::SearchPageFields;
using orvandex::test_support::MemoryFile;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::unique_ptr<orvandex::Collator> collator =
      orvandex::Collator::ForLocale("ru_RU");
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // The first byte chooses the size of the small pieces.
  const size_t piece = size > 0 ? 1 + data[0] % 16 : 1;

  MemoryFile whole(bytes);
  MemoryFile pieces(bytes, piece);
  const FilmPageFields fields = orvandex::ReadFilmPageFields(whole, *collator);
  if (fields != orvandex::ReadFilmPageFields(pieces, *collator)) std::abort();

  MemoryFile whole_again(bytes);
  MemoryFile pieces_again(bytes, piece);
  const SearchPageFields search = orvandex::ReadSearchPageFields(whole_again, *collator);
  if (search != orvandex::ReadSearchPageFields(pieces_again, *collator)) std::abort();

  MemoryFile for_check(bytes, piece);
  const orvandex::PageFacts facts = orvandex::ReadPageFacts(for_check, *collator);
  if (facts.film != fields) std::abort();
  std::vector<orvandex::Finding> findings;
  orvandex::AddPageFindings(u"page.html", facts, *collator, findings);
  orvandex::PageStore store;
  orvandex::CheckedPage page;
  page.Keep(facts.title_lines > 0 ? &facts.film.title : nullptr, facts.film, *collator, store);
  const size_t directors = facts.film.director_lines.size();
  if (page.name_count() != directors + facts.film.genre_lines.size()) std::abort();
  for (size_t k = 0; k < page.name_count(); ++k) {
    const std::u16string& text =
        k < directors ? facts.film.director_lines[k] : facts.film.genre_lines[k - directors];
    if (page.name(k).text != text) std::abort();
  }

  // What the page writers would do with the fields: encode them for output.
  std::string out = orvandex::EncodeCp1251(fields.title + fields.director + fields.genre);
  out += orvandex::EncodeCp1251(search.title + search.second_title);
  return out.size() == static_cast<size_t>(-1);
}
