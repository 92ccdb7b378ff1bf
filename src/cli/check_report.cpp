#include "cli/check_report.h"

#include <algorithm>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "check/counted_text.h"
#include "platform/codec.h"
#include "platform/parallel.h"
#include "platform/run_threads.h"

namespace orvandex {

namespace {

// The most bytes that one UTF-16 unit of a name or detail takes in the text report: an escape
// "\xNN", or a quarter of a surrogate pair's four bytes for its two units.
constexpr size_t kMostBytesPerUnit = 4;
// Room enough for most last lines, which a longer one only grows.
constexpr size_t kLastLineRoom = 512;
// The fewest findings worth a piece of the report's lines of their own.
constexpr size_t kLeastLinesPerPiece = 1024;

// Writes the escape "\xNN" at `p`; these helpers all return the end of what they wrote.
char* PutEscapedByte(unsigned byte, char* p) {
  static constexpr char kHex[] = "0123456789abcdef";
  *p++ = '\\';
  *p++ = 'x';
  *p++ = kHex[byte >> 4];
  *p++ = kHex[byte & 0xF];
  return p;
}

// A control character as its escape: "\n", "\r", "\t", or "\xNN".
char* PutControl(char16_t c, char* p) {
  const char named = c == u'\n' ? 'n' : c == u'\r' ? 'r' : c == u'\t' ? 't' : '\0';
  if (named == '\0') return PutEscapedByte(c, p);
  *p++ = '\\';
  *p++ = named;
  return p;
}

// A surrogate at text[k]: a pair (whose low half is no stray byte) in four bytes, a stray byte
// as its escape, any other as U+FFFD. Moves k past what it wrote.
char* PutSurrogate(std::u16string_view text, size_t& k, char* p) {
  const char16_t c = text[k];
  if (const std::optional<unsigned char> stray = StrayByteOf(c)) return PutEscapedByte(*stray, p);
  if (c < 0xDC00 && k + 1 < text.size() && text[k + 1] >= 0xDC00 && text[k + 1] < 0xE000 &&
      !StrayByteOf(text[k + 1])) {
    ++k;
    return PutUtf8(0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (text[k] - 0xDC00), p);
  }
  return PutUtf8(0xFFFD, p);
}

// Writes `text` for a line of the text report, with every control character and every byte
// that is no text (a name that is no UTF-8, possible on POSIX) written as an escape, as `ls -b`
// writes names: a name cannot end its finding's line, forge another, or reach the terminal as
// an escape sequence. In a file name the backslash is escaped too, so that the escapes stay
// one-to-one with the name. Any other character is written in UTF-8, a lone surrogate as U+FFFD.
// REQUIRES: room for kMostBytesPerUnit bytes for each unit of `text` at `p`.
char* PutEscaped(std::u16string_view text, bool is_name, char* p) {
  for (size_t k = 0; k < text.size(); ++k) {
    const char16_t c = text[k];
    if (c < 0x80) {
      if (c < 0x20 || c == 0x7F) {
        p = PutControl(c, p);
      } else if (is_name && c == u'\\') {
        *p++ = '\\';
        *p++ = '\\';
      } else {
        *p++ = static_cast<char>(c);
      }
    } else if (c <= 0x9F) {
      p = PutEscapedByte(c, p);
    } else if (c >= 0xD800 && c < 0xE000) {
      p = PutSurrogate(text, k, p);
    } else {
      p = PutUtf8(c, p);
    }
  }
  return p;
}

// The lines of findings[begin, end): "FILE: KIND: detail".
std::string FindingLines(const std::vector<Finding>& findings, size_t begin, size_t end) {
  std::string lines;
  size_t room = 0;
  for (size_t k = begin; k < end; ++k) room += findings[k].file.size() + findings[k].detail.size();
  lines.reserve(room * 2);  // most of a name or detail is ASCII or takes two bytes a unit
  for (size_t k = begin; k < end; ++k) {
    const Finding& finding = findings[k];
    const std::string_view kind = FindingKindName(finding.kind);
    // Room for the most that the line can take, cut to what it took.
    const size_t start = lines.size();
    lines.resize(start + kMostBytesPerUnit * (finding.file.size() + finding.detail.size()) +
                 kind.size() + 5);
    char* p = PutEscaped(finding.file, true, lines.data() + start);
    *p++ = ':';
    *p++ = ' ';
    p = std::copy(kind.begin(), kind.end(), p);
    *p++ = ':';
    *p++ = ' ';
    p = PutEscaped(finding.detail, false, p);
    *p++ = '\n';
    lines.resize(static_cast<size_t>(p - lines.data()));
  }
  return lines;
}

}  // namespace

std::string TextReport(const CheckReport& report) {
  const std::vector<Finding>& findings = report.findings;
  // The lines of a large report are written in pieces at once, on the pool of the run when
  // there is one, and put together in order.
  const std::vector<size_t> bounds = PieceBounds(findings.size(), kLeastLinesPerPiece, SIZE_MAX);
  std::vector<std::string> pieces(bounds.size() - 1);
  ForEachPiece(ThreadsOfRun(), bounds, [&](size_t begin, size_t end) {
    // The piece's place among the bounds: pieces are never empty, but for a lone one.
    const size_t piece =
        static_cast<size_t>(std::lower_bound(bounds.begin(), bounds.end(), begin) - bounds.begin());
    pieces[piece] = FindingLines(findings, begin, end);
  });
  size_t size = kLastLineRoom;
  for (const std::string& piece : pieces) size += piece.size();
  std::string text;
  text.reserve(size);
  for (const std::string& piece : pieces) text += piece;
  text +=
      Utf8(Counted(report.page_count, u"film page", u"film pages") + u", " +
           Utf16(std::to_string(report.read_count)) + u" read, " +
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
  if (!report.placing_refused.empty()) {
    text +=
        " The next run of make-indexes or make-search-file refuses the record of an "
        "interrupted placing and stops: " +
        report.placing_refused + ".";
  }
  text += '\n';
  return text;
}

std::string JsonReport(const CheckReport& report) {
  nlohmann::json findings = nlohmann::json::array();
  for (const Finding& finding : report.findings) {
    findings.push_back({{"file", Utf8(finding.file)},
                        {"kind", std::string(FindingKindName(finding.kind))},
                        {"detail", Utf8(finding.detail)}});
  }
  nlohmann::json document = {{"findings", findings},
                             {"summary",
                              {{"pages", report.page_count},
                               {"read", report.read_count},
                               {"findings", report.findings.size()},
                               {"pages_with_findings", report.pages_with_findings},
                               {"read_without_lock", report.read_without_lock},
                               {"placing_pending", report.placing_pending}}}};
  if (!report.placing_refused.empty()) {
    document["summary"]["placing_refused"] = report.placing_refused;
  }
  // Every character beyond ASCII is written as a "\uXXXX" escape (a surrogate pair beyond the
  // BMP): the document is then the same bytes in every code page that a Windows console may
  // use, valid UTF-8, and the same on every system. A file name that is not valid text
  // (possible on POSIX) is written with replacement characters rather than stopping the report.
  return document.dump(2, ' ', true, nlohmann::json::error_handler_t::replace) + "\n";
}

}  // namespace orvandex
