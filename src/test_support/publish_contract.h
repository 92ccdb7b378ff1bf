// The Publish dialog as every window shows it to its user, written once as a typed test suite
// over a WindowDriver: the menus that open it, the fields that it fills from the site's
// remembered settings, a publish and its plan against the loopback FTPES host, a Cancel during
// the run, the first contact with a host, a wrong password and a remembered one. A window's test
// file instantiates it with its driver:
//   INSTANTIATE_TYPED_TEST_SUITE_P(Qt, PublishContract, Form1Driver);
// Include it in one file of a test program only.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "frame/form_layout.h"
#include "frame/form_menu.h"
#include "frame/publish_view.h"
#include "platform/codec.h"
#include "platform/credential_store.h"
#include "platform/env.h"
#include "platform/file_tree.h"
#include "platform/paths.h"
#include "platform/settings_folder.h"
#include "publish/curl_certificate.h"
#include "publish/host_address.h"
#include "publish/manifest.h"
#include "publish/site_settings.h"
#include "store/sha256.h"
#include "test_support/environment_variable.h"
#include "test_support/film_page.h"
#include "test_support/publish_test_host.h"
#include "test_support/site_folder.h"
#include "test_support/temp_folder.h"
#include "test_support/window_driver.h"

namespace orvandex::test_support {

namespace publish_contract {

namespace fs = std::filesystem;

// The size and SHA-256 of each file by its path relative to a folder ("/" between parts): short
// enough to show where two trees differ.
using Contents = std::map<std::string, std::string>;

inline const FilmFile kSolaris{"solaris.html", u"Солярис", u"Solaris", u"0"};
inline const FilmFile kStalker{"stalker.html", u"Stalker", u"Сталкер", u"1"};

inline constexpr std::u16string_view kPublishCommand = kFormMenu[2].caption;
inline constexpr std::u16string_view kStoppedLine =
    u"Stopped: the host keeps its old site; publish again to complete it.";

// True iff the credential store that a test meets is one that it may write: Credential Manager
// on Windows (under Wine, that of a throwaway prefix), on POSIX only a Secret Service of the
// test's own (scripts/with-secret-service.sh says so), never the user's keyring.
inline bool HasOwnCredentialStore() {
  return NativePathForm() == PathForm::kWindows ||
         std::getenv("ORVANDEX_TEST_SECRET_SERVICE") != nullptr;
}

// The user's data that a publish from the window reads and writes, kept apart from the user's
// own for one test: the settings folder in a temporary folder (the variable that names it set
// for the whole test), and on POSIX no session bus unless the test has a Secret Service of its
// own. Where the system does not take the settings folder from the variable (Windows asks the
// shell for it), the settings files that the test made are removed at its end.
class OwnUserData {
 public:
  OwnUserData()
      : settings_variable_(NativePathForm() == PathForm::kWindows ? "APPDATA" : "XDG_CONFIG_HOME",
                           FolderWithoutSeparator().c_str()) {
    if (!HasOwnCredentialStore()) bus_.emplace("DBUS_SESSION_BUS_ADDRESS", nullptr);
    settings_folder_ = UserSettingsFolder();
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(settings_folder_))) {
      files_before_.insert(entry.path());
    }
  }
  ~OwnUserData() {
    std::error_code ignored;
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(settings_folder_))) {
      if (!files_before_.contains(entry.path())) fs::remove(entry.path(), ignored);
    }
  }
  OwnUserData(const OwnUserData&) = delete;
  OwnUserData& operator=(const OwnUserData&) = delete;

  // The settings folder as the program finds it, with its final separator.
  const std::u16string& settings_folder() const { return settings_folder_; }

 private:
  std::string FolderWithoutSeparator() const {
    std::u16string root = folder_.root();
    root.pop_back();
    return Utf8(root);
  }

  TempFolder folder_;
  ScopedEnvironmentVariable settings_variable_;
  std::optional<ScopedEnvironmentVariable> bus_;
  std::u16string settings_folder_;
  std::set<fs::path> files_before_;
};

// A site to publish: film pages in "files", the home page, a picture of 1.4 MB, and `more_films`
// further film pages.
inline void MakePublishedSite(const TempFolder& site, int more_films = 0) {
  MakeSite(site, {kSolaris, kStalker});
  site.Write("index.html", "home page\r\n");
  site.Write("pictures/poster.jpg", std::string(1'400'000, '\x5A'));
  for (int k = 0; k < more_films; ++k) {
    char name[32];
    std::snprintf(name, sizeof name, "files/film%02d.html", k);
    site.Write(name, PageBytes({TitleLine(u"Фильм " + Utf16(std::to_string(k)))}));
  }
}

// Every file below `folder` (a path of this platform), but for the program's own names when
// `own_files` is false.
inline Contents ContentsOf(const fs::path& folder, bool own_files = true) {
  Contents contents;
  if (!fs::exists(folder)) return contents;
  for (const TreeEntry& entry : ListFileTree((folder / "").u16string())) {
    const std::string name = entry.path.substr(entry.path.rfind('/') + 1);
    if (!own_files && name.starts_with(kProgramNameStart)) continue;
    std::ifstream in(fs::path(entry.full_path), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    contents[entry.path] =
        std::to_string(bytes.str().size()) + " bytes, " + HexOf(Sha256Of(bytes.str()));
  }
  return contents;
}

// Gives every file of the site new bytes.
inline void RewriteEveryFile(const TempFolder& site) {
  for (const auto& [path, digest] : ContentsOf(site.path(), false)) {
    site.Write(path, site.Read(path) + "new");
  }
}

// The host's folder holds the site, with the manifest beside it and nothing left over.
inline void ExpectHostHoldsSite(const fs::path& disk, const TempFolder& site) {
  Contents on_host = ContentsOf(disk);
  EXPECT_EQ(on_host.erase(std::string(kManifestName)), 1u) << "no manifest";
  EXPECT_EQ(on_host, ContentsOf(site.path(), false));
}

// The address's host and port ("localhost:2121"), and the address with the user in it.
inline std::string HostName(const std::string& address) {
  const size_t start = address.find("://") + 3;
  return address.substr(start, address.find('/', start) - start);
}
inline std::string UrlWithUser(const std::string& address, const std::string& user) {
  const size_t start = address.find("://") + 3;
  return address.substr(0, start) + user + "@" + address.substr(start);
}

// A publish's summary with nothing deleted and nothing unchanged, of the whole site.
inline std::u16string FirstPublishSummary(const std::string& url, const TempFolder& site) {
  const Contents files = ContentsOf(site.path(), false);
  uint64_t bytes = 0;
  for (const auto& [path, digest] : files) bytes += std::stoull(digest);
  return Utf16("Published to " + url + ": " + std::to_string(files.size()) + " files sent (" +
               std::to_string(bytes) + " bytes), 0 deleted, 0 unchanged.");
}

// "AB:CD:…": the SHA-256 of the DER bytes of the certificate in `pem_file`.
inline std::string CertificateFingerprintOf(const std::u16string& pem_file) {
  std::ifstream in(fs::path(pem_file), std::ios::binary);
  std::stringstream pem;
  pem << in.rdbuf();
  const std::optional<std::string> der = DerOfPem(pem.str());
  if (!der) return "";
  std::string fingerprint;
  for (uint8_t byte : Sha256Of(*der)) {
    char hex[4];
    std::snprintf(hex, sizeof hex, "%s%02X", fingerprint.empty() ? "" : ":", byte);
    fingerprint += hex;
  }
  return fingerprint;
}

}  // namespace publish_contract

template <typename Driver>
class PublishContract : public ::testing::Test {
  static_assert(std::is_base_of_v<WindowDriver, Driver>);

 protected:
  // A password that a test let the dialog remember goes with the test.
  ~PublishContract() override {
    if (host_ && publish_contract::HasOwnCredentialStore()) {
      ForgetPassword(CredentialName(ParseHostAddress(host_->Address(""))), host_->user());
    }
  }

  // The loopback host, started (or taken) at the first call; null with `why_` set when there is
  // none.
  PublishTestHost* Host() {
    if (!host_ && why_.empty()) host_ = PublishTestHost::Get(&why_);
    return host_.get();
  }

  // Text1 names `site`, and its Publish dialog is opened from the context menu.
  void OpenDialog(const TempFolder& site) {
    window_.SetText(ControlId::kText1, site.root());
    window_.ChooseFromMenu(0, publish_contract::kPublishCommand);
    ASSERT_TRUE(window_.PublishDialogOpen());
  }

  // The dialog's fields for a publish into `folder` of the host, trusting its certificate or
  // not, without remembering the password.
  void FillIn(const std::string& folder, bool trust_certificate = true) {
    window_.SetPublishField(PublishField::kAddress, Utf16(host_->Address(folder)));
    window_.SetPublishField(PublishField::kUser, Utf16(host_->user()));
    window_.SetPublishField(PublishField::kPassword, Utf16(host_->password()));
    window_.SetPublishField(PublishField::kCaFile,
                            trust_certificate ? host_->ca_file() : std::u16string());
    window_.SetRememberPassword(false);
  }

  std::optional<std::string> StoredPassword() {
    return ReadStoredPassword(CredentialName(ParseHostAddress(host_->Address(""))), host_->user());
  }

  publish_contract::OwnUserData user_data_;  // before the window, which reads it
  Driver driver_;
  WindowDriver& window_ = driver_;
  std::unique_ptr<PublishTestHost> host_;
  std::string why_;
};

TYPED_TEST_SUITE_P(PublishContract);

// A right-click on the form or on a label, Shift+F10, the Menu key (and on Windows the system
// menu) each show the three commands, and "Publish…" opens the dialog.
TYPED_TEST_P(PublishContract, EveryMenuShowsTheCommandsAndPublishOpensTheDialog) {
  WindowDriver& window = this->window_;
  TempFolder site;
  MakeSite(site, {publish_contract::kSolaris});
  window.SetText(ControlId::kText1, site.root());
  std::vector<std::u16string> commands;
  for (const MenuItem& item : kFormMenu) commands.emplace_back(item.caption);
  const std::vector<std::string> ways = window.MenuWays();
  EXPECT_GE(ways.size(), 4u);
  for (size_t way = 0; way < ways.size(); ++way) {
    SCOPED_TRACE(ways[way]);
    EXPECT_EQ(window.MenuCommands(way), commands);
    EXPECT_FALSE(window.PublishDialogOpen());
    window.ChooseFromMenu(way, publish_contract::kPublishCommand);
    EXPECT_TRUE(window.PublishDialogOpen());
    if (window.PublishDialogOpen()) window.ClosePublishDialog();
    EXPECT_FALSE(window.PublishDialogOpen());
  }
  EXPECT_TRUE(window.Errors().empty());
}

// The menu's other two commands do what their buttons do.
TYPED_TEST_P(PublishContract, MenuCommandsMakeTheSiteAsTheirButtonsDo) {
  WindowDriver& window = this->window_;
  TempFolder site;
  MakeSite(site, {publish_contract::kSolaris});
  window.SetText(ControlId::kText1, site.root());
  window.ChooseFromMenu(0, kFormMenu[1].caption);
  EXPECT_EQ(site.Read("search.txt"), PageBytes({u"Солярис; Solaris"}));
  EXPECT_FALSE(site.Exists("index.html"));
  window.ChooseFromMenu(0, kFormMenu[0].caption);
  EXPECT_TRUE(site.Exists("index.html"));
  EXPECT_FALSE(window.PublishDialogOpen());
  EXPECT_TRUE(window.Errors().empty());
  EXPECT_EQ(window.Text(ControlId::kLabel5), u"Redy");
}

TYPED_TEST_P(PublishContract, RememberedSettingsOfTheSiteFillTheFields) {
  WindowDriver& window = this->window_;
  TempFolder site;
  MakeSite(site, {publish_contract::kSolaris});
  TempFolder keys;
  const std::u16string ca_file = keys.root() + u"host-ca.pem";
  const std::u16string known_hosts = keys.root() + u"known_hosts";
  const std::u16string identity = keys.root() + u"id_rsa";
  const PublishSettings remembered{
      "ftpes://author@127.0.0.1:2121/www", ca_file, known_hosts, identity, {}};
  WritePublishSettings(this->user_data_.settings_folder(), site.root(), remembered,
                       Env::Default().files);
  this->OpenDialog(site);
  struct Case {
    PublishField field;
    std::u16string text;
    const char* name;
  };
  const Case cases[] = {
      {PublishField::kAddress, u"ftpes://127.0.0.1:2121/www", "address, without the user"},
      {PublishField::kUser, u"author", "user"},
      {PublishField::kPassword, u"", "password: none stored"},
      {PublishField::kCaFile, ca_file, "certificate"},
      {PublishField::kKnownHosts, known_hosts, "known hosts"},
      {PublishField::kIdentity, identity, "key"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(window.PublishFieldText(c.field), c.text) << c.name;
    EXPECT_TRUE(window.PublishFieldEnabled(c.field)) << c.name;
  }
  EXPECT_FALSE(window.RememberPasswordChecked());
}

// A publish: "Wait..." on the form and fields that take no input while it runs, then "Redy",
// the summary, the host holding the site, and the address remembered for the next dialog.
TYPED_TEST_P(PublishContract, PublishCompletesAndTheHostHoldsTheSite) {
  WindowDriver& window = this->window_;
  PublishTestHost* host = this->Host();
  if (host == nullptr) GTEST_SKIP() << this->why_;
  TempFolder site;
  publish_contract::MakePublishedSite(site);
  this->OpenDialog(site);
  this->FillIn("complete");
  std::u16string status_during;
  bool address_enabled_during = true;
  EXPECT_TRUE(window.ClickPublishAndActAtProgress(1, [&] {
    status_during = window.Text(ControlId::kLabel5);
    address_enabled_during = window.PublishFieldEnabled(PublishField::kAddress);
  }));
  EXPECT_EQ(status_during, u"Wait...");
  EXPECT_FALSE(address_enabled_during);
  EXPECT_EQ(window.Text(ControlId::kLabel5), u"Redy");
  EXPECT_TRUE(window.PublishFieldEnabled(PublishField::kAddress));
  EXPECT_TRUE(window.PublishErrors().empty());
  const std::string address = host->Address("complete");
  EXPECT_EQ(window.PublishMessages(),
            std::vector<std::u16string>{publish_contract::FirstPublishSummary(
                publish_contract::UrlWithUser(address, host->user()), site)});
  // Four files, the picture of 1.4 MB among them.
  EXPECT_EQ(window.PublishProgressLine(), u"4 of 4 files, 1.4 of 1.4 MB");
  publish_contract::ExpectHostHoldsSite(host->Disk("complete"), site);

  window.ClosePublishDialog();
  this->OpenDialog(site);
  EXPECT_EQ(window.PublishFieldText(PublishField::kAddress), Utf16(address));
  EXPECT_EQ(window.PublishFieldText(PublishField::kUser), Utf16(host->user()));
  EXPECT_EQ(window.PublishFieldText(PublishField::kCaFile), host->ca_file());
  EXPECT_EQ(window.PublishFieldText(PublishField::kPassword), u"");
}

// "Show plan" lists each send and delete of a publish and changes nothing on the host.
TYPED_TEST_P(PublishContract, ShowPlanListsTheChangesAndLeavesTheHostAsItWas) {
  WindowDriver& window = this->window_;
  PublishTestHost* host = this->Host();
  if (host == nullptr) GTEST_SKIP() << this->why_;
  TempFolder site;
  publish_contract::MakePublishedSite(site);
  this->OpenDialog(site);
  this->FillIn("plan");
  window.ClickPublish();
  ASSERT_EQ(window.PublishMessages().size(), 1u);
  const publish_contract::Contents before = publish_contract::ContentsOf(host->Disk("plan"));
  const std::string changed = site.Read("files/stalker.html") + "changed";
  site.Write("files/stalker.html", changed);
  site.Write("files/mirror.html", PageBytes({TitleLine(u"Зеркало")}));
  const size_t mirror_size = site.Read("files/mirror.html").size();
  std::filesystem::remove(site.path() / "pictures" / "poster.jpg");

  window.ClickShowPlan();
  const std::string plan = Utf8(window.PublishPlanText());
  const std::string url = publish_contract::UrlWithUser(host->Address("plan"), host->user());
  const std::string lines[] = {
      "send files/stalker.html (" + std::to_string(changed.size()) + " bytes)\n",
      "send files/mirror.html (" + std::to_string(mirror_size) + " bytes)\n",
      "delete pictures/poster.jpg\n",
      "Plan for " + url + ": 2 files to send (" + std::to_string(changed.size() + mirror_size) +
          " bytes), 1 to delete, 2 unchanged; nothing was changed on the host.",
  };
  for (const std::string& line : lines) EXPECT_NE(plan.find(line), std::string::npos) << line;
  EXPECT_EQ(plan.find("solaris.html"), std::string::npos) << plan;
  EXPECT_EQ(publish_contract::ContentsOf(host->Disk("plan")), before);
  EXPECT_EQ(window.PublishMessages().size(), 1u);
  EXPECT_TRUE(window.PublishErrors().empty());
  EXPECT_EQ(window.Text(ControlId::kLabel5), u"Redy");
}

// A Cancel during a publish that sends every file anew: the host keeps its old manifest, each
// file there holds its old bytes or its new ones, and the next publish completes.
TYPED_TEST_P(PublishContract, CancelDuringARunKeepsTheOldSiteAndTheNextPublishCompletes) {
  WindowDriver& window = this->window_;
  PublishTestHost* host = this->Host();
  if (host == nullptr) GTEST_SKIP() << this->why_;
  TempFolder site;
  publish_contract::MakePublishedSite(site, 40);
  this->OpenDialog(site);
  this->FillIn("cancel");
  window.ClickPublish();
  ASSERT_EQ(window.PublishMessages().size(), 1u);
  const publish_contract::Contents before = publish_contract::ContentsOf(host->Disk("cancel"));
  publish_contract::RewriteEveryFile(site);

  EXPECT_TRUE(window.ClickPublishAndActAtProgress(1, [&] { window.ClickPublishCancel(); }));
  EXPECT_EQ(window.PublishStatusLine(), publish_contract::kStoppedLine);
  EXPECT_EQ(window.PublishMessages().size(), 1u);
  EXPECT_TRUE(window.PublishErrors().empty());
  EXPECT_EQ(window.Text(ControlId::kLabel5), u"Redy");
  const publish_contract::Contents stopped = publish_contract::ContentsOf(host->Disk("cancel"));
  const std::string manifest(kManifestName);
  ASSERT_TRUE(stopped.contains(manifest));
  EXPECT_EQ(stopped.at(manifest), before.at(manifest));
  for (const auto& [path, digest] : publish_contract::ContentsOf(site.path(), false)) {
    ASSERT_TRUE(stopped.contains(path)) << path;
    EXPECT_TRUE(stopped.at(path) == before.at(path) || stopped.at(path) == digest) << path;
  }

  window.ClickPublish();
  EXPECT_EQ(window.PublishMessages().size(), 2u);
  EXPECT_TRUE(window.PublishErrors().empty());
  publish_contract::ExpectHostHoldsSite(host->Disk("cancel"), site);
}

// A host whose certificate nothing trusts: the dialog asks with its fingerprint. Refused,
// nothing is stored and nothing sent; trusted, the fingerprint is the site's pin, and the next
// dialog publishes without asking.
TYPED_TEST_P(PublishContract, FirstContactAsksAndATrustIsRemembered) {
  WindowDriver& window = this->window_;
  PublishTestHost* host = this->Host();
  if (host == nullptr) GTEST_SKIP() << this->why_;
  TempFolder site;
  publish_contract::MakePublishedSite(site);
  const std::string address = host->Address("first");
  const std::string fingerprint = publish_contract::CertificateFingerprintOf(host->ca_file());
  ASSERT_FALSE(fingerprint.empty());
  const std::u16string question =
      Utf16("The host " + publish_contract::HostName(address) +
            " is not known yet. Its certificate's SHA-256 fingerprint is\n" + fingerprint +
            "\n\nTrust this host and publish?");
  const std::u16string& settings = this->user_data_.settings_folder();
  this->OpenDialog(site);
  this->FillIn("first", false);

  window.ClickPublish();
  EXPECT_EQ(window.PublishQuestions(), std::vector<std::u16string>{question});
  EXPECT_TRUE(window.PublishMessages().empty());
  EXPECT_TRUE(window.PublishErrors().empty());
  EXPECT_FALSE(ReadPublishSettings(settings, site.root(), Env::Default().files).has_value());
  EXPECT_TRUE(publish_contract::ContentsOf(host->Disk("first")).empty());

  window.AnswerPublishQuestion(PublishQuestion::kTrustHost, true);
  window.ClickPublish();
  EXPECT_EQ(window.PublishQuestions(), (std::vector<std::u16string>{question, question}));
  EXPECT_EQ(window.PublishMessages().size(), 1u);
  EXPECT_TRUE(window.PublishErrors().empty());
  const std::optional<PublishSettings> trusted =
      ReadPublishSettings(settings, site.root(), Env::Default().files);
  ASSERT_TRUE(trusted.has_value());
  EXPECT_EQ(trusted->pins, std::vector<std::string>{fingerprint});
  EXPECT_EQ(trusted->ca_file, u"");
  publish_contract::ExpectHostHoldsSite(host->Disk("first"), site);

  window.ClosePublishDialog();
  window.AnswerPublishQuestion(PublishQuestion::kTrustHost, false);
  site.Write("files/mirror.html", PageBytes({TitleLine(u"Зеркало")}));
  this->OpenDialog(site);
  EXPECT_EQ(window.PublishFieldText(PublishField::kAddress), Utf16(address));
  window.SetPublishField(PublishField::kPassword, Utf16(host->password()));
  window.ClickPublish();
  EXPECT_EQ(window.PublishQuestions().size(), 2u);
  EXPECT_EQ(window.PublishMessages().size(), 2u);
  EXPECT_TRUE(window.PublishErrors().empty());
  publish_contract::ExpectHostHoldsSite(host->Disk("first"), site);
}

// A password that the host refuses: the error, then the password field empty and focused for
// the user to type again; the wrong password is never stored.
TYPED_TEST_P(PublishContract, WrongPasswordShowsTheErrorAndAsksAgain) {
  WindowDriver& window = this->window_;
  PublishTestHost* host = this->Host();
  if (host == nullptr) GTEST_SKIP() << this->why_;
  TempFolder site;
  publish_contract::MakePublishedSite(site);
  this->OpenDialog(site);
  this->FillIn("wrong");
  window.SetPublishField(PublishField::kPassword, Utf16(host->password() + "x"));
  window.SetRememberPassword(publish_contract::HasOwnCredentialStore());

  window.ClickPublish();
  const std::vector<std::u16string> errors = window.PublishErrors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(Utf8(errors[0]).find(publish_contract::HostName(host->Address(""))), std::string::npos)
      << Utf8(errors[0]);
  EXPECT_EQ(window.PublishFieldText(PublishField::kPassword), u"");
  EXPECT_EQ(window.FocusedPublishField(), PublishField::kPassword);
  EXPECT_TRUE(window.PublishMessages().empty());
  EXPECT_EQ(this->StoredPassword(), std::nullopt);
  EXPECT_TRUE(publish_contract::ContentsOf(host->Disk("wrong")).empty());

  window.SetPublishField(PublishField::kPassword, Utf16(host->password()));
  window.ClickPublish();
  EXPECT_EQ(window.PublishErrors().size(), 1u);
  EXPECT_EQ(window.PublishMessages().size(), 1u);
  publish_contract::ExpectHostHoldsSite(host->Disk("wrong"), site);
}

// "Remember the password" keeps it in the system's credential store, where the next dialog
// finds it; a publish without it forgets it.
TYPED_TEST_P(PublishContract, RememberedPasswordIsStoredAndFillsTheNextDialog) {
  WindowDriver& window = this->window_;
  if (!publish_contract::HasOwnCredentialStore()) {
    GTEST_SKIP() << "no Secret Service of the test's own: run under scripts/with-secret-service.sh";
  }
  PublishTestHost* host = this->Host();
  if (host == nullptr) GTEST_SKIP() << this->why_;
  TempFolder site;
  publish_contract::MakePublishedSite(site);
  this->OpenDialog(site);
  this->FillIn("remember");
  window.SetRememberPassword(true);
  window.ClickPublish();
  EXPECT_EQ(window.PublishMessages().size(), 1u);
  EXPECT_TRUE(window.PublishErrors().empty());
  EXPECT_EQ(this->StoredPassword(), host->password());

  window.ClosePublishDialog();
  this->OpenDialog(site);
  EXPECT_EQ(window.PublishFieldText(PublishField::kPassword), Utf16(host->password()));
  EXPECT_TRUE(window.RememberPasswordChecked());
  window.SetRememberPassword(false);
  window.ClickPublish();
  EXPECT_EQ(window.PublishMessages().size(), 2u);
  EXPECT_EQ(this->StoredPassword(), std::nullopt);
}

REGISTER_TYPED_TEST_SUITE_P(PublishContract, EveryMenuShowsTheCommandsAndPublishOpensTheDialog,
                            MenuCommandsMakeTheSiteAsTheirButtonsDo,
                            RememberedSettingsOfTheSiteFillTheFields,
                            PublishCompletesAndTheHostHoldsTheSite,
                            ShowPlanListsTheChangesAndLeavesTheHostAsItWas,
                            CancelDuringARunKeepsTheOldSiteAndTheNextPublishCompletes,
                            FirstContactAsksAndATrustIsRemembered,
                            WrongPasswordShowsTheErrorAndAsksAgain,
                            RememberedPasswordIsStoredAndFillsTheNextDialog);

}  // namespace orvandex::test_support
