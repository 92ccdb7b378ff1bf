// The home page "index.html" in the root folder: the heading, one link per letter page with its
// film count, the links to the summary pages with their counts, the catalogue statistics with
// the date of the run, the site's fixed texts and the footer with the current year.
#pragma once

#include "catalog/letter_table.h"
#include "platform/clock.h"
#include "site/home_page_settings.h"
#include "site/site_paths.h"
#include "store/staged_output.h"

namespace orvandex {

// The counts of the run that the home page prints.
struct HomePageCounts {
  int film_count = 0;
  int sought_count = 0;        // films whose quality code is "0"
  int untranslated_count = 0;  // films whose quality code is "1"
  int director_count = 0;      // after de-duplication
  int genre_count = 0;         // after de-duplication
};

// The date as the home page writes it: day "/" month "/" year, without leading zeros.
std::u16string DateText(const CalendarDate& date);

// The dates the home page shows, read from the clock as WriteHomePage reads them: the day of the
// statistics first, then the year of the footer.
struct HomePageDates {
  CalendarDate today;
  int footer_year = 1970;
};
HomePageDates ReadHomePageDates(Clock& clock);

// Reads the date, creates "index.html" and writes it whole: the head, the letter lines with the
// counts that the letter pages stored in `letters`, the summary links, the statistics and the
// site's fixed texts; the clock is read a second time for the year of the
// footer. Closes the page.
void WriteHomePage(const HomePageCounts& counts, const LetterTable& letters,
                   const HomePageSettings& settings, Clock& clock, StagedOutput& output,
                   const SitePaths& paths);
// WriteHomePage with the dates read before.
void WriteHomePage(const HomePageCounts& counts, const LetterTable& letters,
                   const HomePageSettings& settings, const HomePageDates& dates,
                   StagedOutput& output, const SitePaths& paths);

}  // namespace orvandex
