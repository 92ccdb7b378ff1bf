// The sought films page "ask.html" and the untranslated films page "translate.html": opened
// before the film pages are read, one line added for each quality line with the code "0" or "1"
// while they are read, in reading order, and closed by the run after the genre pages.
#pragma once

#include <string_view>

#include "catalog/quality_kind.h"
#include "site/site_paths.h"
#include "store/staged_output.h"

namespace orvandex {

struct AskTranslatePages {
  OutputFile* sought = nullptr;        // "ask.html"
  OutputFile* untranslated = nullptr;  // "translate.html"
};

// Creates the sought films page, then the untranslated films page, each with its three head
// lines.
AskTranslatePages OpenAskTranslatePages(StagedOutput& output, const SitePaths& paths);

// The line of one quality line: FilmLink on the sought films page for kSought, on the
// untranslated films page for kUntranslated, nothing otherwise. `title` is the title the film
// had when its quality line was read.
void AddAskTranslateLine(const AskTranslatePages& pages, QualityKind kind,
                         std::u16string_view file_name, std::u16string_view title);

// Writes PageCloseLine() to the sought films page and closes it, then the untranslated one.
void CloseAskTranslatePages(const AskTranslatePages& pages);

}  // namespace orvandex
