#include "cli/check_report.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <optional>

#include "check/counted_text.h"
#include "platform/codec.h"

namespace orvandex {

namespace {

// Appends `text` for a line of the text report, with every control character and every byte
// that is no text (a name that is no UTF-8, possible on POSIX) written as an escape, as `ls -b`
// writes names: a name cannot end its finding's line, forge another, or reach the terminal as
// an escape sequence. In a file name the backslash is escaped too, so that the escapes stay
// one-to-one with the name.
bool NeedsEscape(char16_t c, bool is_name) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || StrayByteOf(c).has_value() ||
         (is_name && c == u'\\');
}

void AppendEscaped(std::u16string_view text, bool is_name, std::string& out) {
  // Most names and details hold nothing to escape: they are appended whole.
  if (std::none_of(text.begin(), text.end(), [&](char16_t c) { return NeedsEscape(c, is_name); })) {
    AppendUtf8(text, out);
    return;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  const auto hex = [&](unsigned byte) {
    out += "\\x";
    out += kHex[byte >> 4];
    out += kHex[byte & 0xF];
  };
  size_t plain = 0;  // the start of the text not yet appended
  for (size_t k = 0; k < text.size(); ++k) {
    const char16_t c = text[k];
    if (!NeedsEscape(c, is_name)) continue;
    const std::optional<unsigned char> stray = StrayByteOf(c);
    AppendUtf8(text.substr(plain, k - plain), out);
    plain = k + 1;
    if (stray) {
      hex(*stray);
    } else if (c == u'\\') {
      out += "\\\\";
    } else if (c == u'\n') {
      out += "\\n";
    } else if (c == u'\r') {
      out += "\\r";
    } else if (c == u'\t') {
      out += "\\t";
    } else {
      hex(c);
    }
  }
  AppendUtf8(text.substr(plain), out);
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
    AppendEscaped(finding.file, true, text);
    text += ": ";
    text += FindingKindName(finding.kind);
    text += ": ";
    AppendEscaped(finding.detail, false, text);
    text += '\n';
  }
  text +=
      Utf8(Counted(report.page_count, u"film page", u"film pages") + u", " +
           Counted(report.findings.size(), u"finding", u"findings") + u", " +
           Counted(report.pages_with_findings, u"film page", u"film pages") + u" with findings.");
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
