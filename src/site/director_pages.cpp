#include "site/director_pages.h"

#include <string_view>
#include <vector>

#include "catalog/site_layout.h"
#include "platform/row_order_pool.h"
#include "platform/run_threads.h"
#include "site/name_page.h"
#include "site/page_frame.h"
#include "site/page_text.h"

namespace orvandex {

namespace {

constexpr NamePageKind kDirectorPage = {u"Director ", u" Режиссер: <strong>", kDirectorPagePrefix};

constexpr std::u16string_view kSummaryTitle = u"Directors";
constexpr std::u16string_view kSummaryHeading =
    u"<A name=\"M\"></A><font size=\"2\"><strong> РЕЖИССЕРЫ</strong></font><p><font size=\"2\">";
constexpr std::u16string_view kLetterLinkStart = u" <A href=\"#";
constexpr std::u16string_view kLetterLinkMiddle = u"\">";
constexpr std::u16string_view kLetterLinkEnd = u"</A>&nbsp&nbsp";
constexpr std::u16string_view kAnchorStart = u"<A name=\"";
constexpr std::u16string_view kAnchorEnd = u"\"></A>";
constexpr std::u16string_view kFirstGroupAnchorEnd = u"\"></A><p>";
constexpr std::u16string_view kBackToTopLine = u"<p><A href=\"#M\"> ^^^_вверх_^^^</A><p>";

// The change from the "Ш" group straight to the "Э" group passes over the row of "Щ", so the
// anchor number takes one step more there.
constexpr char16_t kLetterBeforeGap = u'Ш';
constexpr char16_t kLetterAfterGap = u'Э';

// The first character of a text as the collator's first-character test takes it (one UTF-16
// unit); empty for an empty text.
std::u16string_view FirstCharacter(std::u16string_view text) { return text.substr(0, 1); }

}  // namespace

OutputFile& OpenDirectorSummary(StagedOutput& output, const SitePaths& paths,
                                const LetterTable& letters) {
  OutputFile& summary = output.Create(paths.IndexPage(kDirectorSummaryName));
  WritePageHead(summary);
  summary.WriteLine(Joined({PageTitleHead(kSummaryTitle), kBackLinkEnd, kSummaryHeading}));
  for (int r = 0; r <= LetterTable::kLetterPageCount; ++r) {
    summary.WriteLine(Joined({kLetterLinkStart, DecimalText(r), kLetterLinkMiddle,
                              letters.rows[r].letter_label, kLetterLinkEnd}));
  }
  summary.WriteLine(Joined({kAnchorStart, DecimalText(0), kFirstGroupAnchorEnd}));
  return summary;
}

void WriteDirectorPages(const NameList& directors, const FilmTable& films,
                        const FilmGroups& by_director, const Collator& collator,
                        StagedOutput& output, const SitePaths& paths, OutputFile& summary) {
  // The director pages are independent of each other and are written on worker threads; the
  // summary receives its lines in entry order as the pages are done.
  const int count = directors.count();
  std::vector<int> films_listed(count);
  int anchor_number = 0;
  RunInRowOrder(
      ThreadsOfRun(), count,
      [&](int row) {
        const int i = row - 1;
        OutputFile& page = output.Create(paths.DirectorPage(i));
        films_listed[i] = WriteNamePage(page, kDirectorPage, i, directors.entry(i),
                                        by_director.Rows(directors.key(i)), films);
      },
      [&](int row) {
        const int i = row - 1;
        const std::u16string& entry = directors.entry(i);
        if (i > 0) {
          const std::u16string& previous = directors.entry(i - 1);
          if (!collator.Equal(FirstCharacter(previous), FirstCharacter(entry))) {
            ++anchor_number;
            if (collator.FirstCharEquals(previous, kLetterBeforeGap) &&
                collator.FirstCharEquals(entry, kLetterAfterGap)) {
              ++anchor_number;
            }
            summary.WriteLine(Joined({kAnchorStart, DecimalText(anchor_number), kAnchorEnd}));
            summary.WriteLine(kBackToTopLine);
          }
        }
        summary.WriteLine(NameSummaryLine(kDirectorPage, i, entry, films_listed[i]));
      });
}

}  // namespace orvandex
