#include "cli/check_report.h"

#include <nlohmann/json.hpp>

#include "platform/codec.h"

namespace orvandex {

namespace {

std::string Counted(size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

std::string TextReport(const CheckReport& report) {
  std::string text;
  size_t room = 200;  // the last line
  for (const Finding& finding : report.findings) {
    room += 3 * (finding.file.size() + finding.detail.size()) + 32;
  }
  text.reserve(room);
  for (const Finding& finding : report.findings) {
    AppendUtf8(finding.file, text);
    text += ": ";
    text += FindingKindName(finding.kind);
    text += ": ";
    AppendUtf8(finding.detail, text);
    text += '\n';
  }
  text += Counted(report.page_count, "film page", "film pages") + ", " +
          Counted(report.findings.size(), "finding", "findings") + ", " +
          Counted(report.pages_with_findings, "film page", "film pages") + " with findings.";
  if (!report.lock_error.empty()) {
    text += " The site's lock file could not be opened (" + report.lock_error +
            "): the pages were read without the lock.";
  } else if (report.read_without_lock) {
    text +=
        " Another run was using the site: the pages were read without its lock and may have"
        " changed meanwhile.";
  }
  if (report.placing_pending) {
    text +=
        " A run was stopped while it put its pages in place: the site is partly replaced, and"
        " the next run of make-indexes or make-search-file completes the placing first.";
  }
  return text + "\n";
}

std::string JsonReport(const CheckReport& report) {
  nlohmann::json findings = nlohmann::json::array();
  for (const Finding& finding : report.findings) {
    findings.push_back({{"file", Utf8(finding.file)},
                        {"kind", std::string(FindingKindName(finding.kind))},
                        {"detail", Utf8(finding.detail)}});
  }
  const nlohmann::json document = {{"findings", findings},
                                   {"summary",
                                    {{"pages", report.page_count},
                                     {"findings", report.findings.size()},
                                     {"pages_with_findings", report.pages_with_findings},
                                     {"read_without_lock", report.read_without_lock},
                                     {"placing_pending", report.placing_pending}}}};
  // A file name that is not valid text (possible on POSIX) is written with replacement
  // characters rather than stopping the report.
  return document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

}  // namespace orvandex
