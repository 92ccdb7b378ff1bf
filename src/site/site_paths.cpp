/*
 * Builds a run's output paths by plain concatenation: the constructor fixes the folder prefixes
 * once, and the page methods append a file name.
 */
#include "site/site_paths.h"

#include "catalog/site_layout.h"
#include "platform/paths.h"
#include "site/page_text.h"

namespace orvandex {

// Nothing is inserted after root_folder, so without its final separator the names would run
// together.
SitePaths::SitePaths(const std::u16string& root_folder)
    : root_folder_(root_folder),
      index_folder_(root_folder + SystemRelativeName(kIndexFolderName)),
      index_page_folder_(root_folder + SystemRelativeName(kIndexPageFolderName)) {}

std::u16string SitePaths::IndexPage(std::u16string_view name) const {
  return Joined({index_folder_, name});
}

std::u16string SitePaths::DirectorPage(int k) const {
  return index_page_folder_ + NumberedPageName(kDirectorPagePrefix, k);
}

std::u16string SitePaths::GenrePage(int k) const {
  return index_page_folder_ + NumberedPageName(kGenrePagePrefix, k);
}

std::u16string SitePaths::HomePage() const { return Joined({root_folder_, kHomePageName}); }

// DecimalText needs k >= 0; prefix "0_" with k = 12 gives "0_12.html".
std::u16string NumberedPageName(std::u16string_view prefix, int k) {
  return Joined({prefix, DecimalText(k), kPageSuffix});
}

}  // namespace orvandex
