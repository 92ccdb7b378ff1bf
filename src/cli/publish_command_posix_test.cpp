// The publish command end to end: the command line program mirrors a small site to real servers
// on loopback, pure-ftpd with TLS required and OpenSSH's sshd, and the tests look at the
// servers' disks and pure-ftpd's transfer log. The program under test is this build's, or the
// command line in ORVANDEX_PUBLISH_CLI (words split on spaces), so that the Windows build can
// publish to the same servers under Wine.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/codec.h"
#include "platform/file_system.h"
#include "publish/curl_certificate.h"
#include "publish/site_settings.h"
#include "store/content_hash.h"
#include "test_support/child_process.h"
#include "test_support/film_page.h"
#include "test_support/loopback_servers_posix.h"
#include "test_support/site_folder.h"
#include "test_support/temp_folder.h"

namespace orvandex {
namespace {

namespace fs = std::filesystem;
using test_support::ChildProcess;
using test_support::FtpServer;
using test_support::MakeSite;
using test_support::PageBytes;
using test_support::ProgramOutcome;
using test_support::QualityLine;
using test_support::SftpServer;
using test_support::TempFolder;
using test_support::TitleLine;

constexpr const char* kManifest = ".orvandex-published";
constexpr const char* kMarker = ".orvandex-publishing";
constexpr const char* kNewManifest = ".orvandex-published-new.tmp";

// ---- The program under test -------------------------------------------------------------

std::vector<std::string> CliCommand() {
  std::vector<std::string> words;
  if (const char* line = std::getenv("ORVANDEX_PUBLISH_CLI"); line != nullptr && *line != 0) {
    std::istringstream split(line);
    for (std::string word; split >> word;) words.push_back(word);
  } else {
    words.push_back(ORVANDEX_CLI_PATH);
  }
  return words;
}

// True iff the program under test is a Windows program, which sees this machine's "/" as Z:\.
bool CliIsWindows() {
  const std::string last = CliCommand().back();
  return last.size() > 4 && last.compare(last.size() - 4, 4, ".exe") == 0;
}

// A path of this machine as the program under test takes and prints it.
std::string CliPath(std::string path) {
  if (!CliIsWindows()) return path;
  std::replace(path.begin(), path.end(), '/', '\\');
  return "Z:" + path;
}

std::string RootText(const TempFolder& site) { return CliPath(Utf8(site.root())); }

// ---- The hosts ----------------------------------------------------------------------------

enum class Protocol { kFtpes, kSftp };

// A server as the publish meets it: the --to URL, the options that make it trusted, the
// password, and the folder on this machine that the URL names.
struct TestHost {
  std::unique_ptr<FtpServer> ftp;
  std::unique_ptr<SftpServer> sftp;
  std::string url;
  std::vector<std::string> trust;
  std::string password;
  fs::path disk;
  std::string name;  // "localhost:PORT", as messages name the host

  // The URL as the program prints it: the folder without its last "/".
  std::string ShownUrl() const { return url.back() == '/' ? url.substr(0, url.size() - 1) : url; }
  // pure-ftpd's stores so far, from its transfer log (SFTP has none).
  std::vector<std::string> Stored() const {
    return ftp ? ftp->StoredPaths() : std::vector<std::string>{};
  }
};

const char* ProtocolName(Protocol protocol) {
  return protocol == Protocol::kFtpes ? "ftpes" : "sftp";
}

// The host, or null when its server cannot run here (the test is then skipped) or did not
// start (the test has then failed).
std::unique_ptr<TestHost> StartHost(Protocol protocol, FtpServer::Options ftp_options = {}) {
  auto host = std::make_unique<TestHost>();
  if (protocol == Protocol::kFtpes) {
    host->ftp = FtpServer::Start(ftp_options);
    if (!host->ftp) return nullptr;
    host->url = host->ftp->Url("");
    host->trust = {"--ca-file", CliPath(host->ftp->ca_file())};
    host->password = host->ftp->password();
    host->disk = host->ftp->folder();
    host->name = "localhost:" + std::to_string(host->ftp->port());
  } else {
    if (CliIsWindows()) {
      // libssh2 on Windows' CNG needs Diffie-Hellman for the key exchange, which Wine's bcrypt
      // does not have: the handshake never ends there.
      [] {
        GTEST_SKIP() << "SFTP from the Windows build cannot run under Wine (no DH in bcrypt)";
      }();
      return nullptr;
    }
    host->sftp = SftpServer::Start();
    if (!host->sftp) return nullptr;
    host->url = host->sftp->Url();
    host->trust = {"--known-hosts", CliPath(host->sftp->known_hosts()), "--identity",
                   CliPath(host->sftp->identity())};
    host->disk = host->sftp->folder();
    host->name = "localhost:" + std::to_string(host->sftp->port());
  }
  return host;
}

// Puts a file on the host's disk as if someone else had put it there, owned by the server's
// user so that the server may remove it.
void PutOnHost(const TestHost& host, const std::string& relative, const std::string& bytes) {
  const fs::path file = host.disk / relative;
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << bytes;
  struct stat owner {};
  ASSERT_EQ(::stat(host.disk.c_str(), &owner), 0);
  fs::path made = host.disk;
  for (const auto& part : fs::path(relative)) {
    made /= part;
    ASSERT_EQ(::chown(made.c_str(), owner.st_uid, owner.st_gid), 0) << made;
  }
}

// ---- Files ----------------------------------------------------------------------------------

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

bool IsOwnName(const std::string& name) { return name.rfind(".orvandex", 0) == 0; }

// Every file below `folder` with its bytes, by its "/" path; the program's own (".orvandex…"
// at any depth) only when `own` is set, and then only they.
std::map<std::string, std::string> Files(const fs::path& folder, bool own = false) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    const std::string relative = entry.path().lexically_relative(folder).generic_string();
    bool has_own = false;
    for (const auto& part : entry.path().lexically_relative(folder)) {
      has_own = has_own || IsOwnName(part.string());
    }
    if (has_own == own) files[relative] = ReadFile(entry.path());
  }
  return files;
}

std::set<std::string> Names(const std::map<std::string, std::string>& files) {
  std::set<std::string> names;
  for (const auto& [name, bytes] : files) names.insert(name);
  return names;
}

// The temporary name under which `relative` travels: ".orvandex-<16 hex of its path's content
// hash>.tmp" in its own folder.
std::string TemporaryName(const std::string& relative) {
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(ContentHash(relative)));
  const size_t slash = relative.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : relative.substr(0, slash + 1);
  return folder + ".orvandex-" + hex + ".tmp";
}

// The stores of pure-ftpd's log after the first `skip`.
std::multiset<std::string> StoresSince(const TestHost& host, size_t skip) {
  const std::vector<std::string> all = host.Stored();
  return std::multiset<std::string>(all.begin() + std::min(skip, all.size()), all.end());
}

std::string LastLine(const std::string& text) {
  std::string trimmed = text;
  if (!trimmed.empty() && trimmed.back() == '\n') trimmed.pop_back();
  return trimmed.substr(trimmed.rfind('\n') == std::string::npos ? 0 : trimmed.rfind('\n') + 1);
}

size_t Occurrences(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// ---- The site -------------------------------------------------------------------------------

std::string Page(std::u16string_view title, std::u16string_view quality) {
  return PageBytes({TitleLine(title), QualityLine(quality)});
}

// Four film pages, a navigation page, the home page and the search file, the author's style
// sheet and .htaccess; and files of the program's own, which are never sent.
void MakePublishSite(const TempFolder& site) {
  MakeSite(site, {{"a.html", u"первый", u"First", u"0"},
                  {"b.html", u"второй", u"Second", u"D"},
                  {"c.html", u"третий", u"Third", u"1"},
                  {"d.html", u"четвёртый", u"Fourth", u"0"}});
  site.Write("indexes/directors.html", "<html>directors</html>\n");
  site.Write("index.html", "<html>home</html>\n");
  site.Write("search.txt", "a.html|первый\n");
  site.Write("styles/site.css", "body { margin: 0 }\n");
  site.Write(".htaccess", "Options -Indexes\n");
  site.Write(".orvandex.lock", "");
  site.Write(".orvandex-published", "a copy that is no manifest\n");
  site.Write("files/.orvandex-0123456789abcdef.tmp", "half a page");
}

size_t TotalSize(const std::map<std::string, std::string>& files) {
  size_t total = 0;
  for (const auto& [name, bytes] : files) total += bytes.size();
  return total;
}

// ---- Runs -----------------------------------------------------------------------------------

// The user's side of the publish: a settings folder and a home of the test's own, so that the
// remembered settings and ~/.ssh are the test's, and the password in the environment.
class Publisher {
 public:
  std::vector<std::string> Environment(const std::string& password) const {
    return {"ORVANDEX_PASSWORD=" + password,
            "XDG_CONFIG_HOME=" + (user_.path() / "config").string(),
            "HOME=" + (user_.path() / "home").string(), "SSH_AUTH_SOCK="};
  }
  std::vector<std::string> Arguments(const std::vector<std::string>& arguments) const {
    std::vector<std::string> words = CliCommand();
    words.erase(words.begin());
    words.push_back("publish");
    words.insert(words.end(), arguments.begin(), arguments.end());
    return words;
  }
  // The outcome with the line ends that a Windows program writes into a pipe (CR LF) made "\n",
  // so that the same expected lines hold for both programs.
  ProgramOutcome Run(const std::vector<std::string>& arguments, const std::string& password) const {
    ProgramOutcome outcome = test_support::RunProgram(CliCommand().front(), Arguments(arguments),
                                                      user_.path(), Environment(password));
    if (CliIsWindows()) {
      for (std::string* text : {&outcome.out, &outcome.err}) {
        for (size_t at = text->find("\r\n"); at != std::string::npos; at = text->find("\r\n", at)) {
          text->erase(at, 1);
        }
      }
    }
    return outcome;
  }
  const TempFolder& user() const { return user_; }

 private:
  TempFolder user_;
};

std::vector<std::string> ToArguments(const TempFolder& site, const TestHost& host,
                                     std::vector<std::string> more = {}) {
  std::vector<std::string> words = {RootText(site), "--to", host.url};
  words.insert(words.end(), host.trust.begin(), host.trust.end());
  words.insert(words.end(), more.begin(), more.end());
  return words;
}

std::string Done(const TempFolder& site, const TestHost& host, size_t sent, size_t bytes,
                 size_t deleted, size_t unchanged) {
  return "Published " + RootText(site) + " to " + host.ShownUrl() + ": " + std::to_string(sent) +
         " files sent (" + std::to_string(bytes) + " bytes), " + std::to_string(deleted) +
         " deleted, " + std::to_string(unchanged) + " unchanged.";
}

// Waits until `happened` holds; fails the test after a minute.
void WaitUntil(const std::function<bool()>& happened, const char* what) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!happened() && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(happened()) << what;
}

// The SHA-256 of `file` by the system's sha256sum, in lower-case hex.
std::string Sha256Of(const fs::path& file) {
  FILE* pipe = ::popen(("sha256sum '" + file.string() + "'").c_str(), "r");
  char hex[65] = {};
  if (pipe == nullptr || std::fread(hex, 1, 64, pipe) != 64) ADD_FAILURE() << "sha256sum";
  if (pipe != nullptr) ::pclose(pipe);
  return hex;
}

// ---- Tests ----------------------------------------------------------------------------------

class PublishCommandTest : public ::testing::TestWithParam<Protocol> {};

INSTANTIATE_TEST_SUITE_P(Hosts, PublishCommandTest,
                         ::testing::Values(Protocol::kFtpes, Protocol::kSftp),
                         [](const auto& info) { return std::string(ProtocolName(info.param)); });

// A first publish sends every file of the site and none of the program's own, leaves the files
// that someone else put on the host (naming each once), and writes the manifest: one line per
// file with its SHA-256, size and path.
TEST_P(PublishCommandTest, FirstPublishMirrorsTheSiteAndWritesTheManifest) {
  const auto host = StartHost(GetParam());
  if (!host) return;
  TempFolder site;
  MakePublishSite(site);
  PutOnHost(*host, "old.html", "an old page\n");
  PutOnHost(*host, "files/stale.html", "a page of another program\n");
  Publisher publisher;
  const ProgramOutcome o = publisher.Run(ToArguments(site, *host), host->password);
  ASSERT_EQ(o.status, 0) << o.err;
  const auto local = Files(site.path());
  EXPECT_EQ(LastLine(o.out), Done(site, *host, local.size(), TotalSize(local), 0, 0)) << o.out;
  for (const char* stranger : {"old.html", "files/stale.html"}) {
    EXPECT_EQ(
        Occurrences(o.out, std::string("Left on the host, never published: ") + stranger + "\n"),
        1u)
        << o.out;
  }
  auto expected = local;
  expected["old.html"] = "an old page\n";
  expected["files/stale.html"] = "a page of another program\n";
  EXPECT_EQ(Files(host->disk), expected);
  EXPECT_EQ(Names(Files(host->disk, true)), std::set<std::string>{kManifest});

  std::string manifest = "orvandex published 1\n";
  for (const auto& [path, bytes] : local) {
    manifest +=
        Sha256Of(site.path() / path) + " " + std::to_string(bytes.size()) + " " + path + "\n";
  }
  EXPECT_EQ(ReadFile(host->disk / kManifest), manifest);
}

// What a change of the site between two publishes sends, deletes and prints, and that the host
// then holds the site (with the file that someone else put there, which stays).
struct RepublishCase {
  const char* name;
  std::function<void(const TempFolder&)> change;
  std::vector<std::string> sent;     // paths whose new bytes are stored
  std::vector<std::string> deleted;  // paths removed from the host
};

TEST_P(PublishCommandTest, RepublishSendsExactlyWhatChanged) {
  const RepublishCase cases[] = {
      {"three edited pages, one of the same size",
       [](const TempFolder& site) {
         site.Write("files/a.html", Page(u"первый", u"1"));  // same length, other bytes
         site.Write("files/c.html", Page(u"третий, исправленный", u"1"));
         site.Write("indexes/directors.html", "<html>directors, new</html>\n");
       },
       {"files/a.html", "files/c.html", "indexes/directors.html"},
       {}},
      {"two removed pages",
       [](const TempFolder& site) {
         fs::remove(site.path() / "files/b.html");
         fs::remove(site.path() / "styles/site.css");
       },
       {},
       {"files/b.html", "styles/site.css"}},
      {"a new page, a removed page and a new home page",
       [](const TempFolder& site) {
         site.Write("files/e.html", Page(u"пятый", u"D"));
         fs::remove(site.path() / "files/d.html");
         site.Write("index.html", "<html>home, new</html>\n");
       },
       {"files/e.html", "index.html"},
       {"files/d.html"}},
  };
  for (const RepublishCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto host = StartHost(GetParam());
    if (!host) return;
    TempFolder site;
    MakePublishSite(site);
    PutOnHost(*host, "old.html", "an old page\n");
    Publisher publisher;
    ASSERT_EQ(publisher.Run(ToArguments(site, *host), host->password).status, 0);
    const size_t stores_before = host->Stored().size();
    const auto before = Files(site.path());
    c.change(site);
    const auto after = Files(site.path());

    const ProgramOutcome o = publisher.Run(ToArguments(site, *host), host->password);
    ASSERT_EQ(o.status, 0) << o.err;
    size_t bytes = 0;
    for (const std::string& path : c.sent) bytes += after.at(path).size();
    EXPECT_EQ(LastLine(o.out), Done(site, *host, c.sent.size(), bytes, c.deleted.size(),
                                    after.size() - c.sent.size()));
    EXPECT_EQ(o.out.find("never published"), std::string::npos) << o.out;
    if (host->ftp) {
      std::multiset<std::string> stores = {kMarker, kNewManifest};
      for (const std::string& path : c.sent) stores.insert(TemporaryName(path));
      EXPECT_EQ(StoresSince(*host, stores_before), stores);
    }
    auto expected = after;
    expected["old.html"] = "an old page\n";
    EXPECT_EQ(Files(host->disk), expected);
    EXPECT_EQ(Names(Files(host->disk, true)), std::set<std::string>{kManifest});
    const std::string manifest = ReadFile(host->disk / kManifest);
    for (const std::string& path : c.deleted) {
      EXPECT_EQ(manifest.find(" " + path + "\n"), std::string::npos) << path;
    }
  }
}

// An export that rewrote every page with the same bytes (new times, same contents) sends
// nothing and changes nothing on the host, the manifest included.
TEST_P(PublishCommandTest, RepublishAfterRewriteWithTheSameBytesChangesNothing) {
  const auto host = StartHost(GetParam());
  if (!host) return;
  TempFolder site;
  MakePublishSite(site);
  Publisher publisher;
  ASSERT_EQ(publisher.Run(ToArguments(site, *host), host->password).status, 0);
  const size_t stores_before = host->Stored().size();
  const auto files = Files(site.path());
  const auto later = fs::file_time_type::clock::now() + std::chrono::hours(1);
  for (const auto& [path, bytes] : files) {
    site.Write(path, bytes);
    fs::last_write_time(site.path() / path, later);
  }
  const std::string manifest = ReadFile(host->disk / kManifest);
  const auto manifest_time = fs::last_write_time(host->disk / kManifest);
  const auto host_files = Files(host->disk);

  const ProgramOutcome o = publisher.Run(ToArguments(site, *host), host->password);
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(LastLine(o.out), Done(site, *host, 0, 0, 0, files.size()));
  EXPECT_EQ(host->Stored().size(), stores_before);
  EXPECT_EQ(ReadFile(host->disk / kManifest), manifest);
  EXPECT_EQ(fs::last_write_time(host->disk / kManifest), manifest_time);
  EXPECT_EQ(Files(host->disk), host_files);
  EXPECT_EQ(Names(Files(host->disk, true)), std::set<std::string>{kManifest});
}

// A dry run prints the plan and touches nothing; a plan with more deletes than --max-deletes
// stops before any transfer. Neither stores a file.
TEST_P(PublishCommandTest, DryRunAndDeleteGuardChangeNothing) {
  const auto host = StartHost(GetParam());
  if (!host) return;
  TempFolder site;
  MakePublishSite(site);
  Publisher publisher;
  ASSERT_EQ(publisher.Run(ToArguments(site, *host), host->password).status, 0);
  site.Write("files/a.html", Page(u"первый, исправленный", u"0"));
  fs::remove(site.path() / "files/b.html");
  fs::remove(site.path() / "files/c.html");
  fs::remove(site.path() / "files/d.html");
  const size_t a_size = Files(site.path()).at("files/a.html").size();
  const size_t unchanged = Files(site.path()).size() - 1;
  const size_t stores_before = host->Stored().size();
  const auto host_files = Files(host->disk);
  const auto host_own = Files(host->disk, true);

  const ProgramOutcome dry = publisher.Run(ToArguments(site, *host, {"--dry-run"}), host->password);
  EXPECT_EQ(dry.status, 0) << dry.err;
  EXPECT_EQ(dry.out, "send files/a.html (" + std::to_string(a_size) +
                         " bytes)\n"
                         "delete files/b.html\ndelete files/c.html\ndelete files/d.html\n"
                         "Plan for " +
                         host->ShownUrl() + ": 1 files to send (" + std::to_string(a_size) +
                         " bytes), 3 to delete, " + std::to_string(unchanged) +
                         " unchanged; nothing was changed on the host.\n");

  const ProgramOutcome guarded =
      publisher.Run(ToArguments(site, *host, {"--max-deletes", "2"}), host->password);
  EXPECT_EQ(guarded.status, 1);
  EXPECT_EQ(guarded.err, "orvandex-cli: " + host->name +
                             ": the publish would delete 3 files, more than --max-deletes 2; "
                             "nothing was sent\n");

  EXPECT_EQ(host->Stored().size(), stores_before);
  EXPECT_EQ(Files(host->disk), host_files);
  EXPECT_EQ(Files(host->disk, true), host_own);
}

// After a publish with --to and trust options, `publish ROOT` alone goes to the same place
// with the same trust; the settings hold no password.
TEST_P(PublishCommandTest, PublishWithoutToGoesWhereTheLastOneWent) {
  const auto host = StartHost(GetParam());
  if (!host) return;
  TempFolder site;
  MakePublishSite(site);
  Publisher publisher;
  const ProgramOutcome none = publisher.Run({RootText(site)}, host->password);
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.err,
            "orvandex-cli: no --to given and none remembered for " + RootText(site) + "\n");
  ASSERT_EQ(publisher.Run(ToArguments(site, *host), host->password).status, 0);
  site.Write("files/b.html", Page(u"второй, исправленный", u"D"));

  const ProgramOutcome o = publisher.Run({RootText(site)}, host->password);
  ASSERT_EQ(o.status, 0) << o.err;
  const auto local = Files(site.path());
  EXPECT_EQ(LastLine(o.out),
            Done(site, *host, 1, local.at("files/b.html").size(), 0, local.size() - 1));
  EXPECT_EQ(Files(host->disk), local);
}

// A wrong password: one line naming the host, status 1, the host as it was.
TEST_P(PublishCommandTest, WrongPasswordLeavesTheHostAsItWas) {
  if (GetParam() == Protocol::kSftp) GTEST_SKIP() << "the SFTP server takes keys only";
  const auto host = StartHost(GetParam());
  if (!host) return;
  TempFolder site;
  MakePublishSite(site);
  Publisher publisher;
  const ProgramOutcome o = publisher.Run(ToArguments(site, *host), host->password + "x");
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(Occurrences(o.err, "\n"), 1u) << o.err;
  EXPECT_EQ(o.err.rfind("orvandex-cli: ", 0), 0u) << o.err;
  EXPECT_NE(o.err.find(host->name), std::string::npos) << o.err;
  EXPECT_EQ(o.err.find(host->password), std::string::npos) << o.err;
  EXPECT_TRUE(Files(host->disk).empty());
  EXPECT_TRUE(Files(host->disk, true).empty());
  EXPECT_TRUE(host->Stored().empty());
}

// A publish killed after some transfers leaves the old manifest, and every file under its final
// name holds its old bytes or its new ones. The next publish removes the temporary files left
// behind, and the host then holds the site.
TEST_P(PublishCommandTest, KilledPublishIsCompletedByTheNext) {
  if (GetParam() == Protocol::kSftp) GTEST_SKIP() << "the transfers are counted in pure-ftpd's log";
  if (CliIsWindows()) GTEST_SKIP() << "a kill under Wine ends only the script that started it";
  const auto host = StartHost(GetParam());
  if (!host) return;
  TempFolder site;
  MakePublishSite(site);
  Publisher publisher;
  ASSERT_EQ(publisher.Run(ToArguments(site, *host), host->password).status, 0);
  const auto old_files = Files(site.path());
  const std::string old_manifest = ReadFile(host->disk / kManifest);
  site.Write("files/a.html", Page(u"первый, исправленный", u"0"));
  for (int i = 0; i < 300; ++i) {
    site.Write("files/new" + std::to_string(i) + ".html", Page(u"новый", u"0"));
  }
  const auto new_files = Files(site.path());
  const size_t stores_before = host->Stored().size();
  constexpr size_t kTransfers = 20;
  {
    TempFolder outputs;
    ChildProcess run(CliCommand().front(),
                     publisher.Arguments(ToArguments(site, *host, {"--connections", "1"})),
                     publisher.user().path(), publisher.Environment(host->password),
                     outputs.path() / "out.txt", outputs.path() / "err.txt");
    WaitUntil([&] { return host->Stored().size() >= stores_before + kTransfers; },
              "the publish stored its first files");
    run.Kill();
    ASSERT_EQ(run.Wait(), -1) << "the publish ended before it was killed";
  }
  EXPECT_EQ(ReadFile(host->disk / kManifest), old_manifest);
  EXPECT_TRUE(fs::exists(host->disk / kMarker));
  for (const auto& [path, bytes] : Files(host->disk)) {
    const bool old_bytes = old_files.count(path) != 0 && old_files.at(path) == bytes;
    const bool new_bytes = new_files.count(path) != 0 && new_files.at(path) == bytes;
    EXPECT_TRUE(old_bytes || new_bytes) << path;
  }
  // One more, as a publish stopped in another folder would leave it.
  PutOnHost(*host, "files/.orvandex-00000000000000ff.tmp", "half");
  size_t temporary = 0;
  for (const auto& [path, bytes] : Files(host->disk, true)) {
    temporary += path.size() > 4 && path.compare(path.size() - 4, 4, ".tmp") == 0;
  }

  const ProgramOutcome o = publisher.Run(ToArguments(site, *host), host->password);
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(Occurrences(o.out, "Removed " + std::to_string(temporary) +
                                   " temporary files that a stopped publish left.\n"),
            1u)
      << o.out;
  EXPECT_EQ(Files(host->disk), new_files);
  EXPECT_EQ(Names(Files(host->disk, true)), std::set<std::string>{kManifest});
}

// The password reaches the program only through its environment: it is not in its command
// line while it runs, nor in the remembered settings, the outputs, a --verbose protocol trace
// (which shows it masked), or any file on either side.
TEST_P(PublishCommandTest, PasswordIsNeverShown) {
  if (GetParam() == Protocol::kSftp) GTEST_SKIP() << "the SFTP server takes keys only";
  const auto host = StartHost(GetParam());
  if (!host) return;
  TempFolder site;
  MakePublishSite(site);
  Publisher publisher;
  TempFolder outputs;
  std::string command_line;
  {
    ChildProcess run(CliCommand().front(),
                     publisher.Arguments(ToArguments(site, *host, {"--verbose"})),
                     publisher.user().path(), publisher.Environment(host->password),
                     outputs.path() / "out.txt", outputs.path() / "err.txt");
    const fs::path cmdline = "/proc/" + std::to_string(run.Id()) + "/cmdline";
    WaitUntil(
        [&] {
          command_line = ReadFile(cmdline);
          return command_line.find("publish") != std::string::npos || !fs::exists(cmdline);
        },
        "the program started");
    EXPECT_EQ(run.Wait(), 0) << outputs.Read("err.txt");
  }
  EXPECT_NE(command_line.find("publish"), std::string::npos) << "the program ended too soon";
  EXPECT_EQ(command_line.find(host->password), std::string::npos);
  const std::string trace = outputs.Read("err.txt");
  EXPECT_NE(trace.find("PASS ****"), std::string::npos) << trace;
  for (const auto& [name, folder] :
       std::map<std::string, fs::path>{{"output", outputs.path()},
                                       {"settings", publisher.user().path()},
                                       {"site", site.path()},
                                       {"host", host->disk}}) {
    for (bool own : {false, true}) {
      for (const auto& [path, bytes] : Files(folder, own)) {
        EXPECT_EQ(bytes.find(host->password), std::string::npos) << name << ": " << path;
      }
    }
  }
}

// The SHA-256 of a PEM certificate as openssl gives it ("sha256 Fingerprint=AB:CD:…"), in hex
// digits without colons, upper case.
std::string CertificateFingerprint(const std::string& certificate) {
  FILE* pipe =
      ::popen(("openssl x509 -noout -fingerprint -sha256 -in '" + certificate + "'").c_str(), "r");
  char line[256] = {};
  if (pipe == nullptr || std::fgets(line, sizeof line, pipe) == nullptr) ADD_FAILURE() << "openssl";
  if (pipe != nullptr) ::pclose(pipe);
  const std::string text = line;
  std::string hex;
  for (char c : text.substr(text.find('=') + 1)) {
    if (std::isxdigit(static_cast<unsigned char>(c))) hex += static_cast<char>(std::toupper(c));
  }
  return hex;
}

// A text as CertificateFingerprint writes one: without colons, upper case.
std::string WithoutColonsUpperCase(const std::string& text) {
  std::string shown;
  for (char c : text) {
    if (c != ':') shown += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return shown;
}

// An untrusted certificate (no --ca-file) or host key (an empty known hosts file) is refused
// with its SHA-256 in one line naming the host, nothing is sent and the known hosts file stays
// as it was; with --ca-file or --known-hosts the same publish goes through.
TEST_P(PublishCommandTest, UntrustedHostIsRefusedWithItsFingerprint) {
  const auto host = StartHost(GetParam());
  if (!host) return;
  TempFolder site;
  MakePublishSite(site);
  TempFolder empty;
  empty.Write("known_hosts", "");
  std::vector<std::string> untrusted = {RootText(site), "--to", host->url};
  std::string fingerprint;
  if (host->ftp) {
    fingerprint = CertificateFingerprint(host->ftp->ca_file());
  } else {
    untrusted.insert(untrusted.end(),
                     {"--known-hosts", CliPath((empty.path() / "known_hosts").string()),
                      "--identity", CliPath(host->sftp->identity())});
    fingerprint = host->sftp->host_key_fingerprint();  // "SHA256:" and base64: kept as it is
  }
  Publisher publisher;
  const ProgramOutcome o = publisher.Run(untrusted, host->password);
  EXPECT_EQ(o.status, 1);
  EXPECT_NE((host->ftp ? WithoutColonsUpperCase(o.err) : o.err).find(fingerprint),
            std::string::npos)
      << fingerprint << "\n"
      << o.err;
  EXPECT_EQ(Occurrences(o.err, "\n"), 1u) << o.err;
  EXPECT_NE(o.err.find(host->name), std::string::npos) << o.err;
  EXPECT_TRUE(host->Stored().empty());
  EXPECT_TRUE(Files(host->disk).empty());
  EXPECT_TRUE(Files(host->disk, true).empty());
  EXPECT_EQ(empty.Read("known_hosts"), "");

  const ProgramOutcome trusted = publisher.Run(ToArguments(site, *host), host->password);
  EXPECT_EQ(trusted.status, 0) << trusted.err;
  EXPECT_EQ(Files(host->disk), Files(site.path()));
}

// A certificate trusted by its fingerprint (a pin, as the window's "Trust" keeps it in the site's
// settings) needs no --ca-file: a publish goes through with the remembered target, and with --to
// naming the same host, after which the pin is still remembered.
TEST(PublishCommandPinTest, PinnedCertificateIsTrustedWithAndWithoutTo) {
  if (CliIsWindows()) GTEST_SKIP() << "the settings are written here in the Linux program's folder";
  const auto host = StartHost(Protocol::kFtpes);
  if (!host) return;
  TempFolder site;
  MakePublishSite(site);
  Publisher publisher;
  const fs::path settings = publisher.user().path() / "config" / "orvandex";
  fs::create_directories(settings);
  const std::u16string settings_folder = Utf16(settings.string() + "/");
  const std::optional<std::string> der = DerOfPem(ReadFile(host->ftp->ca_file()));
  ASSERT_TRUE(der);
  const std::string pin = orvandex::CertificateFingerprint(std::string_view(*der));
  WritePublishSettings(settings_folder, site.root(),
                       PublishSettings{host->url, u"", u"", u"", {pin}}, FileSystem::Default());

  const ProgramOutcome remembered = publisher.Run({RootText(site)}, host->password);
  ASSERT_EQ(remembered.status, 0) << remembered.err;
  EXPECT_EQ(Files(host->disk), Files(site.path()));

  site.Write("files/b.html", Page(u"второй, исправленный", u"D"));
  const ProgramOutcome to = publisher.Run({RootText(site), "--to", host->url}, host->password);
  ASSERT_EQ(to.status, 0) << to.err;
  EXPECT_EQ(Files(host->disk), Files(site.path()));
  const std::optional<PublishSettings> after =
      ReadPublishSettings(settings_folder, site.root(), FileSystem::Default());
  ASSERT_TRUE(after);
  EXPECT_EQ(after->pins, std::vector<std::string>{pin});
}

// A port on loopback that refuses every connection: bound, so that nothing else takes it
// meanwhile, and never listening.
class ClosedPort {
 public:
  ClosedPort() {
    socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (socket_ < 0 || ::bind(socket_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
      ADD_FAILURE() << "no free port on 127.0.0.1";
      return;
    }
    port_ = ntohs(address.sin_port);
  }
  ClosedPort(const ClosedPort&) = delete;
  ClosedPort& operator=(const ClosedPort&) = delete;
  ~ClosedPort() {
    if (socket_ >= 0) ::close(socket_);
  }
  int port() const { return port_; }

 private:
  int socket_ = -1;
  int port_ = 0;
};

// pure-ftpd's record of what the user's quota has used, in the user's folder.
constexpr const char* kQuotaRecord = ".ftpquota";

// The site's files on the host's disk: what Files() gives, without the server's quota record.
std::map<std::string, std::string> SiteFilesOnHost(const TestHost& host) {
  auto files = Files(host.disk);
  files.erase(kQuotaRecord);
  return files;
}

// A failure that a user meets, made by the real server: the site and the host before the
// publish that fails, and what its one line on standard error says after "<host>: ".
struct HostFailureCase {
  const char* name;
  FtpServer::Options server;
  bool first_publish;  // a good publish before the one that fails
  bool closed_port;    // the failing publish goes to a closed port instead of the server
  std::function<void(const TempFolder& site, const TestHost& host)> change;
  const char* file;  // the file the line names, or "" for a failure of the whole host
  // What happened, in the line's words; either of two where the server's timing decides how
  // the program learns it.
  std::vector<std::string> reasons;
  bool logs_in;  // the password is sent (behind TLS) before the failure
};

// Each failure ends the publish with status 1 and one line on standard error naming the host and
// the file. The host keeps its old manifest, and every file under its final name holds its old
// bytes or its new ones; a --verbose trace of the same publish shows the password only masked,
// and not even masked where the server offers no TLS.
TEST(PublishCommandErrorsTest, EachFailureIsOneLineAndLeavesTheHostOldOrNew) {
  FtpServer::Options no_tls;
  no_tls.offer_tls = false;
  FtpServer::Options no_dot_files;
  no_dot_files.forbid_dot_files = true;
  FtpServer::Options small_quota;
  small_quota.quota_bytes = 64 << 10;  // the site takes a few kilobytes of it
  const HostFailureCase cases[] = {
      {"ftpes:// to a server that offers no TLS",
       no_tls,
       false,
       false,
       [](const TempFolder&, const TestHost&) {},
       "",
       {"the server does not offer TLS (AUTH TLS)"},
       false},
      {"a refused connection",
       {},
       true,
       true,
       [](const TempFolder& site, const TestHost&) {
         site.Write("files/a.html", Page(u"первый, исправленный", u"0"));
       },
       "",
       {"connection refused"},
       false},
      {"a folder that the server's user may not write",
       {},
       true,
       false,
       [](const TempFolder& site, const TestHost& host) {
         site.Write("files/a.html", Page(u"первый, исправленный", u"0"));
         site.Write("styles/site.css", "body { margin: 1em }\n");
         const fs::path styles = host.disk / "styles";
         ASSERT_EQ(::chown(styles.c_str(), 0, 0), 0);
         ASSERT_EQ(::chmod(styles.c_str(), 0755), 0);
       },
       "styles/site.css",
       {"permission denied (553)"},
       true},
      // Once the quota is reached the server answers 552 and closes the data connection: its
      // answer is read when the whole file was written before the close, else the write fails.
      {"a full disk: the user's quota",
       small_quota,
       true,
       false,
       [](const TempFolder& site, const TestHost&) {
         site.Write("files/a.html", Page(u"первый, исправленный", u"0"));
         site.Write("pictures/poster.jpg", std::string(1 << 20, 'p'));
       },
       "pictures/poster.jpg",
       {"the host's disk is full",
        "the transfer was broken off, as a host does when its disk is full or a quota is reached"},
       true},
      {"a host that refuses names beginning with a dot",
       no_dot_files,
       false,
       false,
       [](const TempFolder&, const TestHost&) {},
       kMarker,
       {"the host refuses the name (553)"},
       true},
  };
  for (const HostFailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto host = StartHost(Protocol::kFtpes, c.server);
    if (!host) return;
    TempFolder site;
    MakePublishSite(site);
    Publisher publisher;
    if (c.first_publish) {
      const ProgramOutcome first = publisher.Run(ToArguments(site, *host), host->password);
      ASSERT_EQ(first.status, 0) << first.err;
    }
    c.change(site, *host);
    const std::string old_manifest = c.first_publish ? ReadFile(host->disk / kManifest) : "";
    const auto old_files = SiteFilesOnHost(*host);
    const auto new_files = Files(site.path());
    ClosedPort closed;
    if (c.closed_port) {
      host->url =
          "ftpes://" + host->ftp->user() + "@localhost:" + std::to_string(closed.port()) + "/";
      host->name = "localhost:" + std::to_string(closed.port());
    }
    std::set<std::string> lines;
    for (const std::string& reason : c.reasons) {
      lines.insert("orvandex-cli: " + host->name + ": " +
                   (*c.file ? std::string(c.file) + ": " : "") + reason + "\n");
    }

    const ProgramOutcome o = publisher.Run(ToArguments(site, *host), host->password);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(lines.count(o.err), 1u) << o.err;
    const ProgramOutcome traced =
        publisher.Run(ToArguments(site, *host, {"--verbose"}), host->password);
    EXPECT_EQ(traced.status, 1);
    EXPECT_EQ(lines.count(LastLine(traced.err) + "\n"), 1u) << traced.err;
    EXPECT_EQ(traced.err.find(host->password), std::string::npos);
    EXPECT_EQ(traced.err.find("PASS ****") != std::string::npos, c.logs_in) << traced.err;
    if (!c.logs_in) {
      EXPECT_EQ(traced.err.find("PASS"), std::string::npos) << traced.err;
    }

    if (c.first_publish) {
      EXPECT_EQ(ReadFile(host->disk / kManifest), old_manifest);
    } else {
      EXPECT_FALSE(fs::exists(host->disk / kManifest));
    }
    for (const auto& [path, bytes] : SiteFilesOnHost(*host)) {
      const bool old_bytes = old_files.count(path) != 0 && old_files.at(path) == bytes;
      const bool new_bytes = new_files.count(path) != 0 && new_files.at(path) == bytes;
      EXPECT_TRUE(old_bytes || new_bytes) << path;
    }
  }
}

}  // namespace
}  // namespace orvandex
