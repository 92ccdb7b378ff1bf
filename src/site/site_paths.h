// SitePaths: where the pages of one "Make Indexes" run go: the summary and letter pages, the
// director and genre pages (written through the "indexes/" spelling of the same folder) and the
// home page in the root folder.
#pragma once

#include <string>
#include <string_view>

namespace orvandex {

class SitePaths {
 public:
  // `root_folder` ends with the platform's separator.
  explicit SitePaths(const std::u16string& root_folder);

  // The folder "indexes" under the root, with its final separator.
  const std::u16string& index_folder() const { return index_folder_; }

  // A summary page or letter page in the folder "indexes".
  std::u16string IndexPage(std::u16string_view name) const;
  // The page of director entry k, "0_" k ".html".
  std::u16string DirectorPage(int k) const;
  // The page of genre entry k, "000_" k ".html".
  std::u16string GenrePage(int k) const;
  // "index.html" in the root folder.
  std::u16string HomePage() const;

 private:
  std::u16string root_folder_;
  std::u16string index_folder_;       // "indexes\" in the platform's form
  std::u16string index_page_folder_;  // "indexes/" in the platform's form
};

// The file name of director page k or genre page k, without folder: `prefix` k ".html".
std::u16string NumberedPageName(std::u16string_view prefix, int k);

}  // namespace orvandex
