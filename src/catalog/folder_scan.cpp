#include "catalog/folder_scan.h"

#include "catalog/site_layout.h"
#include "platform/codec.h"
#include "platform/error.h"
#include "platform/paths.h"

namespace orvandex {

std::u16string FilmFolder(const std::u16string& root_folder) {
  return root_folder + SystemRelativeName(kFilmFolderName);
}

void ScanFilmFolder(const std::u16string& root_folder, const Env& env, FilmTable& films) {
  const std::u16string folder = FilmFolder(root_folder);
  films.Restart();
  if (!env.files.FolderExists(folder)) throw Error(Utf8(folder) + ": folder not found");
  // The listing holds ordinary files only; "." and ".." never come, and hidden files are left
  // out by the platform.
  std::vector<std::u16string> names = env.files.ListOrdinaryFiles(folder);
  int pages = 0;
  for (const auto& name : names) {
    if (!env.collator.FirstCharEquals(name, kExcludedNameStart)) ++pages;
  }
  if (pages > FilmTable::kCapacity) {
    throw Error(Utf8(folder) + ": " + std::to_string(pages) + " film pages, more than the " +
                std::to_string(FilmTable::kCapacity) + " the film table holds");
  }
  for (auto& name : names) {
    if (env.collator.FirstCharEquals(name, kExcludedNameStart)) continue;
    films.AppendFilm(std::move(name));
  }
}

}  // namespace orvandex
