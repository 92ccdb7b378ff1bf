/*
 * Checks that a site's publish settings survive a trip through a real file in a temporary folder.
 * Settings go out through WritePublishSettings and come back through ReadPublishSettings, while
 * the file's exact bytes and name are checked from outside. Bad texts are planted straight into
 * the folder, so the reader is also tested on files the writer would not make. The two calls fail
 * differently: a write throws Error, a read returns nullopt.
 */
#include "publish/site_settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/codec.h"
#include "platform/error.h"
#include "platform/paths.h"
#include "store/sha256.h"
#include "test_support/temp_folder.h"

namespace orvandex {
namespace {

using test_support::TempFolder;

// A space and non-ASCII letters in the root exercise both the encoding and the split of a line at
// its first space. The final slash counts too: the name is a digest of the whole text, so the same
// path without it would name another file.
const std::u16string kRoot = u"/home/anna/Мой сайт/";

// Where the settings of `root` go in the settings folder: "publish-", the first 16 digits of
// the SHA-256 of the root's UTF-8, ".conf".
std::string SettingsFileOf(const std::u16string& root) {
  // Worked out here independently because SettingsPath is private to its source file; a change to
  // the prefix, digit count or suffix there must be made here as well.
  return "publish-" + HexOf(Sha256Of(Utf8(root))).substr(0, 16) + ".conf";
}

// GoogleTest builds a new fixture for each test, so each starts with its own settings_ folder and
// no test sees another's files.
class SiteSettingsTest : public ::testing::Test {
 protected:
  std::optional<PublishSettings> Read(const std::u16string& root = kRoot) {
    return ReadPublishSettings(settings_.root(), root, FileSystem::Default());
  }
  void Write(const PublishSettings& settings, const std::u16string& root = kRoot) {
    WritePublishSettings(settings_.root(), root, settings, FileSystem::Default());
  }
  // Counts every entry, whatever its name, so a leftover temporary file would raise the result
  // above 1.
  size_t FilesInPublishFolder() const {
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator(settings_.path())) {
      ++count;
    }
    return count;
  }

  TempFolder settings_;
};

// The empty ca_file and identity must leave no line at all, since the reader rejects a key without
// a value. The order of lines is the writer's fixed one, with one pin line per element.
TEST_F(SiteSettingsTest, KeepsOneLinePerFieldGiven) {
  PublishSettings settings;
  settings.url = "sftp://anna@example.org:2222/~/www";
  settings.known_hosts = u"/home/anna/my hosts";
  settings.pins = {"SHA256:47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU", "AB:CD:EF"};
  Write(settings);
  EXPECT_EQ(settings_.Read(SettingsFileOf(kRoot)),
            "root /home/anna/Мой сайт/\n"
            "url sftp://anna@example.org:2222/~/www\n"
            "known-hosts /home/anna/my hosts\n"
            "pin SHA256:47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU\n"
            "pin AB:CD:EF\n");
  EXPECT_EQ(FilesInPublishFolder(), 1u);
}

// The stray byte comes back only if the encoding used for writing and the decoding used for
// reading undo each other. Pins are compared as a vector, so their order must hold too.
TEST_F(SiteSettingsTest, ReadsBackWhatWasWritten) {
  PublishSettings settings;
  settings.url = "ftpes://anna@example.org/www";
  settings.ca_file = u"C:\\Users\\Анна\\host cert.pem";
  settings.known_hosts = u"/k";
  // A byte of a POSIX name that is no UTF-8, as the platform holds it.
  settings.identity = std::u16string(u"/keys/id") + char16_t{0xDC80};
  settings.pins = {"one", "two"};
  Write(settings);
  const std::optional<PublishSettings> again = Read();
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(again->url, settings.url);
  EXPECT_EQ(again->ca_file, settings.ca_file);
  EXPECT_EQ(again->known_hosts, settings.known_hosts);
  EXPECT_EQ(again->identity, settings.identity);
  EXPECT_EQ(again->pins, settings.pins);
  // Another site has none.
  EXPECT_FALSE(Read(u"/home/anna/other/").has_value());
}

// The second write leaves ca_file and pins empty on purpose: a line surviving from the first file
// would show up in them.
TEST_F(SiteSettingsTest, NewSettingsReplaceTheOldOnesWhole) {
  PublishSettings old_settings;
  old_settings.url = "ftpes://example.org/www";
  old_settings.ca_file = u"/old.pem";
  old_settings.pins = {"old"};
  Write(old_settings);
  PublishSettings new_settings;
  new_settings.url = "sftp://example.org/www";
  Write(new_settings);
  const std::optional<PublishSettings> again = Read();
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(again->url, "sftp://example.org/www");
  EXPECT_TRUE(again->ca_file.empty());
  EXPECT_TRUE(again->pins.empty());
  // No temporary file or old copy stays beside them.
  EXPECT_EQ(FilesInPublishFolder(), 1u);
}

TEST_F(SiteSettingsTest, ATextThatIsNoSettingsOfThisSiteIsIgnored) {
  const std::string root_line = "root " + Utf8(kRoot) + "\n";
  const std::string url_line = "url ftpes://h/www\n";
  const std::string kTexts[] = {
      "",
      url_line,                               // no root
      root_line,                              // no url
      "root /home/anna/other/\n" + url_line,  // another site's, under this one's name
      root_line + url_line + root_line,       // two roots
      root_line + url_line + url_line,        // two urls
      root_line + url_line + "ca-file /a\nca-file /b\n",
      root_line + url_line + "password secret\n",  // a line no settings file holds
      root_line + url_line + "ca-file \n",         // a field written without its value
      root_line + url_line + "identity\n",
      root_line + "url ftpes://h/www",  // cut short
      root_line + url_line + std::string(70'000, '#') + "\n",
  };
  // Most texts fail in ParseSettings: the empty one never enters its loop and so lacks a root. The
  // long one is refused earlier, because its 70,000 signs pass the 65,536 bytes ReadSmallFile
  // accepts.
  for (const std::string& text : kTexts) {
    settings_.Write(SettingsFileOf(kRoot), text);
    EXPECT_FALSE(Read().has_value()) << text.substr(0, 200);
  }
  // The same two lines alone are accepted, which shows that the additions above caused the
  // refusals.
  settings_.Write(SettingsFileOf(kRoot), root_line + url_line);
  EXPECT_TRUE(Read().has_value());
}

// AppendLine throws while the text is still being built in memory, before WriteWholeFile is
// called, so the old file is not touched.
TEST_F(SiteSettingsTest, APathWithALineBreakIsRefusedAndTheOldSettingsStay) {
  PublishSettings old_settings;
  old_settings.url = "ftpes://example.org/www";
  Write(old_settings);
  PublishSettings settings = old_settings;
  settings.ca_file = u"/certs/a\nb.pem";
  try {
    Write(settings);
    ADD_FAILURE() << "written";
  } catch (const Error& error) {
    // The folder and file name are joined without a separator, as SettingsPath does, so the
    // folder's text must already end in one.
    const std::string path = Utf8(settings_.root()) + SettingsFileOf(kRoot);
    EXPECT_EQ(error.what(), path +
                                ": the ca-file holds a line break, which a line of the settings "
                                "cannot keep");
  }
  ASSERT_TRUE(Read().has_value());
  EXPECT_TRUE(Read()->ca_file.empty());
  // The root is written as a line of its own, so the same rule applies to it.
  EXPECT_THROW(Write(old_settings, u"/home/anna/new\nline/"), Error);
}

TEST_F(SiteSettingsTest, WritingIntoAMissingFolderNamesTheSettingsFile) {
  const std::u16string missing = settings_.root() + SystemRelativeName(u"missing\\");
  PublishSettings settings;
  settings.url = "ftpes://example.org/www";
  try {
    WritePublishSettings(missing, kRoot, settings, FileSystem::Default());
    ADD_FAILURE() << "written";
  } catch (const Error& error) {
    EXPECT_NE(std::string(error.what()).find(Utf8(missing) + SettingsFileOf(kRoot)),
              std::string::npos)
        << error.what();
  }
  // Reading from the same folder reports no settings instead of throwing, because ReadSmallFile
  // turns both a missing file and an Error into nullopt.
  EXPECT_FALSE(ReadPublishSettings(missing, kRoot, FileSystem::Default()).has_value());
}

}  // namespace
}  // namespace orvandex
