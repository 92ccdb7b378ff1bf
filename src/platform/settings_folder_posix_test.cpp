// The user's settings folder on POSIX: where XDG_CONFIG_HOME and HOME put it, that it is made
// for the user alone, and a file in its way.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "platform/error.h"
#include "platform/native_path_posix.h"
#include "platform/settings_folder.h"
#include "test_support/environment_variable.h"
#include "test_support/temp_folder.h"

namespace orvandex {
namespace {

namespace fs = std::filesystem;
using test_support::ScopedEnvironmentVariable;
using test_support::TempFolder;

// The permission bits of `path`.
mode_t ModeOf(const std::string& path) {
  struct stat st = {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

TEST(SettingsFolderPosixTest, FolderFollowsXdgConfigHomeOrHome) {
  TempFolder temp;
  const std::string base = temp.path().string();
  struct Row {
    const char* xdg_config_home;  // relative to the temporary folder when it starts with "@"
    std::string expected;         // relative to the temporary folder
  };
  const Row rows[] = {
      {"@/config/", "/config/orvandex/"},
      {"@/new/config", "/new/config/orvandex/"},  // missing folders above are made too
      {nullptr, "/home/.config/orvandex/"},
      {"", "/home/.config/orvandex/"},
      {"relative/config", "/home/.config/orvandex/"},  // not absolute: ignored
  };
  ScopedEnvironmentVariable home("HOME", (base + "/home").c_str());
  for (const Row& row : rows) {
    std::string value = row.xdg_config_home != nullptr ? row.xdg_config_home : "";
    if (value.starts_with('@')) value = base + value.substr(1);
    ScopedEnvironmentVariable xdg("XDG_CONFIG_HOME",
                                  row.xdg_config_home != nullptr ? value.c_str() : nullptr);
    const std::string folder = NativeBytes(UserSettingsFolder());
    EXPECT_EQ(folder, base + row.expected) << value;
    EXPECT_TRUE(fs::is_directory(folder)) << folder;
    EXPECT_EQ(ModeOf(folder), 0700u) << folder;
    // Asked again, the same folder, which is there already.
    EXPECT_EQ(NativeBytes(UserSettingsFolder()), folder);
  }
}

TEST(SettingsFolderPosixTest, FileInTheWayIsAnErrorThatNamesIt) {
  TempFolder temp;
  temp.Write("config/orvandex", "a file");
  ScopedEnvironmentVariable xdg("XDG_CONFIG_HOME", (temp.path().string() + "/config").c_str());
  try {
    UserSettingsFolder();
    ADD_FAILURE() << "no Error";
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find(temp.path().string() + "/config/orvandex"),
              std::string::npos)
        << e.what();
  }
}

}  // namespace
}  // namespace orvandex
