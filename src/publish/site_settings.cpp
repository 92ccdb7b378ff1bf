#include "publish/site_settings.h"

#include <memory>

#include "platform/codec.h"
#include "platform/error.h"
#include "platform/paths.h"
#include "store/sha256.h"
#include "store/whole_file.h"

namespace orvandex {

namespace {

// A site's settings file in the settings folder: the prefix, digits of the root, the suffix.
constexpr std::u16string_view kSettingsPrefix = u"publish-";
constexpr std::u16string_view kSettingsSuffix = u".conf";
// Digits of the root's SHA-256 in the settings file's name: enough that two sites of one user
// never meet, and the root line tells them apart if they did.
constexpr size_t kNameDigits = 16;
// A settings file is a few lines; anything much longer is no settings file of this program.
constexpr size_t kMostSettingsBytes = 64 * 1024;

constexpr std::string_view kRootKey = "root";
constexpr std::string_view kUrlKey = "url";
constexpr std::string_view kCaFileKey = "ca-file";
constexpr std::string_view kKnownHostsKey = "known-hosts";
constexpr std::string_view kIdentityKey = "identity";
constexpr std::string_view kPinKey = "pin";

std::u16string SettingsPath(const std::u16string& settings_folder,
                            const std::u16string& root_folder) {
  const std::string digest = HexOf(Sha256Of(Utf8KeepingStrayBytes(root_folder)));
  return settings_folder + std::u16string(kSettingsPrefix) + Utf16(digest.substr(0, kNameDigits)) +
         std::u16string(kSettingsSuffix);
}

std::optional<std::string> ReadSmallFile(const std::u16string& path, FileSystem& files) {
  try {
    if (!files.Exists(path)) return std::nullopt;
    std::unique_ptr<ReadableFile> file = files.OpenForReading(path);
    std::string text;
    char buffer[4096];
    while (const size_t got = file->Read(buffer, sizeof buffer)) {
      text.append(buffer, got);
      if (text.size() > kMostSettingsBytes) return std::nullopt;
    }
    return text;
  } catch (const Error&) {
    return std::nullopt;
  }
}

// Takes one "key value" line into `settings`; false for a line that no settings file holds.
bool TakeLine(std::string_view key, std::string_view value, PublishSettings& settings,
              bool& has_url) {
  const auto take_once = [&](std::u16string& field) {
    if (!field.empty()) return false;
    field = Utf16(value);
    return true;
  };
  if (key == kUrlKey) {
    if (has_url) return false;
    settings.url = std::string(value);
    has_url = true;
    return true;
  }
  if (key == kCaFileKey) return take_once(settings.ca_file);
  if (key == kKnownHostsKey) return take_once(settings.known_hosts);
  if (key == kIdentityKey) return take_once(settings.identity);
  if (key == kPinKey) {
    settings.pins.emplace_back(value);
    return true;
  }
  return false;
}

std::optional<PublishSettings> ParseSettings(std::string_view text, const std::string& root) {
  PublishSettings settings;
  bool has_root = false;
  bool has_url = false;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find('\n', at);
    if (end == std::string_view::npos) return std::nullopt;  // cut short
    const std::string_view line = text.substr(at, end - at);
    at = end + 1;
    const size_t space = line.find(' ');
    if (space == std::string_view::npos || space + 1 == line.size()) return std::nullopt;
    const std::string_view key = line.substr(0, space);
    const std::string_view value = line.substr(space + 1);
    if (key == kRootKey) {
      // Another site's settings under a name that happens to be this one's.
      if (has_root || value != root) return std::nullopt;
      has_root = true;
    } else if (!TakeLine(key, value, settings, has_url)) {
      return std::nullopt;
    }
  }
  if (!has_root || !has_url) return std::nullopt;
  return settings;
}

void AppendLine(std::string_view key, const std::string& value, const std::u16string& path,
                std::string& text) {
  if (value.empty()) return;
  if (value.find_first_of("\r\n") != std::string::npos) {
    throw Error(Utf8(path) + ": the " + std::string(key) +
                " holds a line break, which a line of the settings cannot keep");
  }
  text += std::string(key) + " " + value + "\n";
}

}  // namespace

std::optional<PublishSettings> ReadPublishSettings(const std::u16string& settings_folder,
                                                   const std::u16string& root_folder,
                                                   FileSystem& files) {
  const std::optional<std::string> text =
      ReadSmallFile(SettingsPath(settings_folder, root_folder), files);
  if (!text) return std::nullopt;
  return ParseSettings(*text, Utf8KeepingStrayBytes(root_folder));
}

void WritePublishSettings(const std::u16string& settings_folder, const std::u16string& root_folder,
                          const PublishSettings& settings, FileSystem& files) {
  const std::u16string path = SettingsPath(settings_folder, root_folder);
  std::string text;
  AppendLine(kRootKey, Utf8KeepingStrayBytes(root_folder), path, text);
  AppendLine(kUrlKey, settings.url, path, text);
  AppendLine(kCaFileKey, Utf8KeepingStrayBytes(settings.ca_file), path, text);
  AppendLine(kKnownHostsKey, Utf8KeepingStrayBytes(settings.known_hosts), path, text);
  AppendLine(kIdentityKey, Utf8KeepingStrayBytes(settings.identity), path, text);
  for (const std::string& pin : settings.pins) AppendLine(kPinKey, pin, path, text);

  // The settings appear whole or not at all: written beside their place and renamed over it.
  WriteWholeFile(files, path,
                 [&](WritableFile& file, const std::u16string&) { file.Append(text); });
}

}  // namespace orvandex
