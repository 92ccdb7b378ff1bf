/*
 * Writes the manifest as text and reads it back, strictly. FormatManifest walks the map, so its
 * lines come out in path order. ParseManifest hands the text to a ManifestReader, which takes one
 * line at a time, checks hash, size and path in that order, and throws Error at the first thing
 * wrong. No partly read manifest gets out, which matters because paths found only in the manifest
 * become deletions on the host.
 */
#include "publish/manifest.h"

#include <algorithm>
#include <limits>

#include "platform/error.h"
#include "publish/percent_encoding.h"
#include "store/sha256.h"

namespace orvandex {

namespace {

constexpr std::string_view kFirstLine = "orvandex published 1";
constexpr std::string_view kNotAManifest = " is not a manifest this program reads: ";

// True iff `path` is one that a publish sends: parts between single "/", none empty, "." or
// "..", none of the program's own. A manifest is input from the host: a line that named
// "../x" would have a publish delete a file out of its folder.
bool PublishablePath(std::string_view path) {
  size_t start = 0;
  while (true) {
    // For the last part find gives npos, which min turns into the path's length. A trailing "/"
    // thus leaves one more, empty part: "files/" gives "files", then "", and is refused.
    const size_t end = std::min(path.find('/', start), path.size());
    const std::string_view part = path.substr(start, end - start);
    if (part.empty() || part == "." || part == ".." || part.starts_with(kProgramNameStart)) {
      return false;
    }
    if (end == path.size()) return true;
    start = end + 1;
  }
}

// A reader for one text, used once: `at_` and `line_number_` only move forward. It keeps a view
// and a reference, so the text and the name must outlive it.
class ManifestReader {
 public:
  ManifestReader(std::string_view text, const std::string& name) : text_(text), name_(name) {}

  Manifest Read() {
    std::string_view line;
    // An empty text has no line at all and fails here too, with the same message as a wrong first
    // line.
    if (!NextLine(line) || line != kFirstLine) {
      Fail("its first line is not \"" + std::string(kFirstLine) + "\"");
    }
    Manifest manifest;
    while (NextLine(line)) {
      std::string path = ReadLine(line);
      // Each path must be greater than the last one stored, which is the map's greatest key. This
      // finds duplicates without a search, and makes the end the right hint for the insertion
      // below.
      if (!manifest.empty() && path <= manifest.rbegin()->first) {
        LineFails(path == manifest.rbegin()->first ? "a path listed a second time"
                                                   : "out of path order");
      }
      // `file_` is copied, and ReadLine sets both its fields anew for the next line.
      manifest.emplace_hint(manifest.end(), std::move(path), file_);
    }
    return manifest;
  }

 private:
  [[noreturn]] void Fail(const std::string& what) const {
    throw Error(name_ + ": " + std::string(kManifestName) + std::string(kNotAManifest) + what);
  }

  [[noreturn]] void LineFails(const std::string& what) const {
    Fail("line " + std::to_string(line_number_) + ": " + what);
  }

  // The next line without its "\n"; false at the end of the text. A last line without its "\n"
  // is a text cut short.
  bool NextLine(std::string_view& line) {
    if (at_ == text_.size()) return false;
    const size_t end = text_.find('\n', at_);
    ++line_number_;
    if (end == std::string_view::npos) LineFails("the line has no end (the text is cut short)");
    line = text_.substr(at_, end - at_);
    at_ = end + 1;
    return true;
  }

  // Reads "<hash> <size> <path>" into file_ and returns the decoded path.
  std::string ReadLine(std::string_view line) {
    const size_t hash_end = line.find(' ');
    const std::string_view hash = line.substr(0, hash_end);
    // Without any space `hash` is the whole line, so a line of a good hash alone passes this check
    // and is then reported as having no size.
    if (!DigestOfHex(hash)) LineFails("no SHA-256 of 64 lower-case hexadecimal digits");
    if (hash_end == std::string_view::npos) LineFails("no size");
    const size_t size_end = line.find(' ', hash_end + 1);
    file_.sha256 = std::string(hash);
    // With no second space the count is huge and substr cuts it to the rest of the line: "10" is
    // still read as the size, and only then is the path reported missing.
    file_.size = ReadSize(line.substr(hash_end + 1, size_end - hash_end - 1));
    if (size_end == std::string_view::npos) LineFails("no path");
    return DecodedPath(line.substr(size_end + 1));
  }

  uint64_t ReadSize(std::string_view digits) const {
    // One spelling per number, the one std::to_string writes: "0" passes, while "", "010" and "+1"
    // do not.
    const bool canonical =
        !digits.empty() && (digits.size() == 1 || digits.front() != '0') &&
        std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!canonical) LineFails("the size is no decimal number");
    uint64_t size = 0;
    for (char c : digits) {
      const uint64_t digit = static_cast<uint64_t>(c - '0');
      // Tests before multiplying, as unsigned overflow would wrap silently. At size
      // 1844674407370955161 the digit 5 gives the limit 1844674407370955161 and passes; the digit
      // 6 gives 1844674407370955160 and fails.
      if (size > (std::numeric_limits<uint64_t>::max() - digit) / 10) {
        LineFails("the size is larger than any file's");
      }
      size = size * 10 + digit;
    }
    return size;
  }

  std::string DecodedPath(std::string_view encoded) const {
    for (const char c : encoded) {
      // Looks at the bytes before decoding, since "%20" rightly decodes to a space. "%" is let
      // through here because it starts an escape.
      if (c != '%' && AlwaysPercentEncoded(static_cast<unsigned char>(c))) {
        LineFails("a byte in the path that should have been encoded");
      }
    }
    PercentFault fault;
    const std::string path = PercentDecoded(encoded, fault);
    if (fault != PercentFault::kNone) {
      LineFails("a \"%\" in the path without the two hexadecimal digits of a byte");
    }
    // Has to follow the decoding: "%2E%2E/a" shows its ".." only then.
    if (!PublishablePath(path)) LineFails("a path that names no file a publish sends");
    return path;
  }

  std::string_view text_;
  const std::string& name_;
  size_t at_ = 0;
  int line_number_ = 0;
  PublishedFile file_;
};

}  // namespace

std::string FormatManifest(const Manifest& manifest) {
  std::string text(kFirstLine);
  text += '\n';
  for (const auto& [path, file] : manifest) {
    text += file.sha256;
    text += ' ';
    text += std::to_string(file.size);
    text += ' ';
    // Only the path needs encoding. With spaces and newlines written "%20" and "%0A", the two
    // separators and the line's end stay unambiguous.
    text += PercentEncoded(path);
    text += '\n';
  }
  return text;
}

Manifest ParseManifest(std::string_view text, const std::string& name) {
  return ManifestReader(text, name).Read();
}

}  // namespace orvandex
