// The Publish dialog's frame against a real pure-ftpd on loopback, with a scripted dialog and
// window: the fields from the remembered settings, a publish and its plan, a host met for the
// first time and one whose certificate changed, a wrong password, Cancel and the window's close
// during a run, and what is remembered. The user's settings folder is a temporary one; the
// credential store is only written where scripts/with-secret-service.sh gives the tests a Secret
// Service of their own, and otherwise cannot be reached at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "frame/command_frame.h"
#include "frame/form_layout.h"
#include "frame/publish_frame.h"
#include "platform/codec.h"
#include "platform/credential_store.h"
#include "platform/file_tree.h"
#include "platform/settings_folder.h"
#include "publish/host_address.h"
#include "publish/manifest.h"
#include "publish/site_settings.h"
#include "test_support/environment_variable.h"
#include "test_support/faulty_file_system.h"
#include "test_support/loopback_servers_posix.h"
#include "test_support/temp_folder.h"

namespace orvandex {
namespace {

namespace fs = std::filesystem;
using test_support::FtpServer;
using test_support::ScopedEnvironmentVariable;
using test_support::TempFolder;

constexpr const char* kSecretServiceVariable = "ORVANDEX_TEST_SECRET_SERVICE";
constexpr const char* kSessionBusVariable = "DBUS_SESSION_BUS_ADDRESS";

bool HasTestSecretService() { return std::getenv(kSecretServiceVariable) != nullptr; }

// Every ordinary file below `folder` by its "/" path, with its bytes; the program's own files
// (".orvandex…": on the host, and the site's digest) left out unless `own_files`.
std::map<std::string, std::string> Contents(const fs::path& folder, bool own_files = false) {
  std::map<std::string, std::string> contents;
  if (!fs::exists(folder)) return contents;
  for (const TreeEntry& entry : ListFileTree(Utf16(folder.string() + "/"))) {
    if (entry.kind != TreeEntry::Kind::kFile) continue;
    if (!own_files && fs::path(entry.path).filename().string().starts_with(".orvandex")) continue;
    std::ifstream in(fs::path(Utf8(entry.full_path)), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    contents[entry.path] = bytes.str();
  }
  return contents;
}

// "AB:CD:…" of the certificate in a PEM file, as openssl names it.
std::string OpensslFingerprint(const std::string& pem) {
  std::string output;
  const std::string command = "openssl x509 -noout -fingerprint -sha256 -in '" + pem + "'";
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[512];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    ::pclose(pipe);
  }
  output = output.substr(0, output.find('\n'));
  return output.substr(output.find('=') + 1);
}

// The platform's file system, whose sends take a while when `slow` is set: a file's second
// opening in a run is its send (the first one hashed it). A Cancel then always comes while
// files are still to be sent.
class SlowSends : public test_support::FaultyFileSystem {
 public:
  std::unique_ptr<ReadableFile> OpenForReading(const std::u16string& path) override {
    bool send = false;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      send = !opened_.insert(path).second;
    }
    if (send && slow) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return FaultyFileSystem::OpenForReading(path);
  }
  // A new run hashes every file again.
  void NewRun() {
    const std::lock_guard<std::mutex> lock(mutex_);
    opened_.clear();
  }

  std::atomic<bool> slow{false};

 private:
  std::mutex mutex_;
  std::set<std::u16string> opened_;
};

// A window without a toolkit: it notes the statuses that Form1 shows and the dialogs it is asked
// to open, and runs `at_wait` (when set) each time it handles its events.
class FakeForm : public FormView {
 public:
  std::u16string RootFolderText() const override { return root_text; }
  void SetRootFolderText(std::u16string_view text) override { root_text = text; }
  void ShowStatus(std::u16string_view text) override { statuses.push_back(Utf8(text)); }
  void SetProbeCode(std::u16string_view) override {}
  void ShowRunProgress(int, int) override {}
  void EndRunProgress() override {}
  void ProcessPendingEvents() override {}
  void WaitForEvents(std::chrono::milliseconds most) override {
    std::this_thread::sleep_for(std::min(most, std::chrono::milliseconds(1)));
    if (at_wait) at_wait();
  }
  void WakeUp() override {}
  std::optional<std::u16string> ChooseFolder(const std::u16string&) override {
    return std::nullopt;
  }
  void ShowError(std::u16string_view message) override { errors.push_back(Utf8(message)); }
  void OpenPublishDialog(CommandFrame&, const std::u16string&) override {}

  std::u16string root_text;
  std::vector<std::string> statuses;
  std::vector<std::string> errors;
  std::function<void()> at_wait;
};

// The Publish dialog without a toolkit: its fields, what it was told to show, the answers its
// questions get, and `at_progress` run on the window thread at each progress it shows.
class FakeDialog : public PublishView {
 public:
  PublishFields Fields() const override { return fields; }
  void SetFields(const PublishFields& new_fields) override { fields = new_fields; }
  void FocusField(PublishField field) override { focused = field; }
  void ShowRunning(bool running) override { running_shown.push_back(running); }
  void ShowProgress(const PublishProgress& progress, std::u16string_view line) override {
    progress_line = Utf8(line);
    if (at_progress) at_progress(progress);
  }
  void ShowStatusLine(std::u16string_view text) override { status_line = Utf8(text); }
  void ShowPlan(std::u16string_view text) override { plans.push_back(Utf8(text)); }
  bool Ask(PublishQuestion question, std::u16string_view text) override {
    questions.emplace_back(question, Utf8(text));
    return answers[question];
  }
  void ShowMessage(std::u16string_view text) override { messages.push_back(Utf8(text)); }
  void ShowError(std::u16string_view text) override { errors.push_back(Utf8(text)); }
  std::optional<std::u16string> ChooseFile(PublishField, const std::u16string& start) override {
    chooser_starts.push_back(start);
    return chosen_file;
  }

  PublishFields fields;
  std::optional<PublishField> focused;
  std::vector<bool> running_shown;
  std::string progress_line;
  std::string status_line;
  std::vector<std::string> plans;
  std::map<PublishQuestion, bool> answers;  // false unless set
  std::vector<std::pair<PublishQuestion, std::string>> questions;
  std::vector<std::string> messages;
  std::vector<std::string> errors;
  std::optional<std::u16string> chosen_file;
  std::vector<std::u16string> chooser_starts;
  std::function<void(const PublishProgress&)> at_progress;
};

const std::string kTrustedFingerprint =
    "00:11:22:33:44:55:66:77:88:99:AA:BB:CC:DD:EE:FF:00:11:22:33:44:55:66:77:88:99:AA:BB:CC:DD:EE:"
    "FF";

class PublishFrameTest : public ::testing::Test {
 protected:
  PublishFrameTest()
      : config_home_("XDG_CONFIG_HOME", config_.path().string().c_str()),
        form_(form_view_, Env{files_, DefaultCollator(), Clock::Default()}) {
    // Without a Secret Service of the tests' own there is no session bus at all, so that no
    // test can read or change the passwords that the user keeps.
    if (!HasTestSecretService()) no_bus_.emplace(kSessionBusVariable, nullptr);
  }

  void SetUp() override {
    server_ = FtpServer::Start();
    if (!server_) GTEST_SKIP() << "no server";
    // A film page and the home page, of sizes that the plan's lines name.
    site_.Write("files/a.html", "<p>a</p>\r\n");
    site_.Write("index.html", "<html>home</html>\r\n");
  }

  std::string Port() const { return std::to_string(server_->port()); }
  std::string Address() const { return "ftpes://localhost:" + Port() + "/www"; }
  std::string Url() const { return "ftpes://" + server_->user() + "@localhost:" + Port() + "/www"; }
  std::string HostName() const { return "localhost:" + Port(); }
  fs::path Disk() const { return fs::path(server_->folder()) / "www"; }

  // The fields of a publish to the test's host, its certificate trusted by the CA file.
  PublishFields Fields() const {
    PublishFields fields;
    fields.address = Utf16(Address());
    fields.user = Utf16(server_->user());
    fields.password = Utf16(server_->password());
    fields.ca_file = Utf16(server_->ca_file());
    return fields;
  }

  std::optional<PublishSettings> Remembered() {
    return ReadPublishSettings(UserSettingsFolder(), site_.root(), files_);
  }
  void Remember(const PublishSettings& settings) {
    WritePublishSettings(UserSettingsFolder(), site_.root(), settings, files_);
  }

  // The host holds the site, and its manifest beside it.
  void ExpectHostIsSite() {
    EXPECT_EQ(Contents(Disk()), Contents(site_.path()));
    EXPECT_TRUE(fs::exists(Disk() / kManifestName));
  }

  std::string PublishedLine(size_t sent, size_t bytes, size_t unchanged) const {
    return "Published to " + Url() + ": " + std::to_string(sent) + " files sent (" +
           std::to_string(bytes) + " bytes), 0 deleted, " + std::to_string(unchanged) +
           " unchanged.";
  }

  TempFolder config_;
  ScopedEnvironmentVariable config_home_;
  std::optional<ScopedEnvironmentVariable> no_bus_;
  SlowSends files_;
  FakeForm form_view_;
  CommandFrame form_;
  FakeDialog dialog_;
  TempFolder site_;
  std::unique_ptr<FtpServer> server_;
};

TEST_F(PublishFrameTest, FieldsComeFromTheRememberedSettings) {
  struct Case {
    const char* what;
    std::optional<PublishSettings> remembered;
    PublishFields fields;
  };
  const Case cases[] = {
      {"nothing remembered", std::nullopt, PublishFields{}},
      {"FTPS with a certificate",
       PublishSettings{"ftpes://author@example.invalid:2121/www",
                       u"/trust/host.pem",
                       u"",
                       u"",
                       {kTrustedFingerprint}},
       PublishFields{u"ftpes://example.invalid:2121/www", u"author", u"", false, u"/trust/host.pem",
                     u"", u""}},
      {"SFTP with known hosts and a key",
       PublishSettings{"sftp://автор@example.invalid/~/www",
                       u"",
                       u"/trust/known_hosts",
                       u"/trust/id_ed25519",
                       {}},
       PublishFields{u"sftp://example.invalid/~/www", u"автор", u"", false, u"",
                     u"/trust/known_hosts", u"/trust/id_ed25519"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder site;
    if (c.remembered)
      WritePublishSettings(UserSettingsFolder(), site.root(), *c.remembered, files_);
    FakeDialog dialog;
    PublishFrame frame(dialog, form_, site.root());
    EXPECT_EQ(dialog.fields, c.fields);
    EXPECT_EQ(frame.root_folder(), site.root());
  }
}

TEST_F(PublishFrameTest, PublishSendsTheSiteAndRemembersWhereItWent) {
  PublishFrame frame(dialog_, form_, site_.root());
  dialog_.fields = Fields();
  std::set<std::string> statuses_during_run;
  bool busy_during_run = false;
  form_view_.at_wait = [&] {
    statuses_during_run.insert(form_view_.statuses.back());
    busy_during_run = busy_during_run || form_.busy();
  };
  frame.PublishClicked();
  form_view_.at_wait = nullptr;

  ExpectHostIsSite();
  EXPECT_EQ(dialog_.messages, std::vector<std::string>{PublishedLine(2, 29, 0)});
  EXPECT_TRUE(dialog_.errors.empty());
  EXPECT_EQ(dialog_.progress_line, "2 of 2 files, 0.0 of 0.0 MB");
  EXPECT_EQ(dialog_.running_shown, (std::vector<bool>{true, false}));
  EXPECT_EQ(form_view_.statuses, (std::vector<std::string>{"Wait...", "Redy"}));
  EXPECT_EQ(statuses_during_run, std::set<std::string>{"Wait..."});
  EXPECT_TRUE(busy_during_run);
  EXPECT_FALSE(form_.busy());
  EXPECT_FALSE(frame.running());

  const std::optional<PublishSettings> remembered = Remembered();
  ASSERT_TRUE(remembered);
  EXPECT_EQ(remembered->url, Url());
  EXPECT_EQ(remembered->ca_file, Utf16(server_->ca_file()));
  EXPECT_TRUE(remembered->pins.empty());
  // The password stands in no file of the settings.
  for (const auto& [path, bytes] : Contents(config_.path(), true)) {
    EXPECT_EQ(bytes.find(server_->password()), std::string::npos) << path;
  }

  // Once more: nothing differs.
  frame.PublishClicked();
  EXPECT_EQ(dialog_.messages.back(), PublishedLine(0, 0, 2));
}

TEST_F(PublishFrameTest, ShowPlanListsTheSendsAndChangesNothingOnTheHost) {
  PublishFrame frame(dialog_, form_, site_.root());
  dialog_.fields = Fields();
  frame.ShowPlanClicked();
  EXPECT_EQ(dialog_.plans,
            std::vector<std::string>{"send files/a.html (10 bytes)\n"
                                     "send index.html (19 bytes)\n"
                                     "Plan for " +
                                     Url() +
                                     ": 2 files to send (29 bytes), 0 to delete, 0 unchanged; "
                                     "nothing was changed on the host.\n"});
  EXPECT_TRUE(dialog_.messages.empty());
  EXPECT_TRUE(dialog_.errors.empty());
  EXPECT_TRUE(Contents(Disk(), true).empty());
  EXPECT_TRUE(server_->StoredPaths().empty());
  EXPECT_FALSE(Remembered());
  EXPECT_EQ(form_view_.statuses, (std::vector<std::string>{"Wait...", "Redy"}));
}

// A host met for the first time: its fingerprint is shown and the user is asked. A refusal
// keeps nothing; "Trust" pins it in the site's settings, the publish goes on, and the next
// dialog publishes to the host without asking.
TEST_F(PublishFrameTest, FirstContactAsksAndATrustIsRemembered) {
  const std::string fingerprint = OpensslFingerprint(server_->ca_file());
  ASSERT_EQ(fingerprint.size(), 32u * 3 - 1);
  const std::string question = "The host " + HostName() +
                               " is not known yet. Its certificate's SHA-256 fingerprint is\n" +
                               fingerprint + "\n\nTrust this host and publish?";
  PublishFields fields = Fields();
  fields.ca_file.clear();
  for (const bool trust : {false, true}) {
    SCOPED_TRACE(trust ? "trusted" : "refused");
    FakeDialog dialog;
    dialog.answers[PublishQuestion::kTrustHost] = trust;
    PublishFrame frame(dialog, form_, site_.root());
    dialog.fields = fields;
    frame.PublishClicked();
    EXPECT_EQ(dialog.questions, (std::vector<std::pair<PublishQuestion, std::string>>{
                                    {PublishQuestion::kTrustHost, question}}));
    EXPECT_TRUE(dialog.errors.empty());
    if (!trust) {
      EXPECT_TRUE(dialog.messages.empty());
      EXPECT_FALSE(Remembered());
      EXPECT_TRUE(Contents(Disk(), true).empty());
      continue;
    }
    EXPECT_EQ(dialog.messages, std::vector<std::string>{PublishedLine(2, 29, 0)});
    ExpectHostIsSite();
    const std::optional<PublishSettings> remembered = Remembered();
    ASSERT_TRUE(remembered);
    EXPECT_EQ(remembered->url, Url());
    EXPECT_EQ(remembered->pins, std::vector<std::string>{fingerprint});
    EXPECT_EQ(remembered->ca_file, u"");
  }

  site_.Write("index.html", "<html>new home</html>\r\n");
  FakeDialog next;
  PublishFrame frame(next, form_, site_.root());
  next.fields.password = Utf16(server_->password());
  frame.PublishClicked();
  EXPECT_TRUE(next.questions.empty());
  EXPECT_TRUE(next.errors.empty());
  EXPECT_EQ(next.messages, std::vector<std::string>{PublishedLine(1, 23, 1)});
  ExpectHostIsSite();
}

// A certificate that none of the host's pins names is refused with a warning, never offered for
// trust, and nothing is sent or remembered.
TEST_F(PublishFrameTest, ACertificateThatIsNotThePinnedOneIsRefused) {
  const PublishSettings pinned{Url(), u"", u"", u"", {kTrustedFingerprint}};
  Remember(pinned);
  dialog_.answers[PublishQuestion::kTrustHost] = true;
  PublishFrame frame(dialog_, form_, site_.root());
  dialog_.fields.password = Utf16(server_->password());
  frame.PublishClicked();
  EXPECT_TRUE(dialog_.questions.empty());
  ASSERT_EQ(dialog_.errors.size(), 1u);
  const std::string warning = HostName() + ": the host's certificate has CHANGED (SHA-256 " +
                              OpensslFingerprint(server_->ca_file()) +
                              "): another machine may stand in for the host";
  EXPECT_EQ(dialog_.errors[0].substr(0, warning.size()), warning);
  EXPECT_TRUE(dialog_.messages.empty());
  EXPECT_TRUE(Contents(Disk(), true).empty());
  ASSERT_TRUE(Remembered());
  EXPECT_EQ(Remembered()->pins, pinned.pins);
}

// A wrong password: the login's error, then the password field is empty and has the focus;
// nothing is remembered, and the right password typed in publishes.
TEST_F(PublishFrameTest, AWrongPasswordAsksAgainAndIsNeverKept) {
  PublishFrame frame(dialog_, form_, site_.root());
  dialog_.fields = Fields();
  dialog_.fields.password = u"not-the-password";
  // Only a Secret Service of the tests' own may be asked to keep it.
  dialog_.fields.remember_password = HasTestSecretService();
  frame.PublishClicked();
  EXPECT_EQ(dialog_.errors,
            std::vector<std::string>{HostName() + ": login refused for user \"" + server_->user() +
                                     "\": wrong user name or password"});
  EXPECT_EQ(dialog_.fields.password, u"");
  EXPECT_EQ(dialog_.focused, PublishField::kPassword);
  EXPECT_TRUE(dialog_.messages.empty());
  EXPECT_FALSE(Remembered());
  EXPECT_EQ(ReadStoredPassword("ftpes://localhost:" + Port(), server_->user()), std::nullopt);
  EXPECT_EQ(form_view_.statuses, (std::vector<std::string>{"Wait...", "Redy"}));

  dialog_.fields.password = Utf16(server_->password());
  dialog_.fields.remember_password = false;
  frame.PublishClicked();
  EXPECT_EQ(dialog_.messages, std::vector<std::string>{PublishedLine(2, 29, 0)});
  ExpectHostIsSite();
}

// A site of many film pages, published once, then every page given new bytes.
void MakeLargerSite(const TempFolder& site, const std::string& version) {
  for (int k = 0; k < 40; ++k) {
    site.Write("files/f" + std::to_string(k) + ".html", "<p>" + version + "</p>\r\n");
  }
}

// Cancel, and the window's close answered "Yes", stop the run: the host keeps its old
// manifest, each file is old or new, and the next publish completes. A close answered "No" lets
// the run go on to its end.
TEST_F(PublishFrameTest, CancelOrACloseDuringTheRunStopsItAndTheNextPublishCompletes) {
  struct Case {
    const char* what;
    bool close;   // the window's close, else Cancel
    bool answer;  // to the question whether to stop
    bool stops;
  };
  const Case cases[] = {
      {"Cancel", false, false, true},
      {"close, Yes", true, true, true},
      {"close, No", true, false, false},
  };
  const std::string question =
      "A publish is running. Stop it? The host keeps its old site until a publish completes.";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(Disk());
    MakeLargerSite(site_, std::string("old ") + c.what);
    FakeDialog dialog;
    PublishFrame frame(dialog, form_, site_.root());
    dialog.fields = Fields();
    files_.NewRun();
    frame.PublishClicked();
    ASSERT_EQ(dialog.messages.size(), 1u);
    const auto before = Contents(Disk(), true);
    MakeLargerSite(site_, std::string("new ") + c.what);
    const auto now = Contents(site_.path());

    dialog.answers[PublishQuestion::kCancelPublish] = c.answer;
    std::optional<bool> close_goes_on;
    bool acted = false;
    dialog.at_progress = [&](const PublishProgress& progress) {
      if (progress.files_done < 1 || acted) return;
      acted = true;
      if (c.close) {
        close_goes_on = form_.FormClose();
      } else {
        frame.CancelClicked();
      }
      EXPECT_TRUE(form_.busy());
    };
    files_.NewRun();
    files_.slow = true;
    frame.PublishClicked();
    files_.slow = false;
    EXPECT_TRUE(acted) << "no progress shown";
    if (c.close) {
      EXPECT_EQ(close_goes_on, c.answer);
      ASSERT_EQ(dialog.questions.size(), 1u);
      EXPECT_EQ(dialog.questions[0], (std::pair<PublishQuestion, std::string>{
                                         PublishQuestion::kCancelPublish, question}));
    }
    EXPECT_TRUE(dialog.errors.empty());
    EXPECT_FALSE(form_.busy());
    if (!c.stops) {
      EXPECT_EQ(dialog.messages.size(), 2u);
      ExpectHostIsSite();
      continue;
    }
    EXPECT_EQ(dialog.status_line,
              "Stopped: the host keeps its old site; publish again to complete it.");
    EXPECT_EQ(dialog.messages.size(), 1u);
    const auto stopped = Contents(Disk(), true);
    EXPECT_EQ(stopped.at(std::string(kManifestName)), before.at(std::string(kManifestName)));
    size_t sent = 0;
    for (const auto& [path, bytes] : now) {
      const std::string& on_host = stopped.at(path);
      EXPECT_TRUE(on_host == before.at(path) || on_host == bytes) << path;
      sent += on_host == bytes;
    }
    EXPECT_LT(sent, now.size());

    files_.NewRun();
    frame.PublishClicked();
    EXPECT_EQ(dialog.messages.size(), 2u);
    ExpectHostIsSite();
  }
}

TEST_F(PublishFrameTest, PlainFtpIsRefusedBeforeAnyConnection) {
  PublishFrame frame(dialog_, form_, site_.root());
  dialog_.fields = Fields();
  dialog_.fields.address = Utf16("ftp://localhost:" + Port() + "/www");
  frame.PublishClicked();
  frame.ShowPlanClicked();
  const std::string refused =
      "ftp:// sends the password in the clear: use ftpes://, ftps:// or sftp://";
  EXPECT_EQ(dialog_.errors, (std::vector<std::string>{refused, refused}));
  EXPECT_TRUE(form_view_.statuses.empty());
  EXPECT_TRUE(dialog_.running_shown.empty());
  EXPECT_FALSE(Remembered());
}

TEST_F(PublishFrameTest, BrowseReplacesTheTrustFileWithTheChosenOne) {
  PublishFrame frame(dialog_, form_, site_.root());
  dialog_.fields.known_hosts = u"/trust/old_known_hosts";
  dialog_.chosen_file = u"/trust/known_hosts";
  frame.BrowseClicked(PublishField::kKnownHosts);
  dialog_.chosen_file = std::nullopt;  // cancelled
  frame.BrowseClicked(PublishField::kIdentity);
  EXPECT_EQ(dialog_.chooser_starts, (std::vector<std::u16string>{u"/trust/old_known_hosts", u""}));
  EXPECT_EQ(dialog_.fields.known_hosts, u"/trust/known_hosts");
  EXPECT_EQ(dialog_.fields.identity, u"");
}

// "Remember the password" keeps it in the system's store, and the next dialog opens with it;
// unchecked, the next publish forgets it. A store that refuses leaves the publish done, and says
// that the password was not kept. Only against a Secret Service of the tests' own.
TEST_F(PublishFrameTest, RememberedPasswordIsKeptInTheStoreAndForgotten) {
  if (!HasTestSecretService()) {
    GTEST_SKIP() << "no Secret Service of the tests' own: scripts/with-secret-service.sh runs this";
  }
  const std::string host = "ftpes://localhost:" + Port();
  {
    PublishFrame frame(dialog_, form_, site_.root());
    dialog_.fields = Fields();
    dialog_.fields.remember_password = true;
    frame.PublishClicked();
    EXPECT_TRUE(dialog_.errors.empty());
    EXPECT_EQ(ReadStoredPassword(host, server_->user()), server_->password());
  }
  FakeDialog next;
  {
    PublishFrame frame(next, form_, site_.root());
    EXPECT_EQ(next.fields.password, Utf16(server_->password()));
    EXPECT_TRUE(next.fields.remember_password);
    next.fields.remember_password = false;
    frame.PublishClicked();
    EXPECT_EQ(next.messages, std::vector<std::string>{PublishedLine(0, 0, 2)});
    EXPECT_EQ(ReadStoredPassword(host, server_->user()), std::nullopt);
  }

  // Without the session bus the store cannot keep it: the publish is done all the same.
  site_.Write("index.html", "<html>new home</html>\r\n");
  FakeDialog refused;
  PublishFrame frame(refused, form_, site_.root());
  refused.fields = Fields();
  refused.fields.remember_password = true;
  const ScopedEnvironmentVariable no_bus(kSessionBusVariable, nullptr);
  frame.PublishClicked();
  EXPECT_EQ(refused.messages, std::vector<std::string>{PublishedLine(1, 23, 1)});
  EXPECT_EQ(refused.errors,
            std::vector<std::string>{"the password could not be kept: " + host +
                                     ": the password cannot be kept in the Secret Service: "
                                     "there is no session bus"});
  ExpectHostIsSite();
}

}  // namespace
}  // namespace orvandex
