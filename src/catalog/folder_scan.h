// ScanFilmFolder: lists the film folder under the root into the film table, the first work of
// both commands.
#pragma once

#include <string>
#include <vector>

#include "catalog/film_table.h"
#include "platform/env.h"

namespace orvandex {

// The film folder of a root folder ("files\" in the platform's form), with a final separator.
std::u16string FilmFolder(const std::u16string& root_folder);

// Throws Error naming `folder` when it is not an existing folder: "folder not found", or, when
// there is a file of that name, that it is a file.
void RequireFolder(const std::u16string& folder, FileSystem& files);

// Why an ordinary file of the film folder is no film page by its name: a name that equals "." or
// ".." (kFolderName) or whose first character is "_" (kExcludedStart); kNone for a film page.
enum class LeftOutName { kNone, kFolderName, kExcludedStart };
LeftOutName LeftOutByName(std::u16string_view name, const Collator& collator);

// Lists the ordinary files of the film folder (names beginning with "_" left out) into rows 1 to
// count of `films`, in listing order; `listing`, when given, receives every entry of the folder.
// Throws Error when the film folder does not exist (RequireFolder; a root folder that is a file
// is named as one), cannot be listed or holds more film pages than the table has rows; the
// table is then left with count() 0.
void ScanFilmFolder(const std::u16string& root_folder, const Env& env, FilmTable& films,
                    std::vector<FileSystem::Entry>* listing = nullptr);

// ScanFilmFolder from one listing with stamps (ListStampedEntries): the same rows in the same
// order, the same errors; stamps[i] is the stamp of row i's page (index 0 unused). `left_out`,
// when not null, gets the listing's other entries, those that are no film page, in its order.
void ScanStampedFilmFolder(const std::u16string& root_folder, const Env& env, FilmTable& films,
                           std::vector<FileStamp>& stamps,
                           std::vector<FileSystem::Entry>* left_out = nullptr);

}  // namespace orvandex
