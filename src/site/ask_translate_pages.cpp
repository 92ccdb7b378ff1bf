/*
 * Writes two list pages side by side: both are opened with their heads, film links are then routed
 * to one or the other by quality kind, and both are ended together. AskTranslatePages only points
 * at the files that StagedOutput::Create returned and frees nothing. The pointers are followed
 * without a null check, so adding and closing need a value that OpenAskTranslatePages has filled,
 * and adding must come before closing.
 */
#include "site/ask_translate_pages.h"

#include "catalog/site_layout.h"
#include "site/page_frame.h"

namespace orvandex {

namespace {

constexpr std::u16string_view kSoughtTitle = u"Ask";
constexpr std::u16string_view kUntranslatedTitle = u"Translate";
// The heading words; the sought one begins with a blank of its own, so two blanks follow
// "<strong>" there.
constexpr std::u16string_view kSoughtHeading = u" В РОЗЫСКЕ";
constexpr std::u16string_view kUntranslatedHeading = u"БЕЗ ПЕРЕВОДА";

OutputFile& OpenListPage(StagedOutput& output, const SitePaths& paths, std::u16string_view name,
                         std::u16string_view title, std::u16string_view heading) {
  OutputFile& page = output.Create(paths.IndexPage(name));
  WritePageHead(page);
  // This is the third head line; WritePageHead has written the two before it.
  page.WriteLine(ListPageHeading(title, heading));
  return page;
}

}  // namespace

AskTranslatePages OpenAskTranslatePages(StagedOutput& output, const SitePaths& paths) {
  AskTranslatePages pages;
  pages.sought = &OpenListPage(output, paths, kSoughtPageName, kSoughtTitle, kSoughtHeading);
  pages.untranslated =
      &OpenListPage(output, paths, kUntranslatedPageName, kUntranslatedTitle, kUntranslatedHeading);
  return pages;
}

void AddAskTranslateLine(const AskTranslatePages& pages, QualityKind kind,
                         std::u16string_view file_name, std::u16string_view title) {
  if (kind == QualityKind::kSought) pages.sought->WriteLine(FilmLink(file_name, title));
  if (kind == QualityKind::kUntranslated) {
    pages.untranslated->WriteLine(FilmLink(file_name, title));
  }
}

void CloseAskTranslatePages(const AskTranslatePages& pages) {
  for (OutputFile* page : {pages.sought, pages.untranslated}) {
    // The closing line has to go out before Close, as the last line of the page.
    page->WriteLine(PageCloseLine());
    page->Close();
  }
}

}  // namespace orvandex
