#include "catalog/folder_scan.h"

#include "catalog/site_layout.h"
#include "platform/codec.h"
#include "platform/error.h"
#include "platform/paths.h"

namespace orvandex {

namespace {

constexpr std::string_view kFolderNotFound = ": folder not found";
constexpr std::string_view kFileNotFolder = ": a file, not a folder";

// The path of a folder without its final separator: the entry of that name.
std::u16string_view EntryOf(std::u16string_view folder) {
  if (folder.size() > 1 && (folder.back() == u'/' || folder.back() == u'\\')) {
    folder.remove_suffix(1);
  }
  return folder;
}

// The film folder, or the root folder when it is a file; a missing root is named by its film
// folder.
void RequireFilmFolder(const std::u16string& root_folder, const std::u16string& folder,
                       FileSystem& files) {
  if (files.FolderExists(folder)) return;
  const std::u16string root(EntryOf(root_folder));
  if (!files.FolderExists(root_folder) && files.Exists(root)) {
    throw Error(Utf8(root) + std::string(kFileNotFolder));
  }
  RequireFolder(folder, files);
}

}  // namespace

std::u16string FilmFolder(const std::u16string& root_folder) {
  return root_folder + SystemRelativeName(kFilmFolderName);
}

void RequireFolder(const std::u16string& folder, FileSystem& files) {
  if (files.FolderExists(folder)) return;
  // A root folder given as the path of a page, say.
  const std::u16string entry(EntryOf(folder));
  if (files.Exists(entry)) throw Error(Utf8(entry) + std::string(kFileNotFolder));
  throw Error(Utf8(folder) + std::string(kFolderNotFound));
}

// These are text comparisons, so a name that only looks different to a stricter comparison goes
// too.
LeftOutName LeftOutByName(std::u16string_view name, const Collator& collator) {
  if (collator.Equal(name, kCurrentFolderName) || collator.Equal(name, kParentFolderName)) {
    return LeftOutName::kFolderName;
  }
  if (collator.FirstCharEquals(name, kExcludedNameStart)) return LeftOutName::kExcludedStart;
  return LeftOutName::kNone;
}

namespace {

// The film pages of a listing: its ordinary files but those left out by name. `name_of` gives an
// entry's Entry; `keep(k)` is told the index of each film page in the listing, and `leave(k)` of
// every other entry.
template <typename Listed, typename EntryOf, typename Keep, typename Leave>
std::vector<std::u16string> FilmPagesOf(std::vector<Listed>& entries, bool keep_names,
                                        const Collator& collator, EntryOf entry_of, Keep keep,
                                        Leave leave) {
  std::vector<std::u16string> names;
  names.reserve(entries.size());
  for (size_t k = 0; k < entries.size(); ++k) {
    FileSystem::Entry& entry = entry_of(entries[k]);
    if (entry.kind == FileSystem::EntryKind::kOrdinaryFile &&
        LeftOutByName(entry.name, collator) == LeftOutName::kNone) {
      // The listing, when it is asked for, keeps its names.
      names.push_back(keep_names ? entry.name : std::move(entry.name));
      keep(k);
    } else {
      leave(k);
    }
  }
  return names;
}

void FillFilmTable(const std::u16string& folder, std::vector<std::u16string> names,
                   FilmTable& films) {
  if (names.size() > static_cast<size_t>(FilmTable::kCapacity)) {
    throw Error(Utf8(folder) + ": " + std::to_string(names.size()) + " film pages, more than the " +
                std::to_string(FilmTable::kCapacity) + " the film table holds");
  }
  for (auto& name : names) films.AppendFilm(std::move(name));
}

}  // namespace

void ScanFilmFolder(const std::u16string& root_folder, const Env& env, FilmTable& films,
                    std::vector<FileSystem::Entry>* listing) {
  const std::u16string folder = FilmFolder(root_folder);
  films.Restart();
  RequireFilmFolder(root_folder, folder, env.files);
  // Ordinary files only: hidden and system files, sub-folders and the rest are left out.
  std::vector<FileSystem::Entry> entries = env.files.ListEntries(folder);
  std::vector<std::u16string> names = FilmPagesOf(
      entries, listing != nullptr, env.collator,
      [](FileSystem::Entry& entry) -> FileSystem::Entry& { return entry; }, [](size_t) {},
      [](size_t) {});
  if (listing != nullptr) *listing = std::move(entries);
  FillFilmTable(folder, std::move(names), films);
}

void ScanStampedFilmFolder(const std::u16string& root_folder, const Env& env, FilmTable& films,
                           std::vector<FileStamp>& stamps,
                           std::vector<FileSystem::Entry>* left_out) {
  const std::u16string folder = FilmFolder(root_folder);
  films.Restart();
  stamps.clear();
  if (left_out != nullptr) left_out->clear();
  RequireFilmFolder(root_folder, folder, env.files);
  std::vector<FileSystem::StampedEntry> entries = env.files.ListStampedEntries(folder);
  std::vector<FileStamp> kept(1);  // index 0 unused, as in the film table
  kept.reserve(entries.size() + 1);
  std::vector<std::u16string> names = FilmPagesOf(
      entries, false, env.collator,
      [](FileSystem::StampedEntry& stamped) -> FileSystem::Entry& { return stamped.entry; },
      [&](size_t k) { kept.push_back(entries[k].stamp); },
      [&](size_t k) {
        if (left_out != nullptr) left_out->push_back(std::move(entries[k].entry));
      });
  FillFilmTable(folder, std::move(names), films);
  stamps = std::move(kept);
}

}  // namespace orvandex
