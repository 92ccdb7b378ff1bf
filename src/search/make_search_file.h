// MakeSearchFile: the "Make search file" command: reads every film page (a page that the site's
// digest shows unchanged is not opened) and writes "search.txt",
// one line naming the title and second title of every sought and every untranslated film.
#pragma once

#include <string>

#include "catalog/catalog.h"
#include "catalog/page_recall.h"
#include "catalog/yield.h"
#include "platform/env.h"

namespace orvandex {

struct SearchFileSummary {
  std::u16string path;      // the file written
  int film_count = 0;       // film pages
  int read_count = 0;       // of them opened; the others were known unchanged by the digest
  int listed_count = 0;     // films listed (a page with two listing quality lines counts twice)
  bool up_to_date = false;  // the file held these bytes already and was left alone
  int finished_pages = 0;   // pages of an interrupted run's placing, put in place first
};

// REQUIRES: `root_folder` is normalised (NormalizeRootFolder). The run holds the site's lock.
// Throws Error when another run holds it, the film folder is missing, a page cannot be read or
// the file cannot be written; "search.txt" then stays as it was, and so does the site's digest.
// A run that succeeds writes the digest anew (kIgnore: without reading the old one first); a
// failure to write it fails nothing and leaves no digest.
SearchFileSummary MakeSearchFile(const std::u16string& root_folder, Catalog& catalog,
                                 const Env& env, const YieldFn& yield,
                                 DigestUse digest_use = DigestUse::kUse);

}  // namespace orvandex
