// Manifest: the list, kept on the web host as ".orvandex-published" in the publish folder, of
// every file that the last complete publish left there, with its size and SHA-256. A publish
// fetches it by name and compares contents, never times, to find what changed; it writes the new
// one last, as the point where the host's site becomes the new one.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace orvandex {

// How every name that the program itself writes begins, in the site folder as on the host (the
// lock, the placing record, temporary files, the manifest and the marker): no such name is sent,
// listed in a manifest, or taken for a file that someone else left on the host.
inline constexpr std::string_view kProgramNameStart = ".orvandex";

// The manifest's name in the publish folder.
inline constexpr std::string_view kManifestName = ".orvandex-published";

struct PublishedFile {
  uint64_t size = 0;
  std::string sha256;  // 64 lower-case hexadecimal digits
};

// Path relative to the publish folder ("files/a.html", UTF-8, "/" between parts) to its file.
using Manifest = std::map<std::string, PublishedFile>;

// The manifest's text: a first line naming the format, then one line per file, in path order.
std::string FormatManifest(const Manifest& manifest);

// Reads a manifest's text. Throws Error ("<name>: …") for a text that is not one this program
// wrote (another format, a damaged line), which the publish does not guess at.
Manifest ParseManifest(std::string_view text, const std::string& name);

}  // namespace orvandex
