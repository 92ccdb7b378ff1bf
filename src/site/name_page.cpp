/*
 * Writes the numbered page of one name-list entry and builds the summary line that links to it.
 * NamePageKind supplies the wording and file prefix, and the count WriteNamePage returns suits
 * NameSummaryLine's `count`.
 */
#include "site/name_page.h"

#include "site/counted_link.h"
#include "site/page_frame.h"
#include "site/page_text.h"
#include "site/site_paths.h"

namespace orvandex {

namespace {

constexpr std::u16string_view kHeadingEnd = u"</strong><font size=\"2\"><p>";

}  // namespace

// Takes an open page and closes it. `rows` are film-table rows, listed in the given order; an
// empty span still gives a complete page and returns 0.
int WriteNamePage(OutputFile& page, const NamePageKind& kind, int k, std::u16string_view entry,
                  std::span<const int> rows, const FilmTable& films) {
  WritePageHead(page);
  page.WriteLine(Joined({PageTitleHead(Joined({kind.title_word, DecimalText(k)})), kBackLinkEnd}));
  page.WriteLine(Joined({kind.heading_start, entry, kHeadingEnd}));
  for (int row : rows) {
    const FilmRow& film = films.row(row);
    page.WriteLine(FilmLink(film.file_name, film.title));
  }
  page.WriteLine(FontPageCloseLine());
  page.Close();
  return static_cast<int>(rows.size());
}

std::u16string NameSummaryLine(const NamePageKind& kind, int k, std::u16string_view entry,
                               int count) {
  return CountedLinkLine(NumberedPageName(kind.file_prefix, k), entry, count);
}

}  // namespace orvandex
