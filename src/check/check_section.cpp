/*
 * Turns a checked page into the bytes of its section and back. The names and keys are left to
 * CheckedPage's PutKept and GetKept; the findings and the title are coded here, before them, and
 * both directions must keep that order.
 */
#include "check/check_section.h"

#include <utility>
#include <vector>

#include "catalog/section_coding.h"

namespace orvandex {

// The findings, each its kind and detail; the title; the kept names.
std::string CheckSectionOf(const CheckedPage& page, const std::u16string& title) {
  SectionWriter out;
  out.PutNumber(page.findings.size());
  for (const Finding& finding : page.findings) {
    out.PutNumber(static_cast<uint64_t>(finding.kind));
    out.PutText(finding.detail);
  }
  out.PutText(title);
  page.PutKept(out);
  return std::move(out).Finish();
}

bool RecallCheckSection(std::string_view section, const std::u16string& file, CheckedPage& page,
                        std::u16string& title, PageStore& store) {
  SectionReader in(section);
  uint64_t count = 0;
  // Each finding takes two bytes at least.
  if (!in.GetNumber(count) || count > section.size() / 2) return false;
  // The bound above keeps a damaged count from asking for a huge list: a section of 9 bytes allows
  // 4 findings at most.
  std::vector<Finding> findings(count);
  for (Finding& finding : findings) {
    uint64_t kind = 0;
    if (!in.GetNumber(kind) || kind >= kFindingKindCount || !in.GetText(finding.detail)) {
      return false;
    }
    // The section holds no file name, so the caller's is set in each finding.
    finding.file = file;
    finding.kind = static_cast<FindingKind>(kind);
  }
  std::u16string recalled_title;
  CheckedPage recalled;
  if (!in.GetText(recalled_title) || !recalled.GetKept(in, store) || !in.AtEnd()) return false;
  recalled.findings = std::move(findings);
  // The caller's page and title change from here on, when nothing can fail any more.
  page = std::move(recalled);
  title = std::move(recalled_title);
  return true;
}

}  // namespace orvandex
