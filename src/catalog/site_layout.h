// The names of the site's folders and files, as Orvandex writes them. Relative folder names keep
// Orvandex's own separators; SystemRelativeName() maps them onto the platform.
#pragma once

#include <string_view>

namespace orvandex {

inline constexpr std::u16string_view kFilmFolderName = u"files\\";
inline constexpr std::u16string_view kIndexFolderName = u"indexes\\";
// Director and genre pages are written through this spelling of the same folder.
inline constexpr std::u16string_view kIndexPageFolderName = u"indexes/";

inline constexpr std::u16string_view kSearchFileName = u"search.txt";
inline constexpr std::u16string_view kHomePageName = u"index.html";
inline constexpr std::u16string_view kDirectorSummaryName = u"directors.html";
inline constexpr std::u16string_view kGenreSummaryName = u"genere.html";
inline constexpr std::u16string_view kSoughtPageName = u"ask.html";
inline constexpr std::u16string_view kUntranslatedPageName = u"translate.html";
inline constexpr std::u16string_view kDirectorPagePrefix = u"0_";
inline constexpr std::u16string_view kGenrePagePrefix = u"000_";
inline constexpr std::u16string_view kPageSuffix = u".html";

// The site's lock file in the root folder, there while a run writes the site.
inline constexpr std::u16string_view kLockFileName = u".orvandex.lock";

// The names that stand for a folder itself and for the folder above it; no film page.
inline constexpr std::u16string_view kCurrentFolderName = u".";
inline constexpr std::u16string_view kParentFolderName = u"..";

// A film page whose name begins with this character is not a film of the catalogue.
inline constexpr char16_t kExcludedNameStart = u'_';

}  // namespace orvandex
