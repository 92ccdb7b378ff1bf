// MakeIndexes: the "Make Indexes" command: reads every film page once (a page that the site's
// digest shows unchanged is not opened) and writes the site's
// navigation (director, genre, sought, untranslated and letter pages under "indexes", and the
// home page "index.html"). Every page goes through staged output: nothing replaces an old page
// until the whole run has succeeded, and a page whose bytes are already there is left alone.
#pragma once

#include <string>

#include "catalog/catalog.h"
#include "catalog/page_recall.h"
#include "catalog/yield.h"
#include "platform/env.h"
#include "site/home_page_settings.h"
#include "store/staged_output.h"

namespace orvandex {

struct IndexSummary {
  int film_count = 0;
  int director_count = 0;  // after de-duplication
  int genre_count = 0;
  int page_count = 0;      // pages of the navigation, "index.html" included
  CommitCounts pages;      // how many of them are new, replaced or already up to date
  int finished_pages = 0;  // pages of an interrupted run's placing, put in place first
  int read_count = 0;      // film pages opened; the others were known unchanged by the digest
};

// REQUIRES: `root_folder` is normalised (NormalizeRootFolder). The run holds the site's lock.
// Throws Error when another run holds it, the film or index folder is missing, a page cannot be
// read or written, or a table is full; every old page of the site then stays as it was, and so
// does the site's digest. A run that succeeds writes the digest anew (kIgnore: without reading
// the old one first); a failure to write it fails nothing and leaves no digest. A run whose film
// pages, written pages, settings and dates are all as the last one left them (by the digest)
// writes nothing and builds no page: it reports that run's counts and leaves them in the letter
// table, the film table with the pages' names only, and the director and genre lists empty.
IndexSummary MakeIndexes(const std::u16string& root_folder, Catalog& catalog, const Env& env,
                         const HomePageSettings& settings, const YieldFn& yield,
                         DigestUse digest_use = DigestUse::kUse);

}  // namespace orvandex
