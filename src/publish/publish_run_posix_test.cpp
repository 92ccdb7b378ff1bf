// Publish against real servers on loopback (pure-ftpd with TLS, OpenSSH's sshd): the order in
// which files arrive, a stop and the publish after it, a file that changes while it goes, the
// rename that the host refuses, and the number of connections.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/codec.h"
#include "platform/env.h"
#include "publish/publish_run.h"
#include "store/content_hash.h"
#include "test_support/call_log_file_system.h"
#include "test_support/faulty_file_system.h"
#include "test_support/file_times.h"
#include "test_support/film_page.h"
#include "test_support/loopback_servers_posix.h"
#include "test_support/temp_folder.h"

namespace orvandex {
namespace {

namespace fs = std::filesystem;
using test_support::FaultyFileSystem;
using test_support::FtpServer;
using test_support::PageBytes;
using test_support::SftpServer;
using test_support::TempFolder;
using test_support::TitleLine;

using Tree = std::map<std::string, std::string>;

// Every ordinary file below `folder`, by its path relative to it ("/" between parts), with its
// bytes; names beginning ".orvandex" left out when `own_files` is false.
Tree TreeOf(const fs::path& folder, bool own_files = true) {
  Tree tree;
  if (!fs::exists(folder)) return tree;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    const std::string name = entry.path().filename().string();
    if (!own_files && name.starts_with(".orvandex")) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    tree[fs::relative(entry.path(), folder).generic_string()] = bytes.str();
  }
  return tree;
}

// The program's temporary files (".orvandex-….tmp") below `folder`.
std::vector<std::string> TempFilesIn(const fs::path& folder) {
  std::vector<std::string> found;
  for (const auto& [path, bytes] : TreeOf(folder)) {
    const std::string name = fs::path(path).filename().string();
    if (name.starts_with(".orvandex-") && name.ends_with(".tmp")) found.push_back(path);
  }
  return found;
}

// A small site: film pages, a picture, a style sheet, two index pages, the home page and the
// search file: a file for each wave.
void MakeSmallSite(const TempFolder& site) {
  site.Write("files/f1.html", PageBytes({TitleLine(u"СОЛЯРИС")}));
  site.Write("files/f2.html", PageBytes({TitleLine(u"СТАЛКЕР")}));
  site.Write("files/f3.html", PageBytes({TitleLine(u"ЗЕРКАЛО")}));
  site.Write("pictures/poster.jpg", std::string("\xFF\xD8\xFF\xE0 picture", 12));
  site.Write("styles/site.css", "body { color: black }\n");
  site.Write("indexes/0_1.html", "director page\r\n");
  site.Write("indexes/genere.html", "genre summary\r\n");
  site.Write("index.html", "home page\r\n");
  site.Write("search.txt", "СОЛЯРИС; ; СТАЛКЕР; \r\n");
}

// Gives every file of the site new bytes.
void RewriteEveryFile(const TempFolder& site) {
  for (const auto& [path, bytes] : TreeOf(site.path(), false)) site.Write(path, bytes + "new\n");
}

enum class Protocol { kFtpes, kSftp };

std::string ProtocolName(const ::testing::TestParamInfo<Protocol>& info) {
  return info.param == Protocol::kFtpes ? "Ftpes" : "Sftp";
}

// A loopback server of either protocol, with the folder of the host's disk that a publish to
// `folder` (under the user's folder) writes.
class TestHost {
 public:
  // Null (the test marked skipped or failed) when the server cannot start.
  static std::unique_ptr<TestHost> Start(Protocol protocol) {
    auto host = std::unique_ptr<TestHost>(new TestHost);
    if (protocol == Protocol::kFtpes) {
      host->ftp_ = FtpServer::Start();
      if (!host->ftp_) return nullptr;
    } else {
      host->sftp_ = SftpServer::Start();
      if (!host->sftp_) return nullptr;
    }
    return host;
  }

  HostLogin Login(const std::string& folder = "www") const {
    HostLogin login;
    if (ftp_) {
      login.address = ParseHostAddress(ftp_->Url(folder));
      login.trust.ca_file = Utf16(ftp_->ca_file());
      login.password = ftp_->password();
    } else {
      login.address = ParseHostAddress(sftp_->Url() + folder);
      login.trust.known_hosts = Utf16(sftp_->known_hosts());
      login.trust.identity = Utf16(sftp_->identity());
    }
    return login;
  }

  fs::path Disk(const std::string& folder = "www") const {
    return fs::path(ftp_ ? ftp_->folder() : sftp_->folder()) / folder;
  }

  FtpServer& ftp() { return *ftp_; }

 private:
  TestHost() = default;
  std::unique_ptr<FtpServer> ftp_;
  std::unique_ptr<SftpServer> sftp_;
};

struct PublishTo {
  const TempFolder& site;
  const TestHost& host;
  size_t connections = 2;
  std::string folder = "www";
  FileSystem* files = nullptr;  // the platform's when null
  YieldFn yield = nullptr;
  std::function<void(const PublishProgress&)> progress = nullptr;
  bool dry_run = false;
};

PublishSummary Publish(const PublishTo& run) {
  PublishRequest request;
  request.root_folder = run.site.root();
  request.login = run.host.Login(run.folder);
  request.connections = run.connections;
  request.dry_run = run.dry_run;
  const Env defaults = Env::Default();
  const Env env{run.files ? *run.files : defaults.files, defaults.collator, defaults.clock};
  return orvandex::Publish(request, env, run.yield, run.progress);
}

class PublishRunTest : public ::testing::TestWithParam<Protocol> {
 protected:
  void SetUp() override {
    host_ = TestHost::Start(GetParam());
    if (!host_) GTEST_SKIP() << "no server";
    MakeSmallSite(site_);
  }

  PublishSummary PublishSite(size_t connections = 2) {
    return Publish(PublishTo{site_, *host_, connections});
  }

  // The host's site is the local one, with the manifest beside it and nothing left over.
  void ExpectHostIsSite(const fs::path& disk) {
    Tree on_host = TreeOf(disk);
    EXPECT_EQ(on_host.erase(std::string(kManifestName)), 1u);
    EXPECT_EQ(on_host, TreeOf(site_.path(), false));
  }

  TempFolder site_;
  std::unique_ptr<TestHost> host_;
};

INSTANTIATE_TEST_SUITE_P(Protocols, PublishRunTest,
                         ::testing::Values(Protocol::kFtpes, Protocol::kSftp), ProtocolName);

// A file system on which the sends after the first `free_sends` wait until `go_on` is true (or,
// so that a fault shows as a failure rather than a hang, a while has passed). A file's second
// opening is its send: the first one hashed it.
class HeldSends : public FaultyFileSystem {
 public:
  HeldSends(int free_sends, const std::atomic<bool>& go_on)
      : free_sends_(free_sends), go_on_(go_on) {}

  std::unique_ptr<ReadableFile> OpenForReading(const std::u16string& path) override {
    bool send = false;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      send = !hashed_.insert(path).second;
    }
    if (send && ++sends_ > free_sends_) {
      const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
      while (!go_on_ && std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    }
    return FaultyFileSystem::OpenForReading(path);
  }

 private:
  const int free_sends_;
  const std::atomic<bool>& go_on_;
  std::mutex mutex_;
  std::set<std::u16string> hashed_;
  std::atomic<int> sends_{0};
};

// A publish asked to stop once two files are in place: each of the two connections finishes
// the file it has begun and takes no other, no later wave begins, the old manifest stays, and
// every file holds its old bytes or its new ones. Left as a killed publish leaves it, with a
// partly sent file under a temporary name, the next publish removes that file and completes.
TEST_P(PublishRunTest, StoppedPublishKeepsTheOldSiteAndTheNextOneCompletes) {
  PublishSite();
  const Tree before = TreeOf(host_->Disk());
  RewriteEveryFile(site_);
  std::atomic<bool> stop{false};
  HeldSends files(2, stop);
  PublishTo stopping{site_, *host_, 2};
  stopping.files = &files;
  stopping.progress = [&](const PublishProgress& now) { stop = now.files_done >= 2; };
  stopping.yield = [&](const YieldPoint&) { return !stop; };
  EXPECT_THROW(Publish(stopping), RunCancelled);

  const Tree stopped = TreeOf(host_->Disk());
  EXPECT_EQ(stopped.at(std::string(kManifestName)), before.at(std::string(kManifestName)));
  const Tree now = TreeOf(site_.path(), false);
  std::vector<std::string> sent;
  for (const auto& [path, bytes] : now) {
    const std::string& on_host = stopped.at(path);
    EXPECT_TRUE(on_host == before.at(path) || on_host == bytes) << path;
    if (on_host == bytes) sent.push_back(path);
  }
  // Two files, and the one that each connection had begun (the second connection may have
  // logged in only after the stop, and then begins none).
  EXPECT_GE(sent.size(), 3u);
  EXPECT_LE(sent.size(), 4u);
  for (const std::string& path : sent) {
    EXPECT_TRUE(path.starts_with("files/") || path.starts_with("pictures/") ||
                path.starts_with("styles/"))
        << path << " of a later wave";
  }

  std::ofstream(host_->Disk() / "files" / ".orvandex-0123456789abcdef.tmp") << "part of a page";
  const PublishSummary completed = PublishSite();
  EXPECT_EQ(completed.cleaned_up, 1u);
  // The old manifest is all that the host tells: every file differs from it.
  EXPECT_EQ(completed.sent, now.size());
  ExpectHostIsSite(host_->Disk());
  EXPECT_EQ(PublishSite().sent, 0u);
}

// A file that changes after it was hashed and before it is sent is an error; its temporary file
// goes, the old manifest stays, and the host's file keeps its old bytes.
class ChangesOnSecondOpen : public FaultyFileSystem {
 public:
  ChangesOnSecondOpen(const TempFolder& site, std::string path) : site_(site), path_(path) {}

  std::unique_ptr<ReadableFile> OpenForReading(const std::u16string& path) override {
    if (Utf8(path).ends_with(path_) && ++opens_ == 2) site_.Write(path_, "changed meanwhile\n");
    return FaultyFileSystem::OpenForReading(path);
  }

 private:
  const TempFolder& site_;
  const std::string path_;
  std::atomic<int> opens_{0};
};

TEST_P(PublishRunTest, FileChangedAfterItsHashingFailsAndKeepsTheOldSite) {
  PublishSite();
  const Tree before = TreeOf(host_->Disk());
  site_.Write("files/f2.html", "edited\n");
  ChangesOnSecondOpen files(site_, "files/f2.html");
  PublishTo run{site_, *host_};
  run.files = &files;
  try {
    Publish(run);
    ADD_FAILURE() << "the publish did not fail";
  } catch (const HostError& e) {
    ADD_FAILURE() << "a host's error: " << e.what();
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "files/f2.html: changed while it was being published; publish again");
  }
  const Tree after = TreeOf(host_->Disk());
  EXPECT_EQ(after.at(std::string(kManifestName)), before.at(std::string(kManifestName)));
  EXPECT_EQ(after.at("files/f2.html"), before.at("files/f2.html"));
  EXPECT_EQ(TempFilesIn(host_->Disk()), std::vector<std::string>());
}

// One connection or four: the same host tree, after a first publish and after one that sends
// some files and deletes one.
TEST_P(PublishRunTest, OneAndFourConnectionsLeaveTheSameTree) {
  const struct {
    size_t connections;
    std::string folder;
  } runs[] = {{1, "one"}, {4, "four"}};
  for (const auto& run : runs) {
    Publish(PublishTo{site_, *host_, run.connections, run.folder});
    ExpectHostIsSite(host_->Disk(run.folder));
  }
  site_.Write("files/f1.html", "edited\n");
  site_.Write("indexes/0_1.html", "edited director page\r\n");
  site_.Write("index.html", "edited home page\r\n");
  fs::remove(site_.path() / "files" / "f3.html");
  for (const auto& run : runs) {
    SCOPED_TRACE(run.folder);
    PublishTo again{site_, *host_, run.connections, run.folder};
    PublishProgress last;
    again.progress = [&](const PublishProgress& now) {
      EXPECT_LE(now.bytes_done, now.bytes_total);
      last = now;
    };
    const PublishSummary summary = Publish(again);
    EXPECT_EQ(last.files_done, 3u);
    EXPECT_EQ(last.files_total, 3u);
    EXPECT_EQ(last.bytes_done, summary.plan.send_bytes);
    EXPECT_EQ(last.bytes_total, summary.plan.send_bytes);
    EXPECT_EQ(summary.sent, 3u);
    EXPECT_EQ(summary.deleted, 1u);
    ExpectHostIsSite(host_->Disk(run.folder));
  }
  EXPECT_EQ(TreeOf(host_->Disk("one")), TreeOf(host_->Disk("four")));
}

// A first publish names the files in the site's folders on the host that the site lacks, and
// leaves them. A listing does not tell a folder from a file: a folder that the site lacks is
// named too, one that the site has is looked into, and the program's own names are passed over.
// A publish (or a dry run) keeps the hashes of the files it read in the site's digest: the next
// publish opens only the file that changed since, once to hash it and once to send it, and the
// host gets the same tree as from a publish that hashes everything.
TEST_P(PublishRunTest, NextPublishReadsOnlyTheFilesThatChanged) {
  for (const bool dry_run : {false, true}) {
    SCOPED_TRACE(dry_run ? "after a dry run" : "after a publish");
    TempFolder site;
    MakeSmallSite(site);
    // Long before the publish's listing, so that no file's stamp is racy by its moment.
    for (const auto& [path, bytes] : TreeOf(site.path())) {
      test_support::SetModifiedTime(site.path() / path, 1'600'000'000'000'000'000);
    }
    const std::string folder = dry_run ? "dry" : "www";
    PublishTo first{site, *host_, 2, folder};
    first.dry_run = dry_run;
    Publish(first);
    site.Write("styles/site.css", "body { color: blue }\n");

    test_support::CallLogFileSystem files(site.root());
    PublishTo next{site, *host_, 2, folder};
    next.files = &files;
    const PublishSummary summary = Publish(next);
    std::vector<std::string> opened;
    for (const std::string& line : files.log()) {
      if (line.starts_with("read ") && line.find(".orvandex") == std::string::npos) {
        opened.push_back(line.substr(5));
      }
    }
    const size_t sent = dry_run ? summary.site.files.size() : 1;
    EXPECT_EQ(summary.sent, sent);
    EXPECT_EQ(summary.site.read_count, 1u);
    // Hashed once; sent, the other files too after the dry run, which sent nothing.
    EXPECT_EQ(std::count(opened.begin(), opened.end(), "styles/site.css"), 2);
    EXPECT_EQ(opened.size(), sent + 1);
    Tree on_host = TreeOf(host_->Disk(folder));
    EXPECT_EQ(on_host.erase(std::string(kManifestName)), 1u);
    EXPECT_EQ(on_host, TreeOf(site.path(), false));
  }
}

TEST_P(PublishRunTest, FirstPublishNamesWhatTheSiteLacksAndLeavesIt) {
  const fs::path disk = host_->Disk();
  // Written as the host's user would have: the files and folders are the user's.
  struct stat owner {};
  ASSERT_EQ(::stat(host_->Disk("").c_str(), &owner), 0);
  const auto put = [&](const std::string& path, const std::string& bytes) {
    fs::create_directories((disk / path).parent_path());
    std::ofstream(disk / path, std::ios::binary) << bytes;
    for (fs::path made = path; !made.empty(); made = made.parent_path()) {
      ASSERT_EQ(::chown((disk / made).c_str(), owner.st_uid, owner.st_gid), 0);
    }
    ASSERT_EQ(::chown(disk.c_str(), owner.st_uid, owner.st_gid), 0);
  };
  put("files/old.html", "an old page");
  put("files/.orvandex-0123456789abcdef.tmp", "left by a killed publish");
  put("indexes/deep/kept.html", "not looked into: the site has no such folder");
  put("guestbook/entries.txt", "the host's own");
  put("favicon.ico", "icon");
  const Tree before = TreeOf(disk);
  const PublishSummary summary = PublishSite();
  const std::vector<std::string> expected = {"favicon.ico", "files/old.html", "guestbook",
                                             "indexes/deep"};
  EXPECT_EQ(summary.never_published, expected);
  const Tree after = TreeOf(disk);
  for (const auto& [path, bytes] : before) EXPECT_EQ(after.at(path), bytes) << path;
}

// Where the host refuses to rename onto an existing file (OpenSSH's server through libssh2 does
// always), the file and the manifest are still replaced.
TEST(PublishRunSftpTest, RenameRefusedOntoAnExistingFileStillReplacesIt) {
  const std::unique_ptr<TestHost> host = TestHost::Start(Protocol::kSftp);
  if (!host) return;
  TempFolder site;
  MakeSmallSite(site);
  Publish(PublishTo{site, *host, 1});
  site.Write("files/f1.html", "edited\n");
  site.Write("search.txt", "edited search file\r\n");
  const PublishSummary summary = Publish(PublishTo{site, *host, 1});
  EXPECT_EQ(summary.sent, 2u);
  const Tree on_host = TreeOf(host->Disk());
  EXPECT_EQ(on_host.at("files/f1.html"), "edited\n");
  EXPECT_EQ(on_host.at("search.txt"), "edited search file\r\n");
  EXPECT_EQ(TempFilesIn(host->Disk()), std::vector<std::string>());
  EXPECT_FALSE(fs::exists(host->Disk() / std::string(kPublishingMarkerName)));
  EXPECT_EQ(Publish(PublishTo{site, *host, 1}).sent, 0u);
}

// Where a file goes in the order of arrival: the marker first, then film pages and the author's
// other files, then the index folder, then the home page and the search file, the manifest last.
int Wave(const std::string& path) {
  if (path == kPublishingMarkerName) return 0;
  if (path.starts_with("indexes/")) return 2;
  if (path == "index.html" || path == "search.txt") return 3;
  if (path == ".orvandex-published-new.tmp") return 4;
  return 1;
}

// The file that a temporary name on the host stands for: each goes under
// "<folder>/.orvandex-<16 hex digits of its path's content hash>.tmp".
std::map<std::string, std::string> TargetsOfTempNames(const Tree& site) {
  std::map<std::string, std::string> targets;
  for (const auto& [path, bytes] : site) {
    char digits[17];
    std::snprintf(digits, sizeof digits, "%016" PRIx64, ContentHash(path));
    const std::string folder = fs::path(path).parent_path().generic_string();
    targets[(folder.empty() ? "" : folder + "/") + ".orvandex-" + digits + ".tmp"] = path;
  }
  return targets;
}

TEST(PublishRunFtpTest, WavesArriveInOrderAndTheManifestLast) {
  const std::unique_ptr<TestHost> host = TestHost::Start(Protocol::kFtpes);
  if (!host) return;
  TempFolder site;
  MakeSmallSite(site);
  const struct {
    const char* what;
    std::function<void()> change;
    size_t sent;
  } steps[] = {
      {"first publish", [] {}, 9},
      {"three edited pages",
       [&] {
         site.Write("files/f3.html", "edited\n");
         site.Write("indexes/genere.html", "edited genre summary\r\n");
         site.Write("index.html", "edited home page\r\n");
       },
       3},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    step.change();
    const size_t stored_before = host->ftp().StoredPaths().size();
    EXPECT_EQ(Publish(PublishTo{site, *host, 4}).sent, step.sent);
    const std::vector<std::string> stored = host->ftp().StoredPaths();
    const std::map<std::string, std::string> targets = TargetsOfTempNames(TreeOf(site.path()));
    std::vector<std::string> arrived;
    int last_wave = 0;
    for (size_t k = stored_before; k < stored.size(); ++k) {
      ASSERT_TRUE(stored[k].starts_with("www/")) << stored[k];
      std::string path = stored[k].substr(4);
      if (targets.contains(path)) path = targets.at(path);
      EXPECT_GE(Wave(path), last_wave) << path << " after a file of wave " << last_wave;
      last_wave = Wave(path);
      arrived.push_back(path);
    }
    EXPECT_EQ(arrived.size(), step.sent + 2) << "the marker, the files and the manifest";
    EXPECT_EQ(arrived.front(), kPublishingMarkerName);
    EXPECT_EQ(arrived.back(), ".orvandex-published-new.tmp");
  }
}

}  // namespace
}  // namespace orvandex
