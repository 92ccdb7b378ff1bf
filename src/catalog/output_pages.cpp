#include "catalog/output_pages.h"

#include <string>

#include "catalog/letter_table.h"
#include "catalog/name_list.h"
#include "catalog/site_layout.h"
#include "platform/paths.h"

namespace orvandex {

namespace {

// The summaries and lists of the index folder, besides the letter pages.
constexpr std::u16string_view kIndexPages[] = {kDirectorSummaryName, kGenreSummaryName,
                                               kSoughtPageName, kUntranslatedPageName};

// A director or genre page: `prefix`, the number of an entry of its name list as a page's
// number is written (no leading zero), the page suffix.
bool IsNumberedPage(std::u16string_view name, std::u16string_view prefix) {
  if (!name.starts_with(prefix) || !name.ends_with(kPageSuffix)) return false;
  const std::u16string_view digits =
      name.substr(prefix.size(), name.size() - prefix.size() - kPageSuffix.size());
  if (digits.empty() || digits.size() > 9 || (digits.size() > 1 && digits[0] == u'0')) {
    return false;
  }
  long number = 0;
  for (char16_t c : digits) {
    if (c < u'0' || c > u'9') return false;
    number = number * 10 + (c - u'0');
  }
  return number < NameList::kCapacity;
}

bool IsLetterPage(std::u16string_view name) {
  static const LetterTable letters = [] {
    LetterTable table;
    InitLetterTable(table);
    return table;
  }();
  for (const LetterRow& row : letters.rows) {
    if (name == row.page_file) return true;
  }
  return false;
}

bool IsIndexPage(std::u16string_view name) {
  for (std::u16string_view page : kIndexPages) {
    if (name == page) return true;
  }
  return IsLetterPage(name) || IsNumberedPage(name, kDirectorPagePrefix) ||
         IsNumberedPage(name, kGenrePagePrefix);
}

}  // namespace

bool IsOutputPage(std::u16string_view target) {
  if (target == kHomePageName || target == kSearchFileName) return true;
  // Both spellings of the index folder, as the pages' paths are made.
  for (std::u16string_view folder : {kIndexFolderName, kIndexPageFolderName}) {
    const std::u16string native = SystemRelativeName(folder);
    if (target.starts_with(native) && IsIndexPage(target.substr(native.size()))) return true;
  }
  return false;
}

const OutputPages& SiteOutputPages() {
  // The home page, the search file, the index folder's lists and letter pages, and one page
  // for every director and every genre.
  static const OutputPages pages{IsOutputPage, 2 + std::size(kIndexPages) +
                                                   LetterTable::kLetterPageCount + 1 +
                                                   2 * static_cast<uint64_t>(NameList::kCapacity)};
  return pages;
}

}  // namespace orvandex
