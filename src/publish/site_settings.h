// PublishSettings: where a site was last published and with which trust options, remembered per
// site in the user's settings folder, never in the site folder (which is published) and never
// with the password.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace orvandex {

struct PublishSettings {
  std::string url;  // HostAddress::Url(): no password
  std::u16string ca_file;
  std::u16string known_hosts;
  std::u16string identity;
  std::vector<std::string> pins;  // fingerprints the user chose to trust
};

// The remembered settings of the site at `root_folder`, or nullopt when there are none (or the
// file cannot be read as settings). `settings_folder` is the user's (see settings_folder.h).
std::optional<PublishSettings> ReadPublishSettings(const std::u16string& settings_folder,
                                                   const std::u16string& root_folder,
                                                   FileSystem& files);

// Writes them, replacing the old ones in one step (a temporary file, then a rename). Throws
// Error naming the settings file.
void WritePublishSettings(const std::u16string& settings_folder, const std::u16string& root_folder,
                          const PublishSettings& settings, FileSystem& files);

}  // namespace orvandex
