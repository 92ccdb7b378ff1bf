#include "catalog/folder_scan.h"

#include <unordered_map>

#include "catalog/site_layout.h"
#include "platform/codec.h"
#include "platform/error.h"
#include "platform/paths.h"

namespace orvandex {

std::u16string FilmFolder(const std::u16string& root_folder) {
  return root_folder + SystemRelativeName(kFilmFolderName);
}

void RequireFolder(const std::u16string& folder, FileSystem& files) {
  if (!files.FolderExists(folder)) throw Error(Utf8(folder) + ": folder not found");
}

void ScanFilmFolder(const std::u16string& root_folder, const Env& env, FilmTable& films) {
  const std::u16string folder = FilmFolder(root_folder);
  films.Restart();
  RequireFolder(folder, env.files);
  // The listing holds ordinary files only, hidden files left out by the platform. A name that
  // equals "." or "..", or whose first character is "_", is not a film page; these are text
  // comparisons, so a name that only looks different to a stricter comparison goes too.
  std::vector<std::u16string> names = env.files.ListOrdinaryFiles(folder);
  // Whether the first character is "_" depends on that character only; ask once per character.
  std::unordered_map<char16_t, bool> excluded_start;
  auto excluded = [&](const std::u16string& name) {
    if (env.collator.Equal(name, kCurrentFolderName) ||
        env.collator.Equal(name, kParentFolderName)) {
      return true;
    }
    if (name.empty()) return false;
    auto [it, fresh] = excluded_start.try_emplace(name[0], false);
    if (fresh) it->second = env.collator.FirstCharEquals(name, kExcludedNameStart);
    return it->second;
  };
  std::erase_if(names, excluded);
  if (names.size() > static_cast<size_t>(FilmTable::kCapacity)) {
    throw Error(Utf8(folder) + ": " + std::to_string(names.size()) + " film pages, more than the " +
                std::to_string(FilmTable::kCapacity) + " the film table holds");
  }
  for (auto& name : names) films.AppendFilm(std::move(name));
}

}  // namespace orvandex
