// Where the publish command takes the password from, end to end against pure-ftpd on loopback:
// the environment, else the system's credential store (a Secret Service of the tests' own, which
// scripts/with-secret-service.sh starts), else a prompt on the terminal without echo; with none
// of them the publish ends before it connects. The program runs in a session of its own, on a
// pseudo-terminal or with no terminal at all, and sees none of the test's own password
// variable, so that it can never ask on the terminal of whoever runs the tests.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/codec.h"
#include "platform/credential_store.h"
#include "test_support/loopback_servers_posix.h"
#include "test_support/pseudo_terminal_posix.h"
#include "test_support/session_program_posix.h"
#include "test_support/site_folder.h"
#include "test_support/temp_folder.h"

extern char** environ;

namespace orvandex {
namespace {

namespace fs = std::filesystem;
using test_support::FtpServer;
using test_support::ProgramOutcome;
using test_support::PseudoTerminal;
using test_support::SessionProgram;
using test_support::TempFolder;

constexpr const char* kPasswordVariable = "ORVANDEX_PASSWORD";
constexpr const char* kWrongPassword = "not-the-password";

// ---- The site and the host ------------------------------------------------------------------

// A film page and the home page: enough for a publish that sends something.
void MakeSmallSite(const TempFolder& site) {
  test_support::MakeSite(site, {{"a.html", u"первый", u"First", u"0"}});
  site.Write("index.html", "<html>home</html>\n");
}

// Every file below `folder` with its bytes, by its "/" path, but the program's own (its
// manifest on the host).
std::map<std::string, std::string> Files(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const std::string relative = entry.path().lexically_relative(folder).generic_string();
    if (!entry.is_regular_file() || relative.rfind(".orvandex", 0) == 0) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    files[relative] = bytes.str();
  }
  return files;
}

// The line of a first publish of `site`, which sends every file.
std::string Done(const TempFolder& site, const FtpServer& server) {
  size_t bytes = 0;
  const auto files = Files(site.path());
  for (const auto& [name, content] : files) bytes += content.size();
  std::string url = server.Url("");
  url.pop_back();  // the URL as the program shows it: the folder without its last "/"
  return "Published " + Utf8(site.root()) + " to " + url + ": " + std::to_string(files.size()) +
         " files sent (" + std::to_string(bytes) + " bytes), 0 deleted, 0 unchanged.\n";
}

// How messages name the user at the test's host.
std::string UserAt(const std::string& user, int port) {
  return user + "@localhost:" + std::to_string(port);
}

std::string NoPasswordLine(const std::string& user, int port) {
  return "orvandex-cli: " + UserAt(user, port) +
         ": no password: set ORVANDEX_PASSWORD, keep one in the system's credential store, or "
         "run on a terminal to be asked\n";
}

// ---- Runs -----------------------------------------------------------------------------------

// The user's side of the publish: a settings folder and a home of the test's own, and the
// test's environment without its password variable and with `more` ("NAME=value") in place of
// the variables of those names.
class Publisher {
 public:
  std::vector<std::string> Environment(const std::vector<std::string>& more) const {
    std::vector<std::string> set = {"XDG_CONFIG_HOME=" + (user_.path() / "config").string(),
                                    "HOME=" + (user_.path() / "home").string(), "SSH_AUTH_SOCK="};
    set.insert(set.end(), more.begin(), more.end());
    std::vector<std::string> words = set;
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string word = *e;
      const std::string name = word.substr(0, word.find('='));
      bool replaced = name == kPasswordVariable;
      for (const std::string& given : set) replaced = replaced || given.rfind(name + "=", 0) == 0;
      if (!replaced) words.push_back(word);
    }
    return words;
  }
  // The session bus address of a bus that is not there: the program finds no credential store.
  std::string NoBus() const {
    return "DBUS_SESSION_BUS_ADDRESS=unix:path=" + (user_.path() / "no-bus").string();
  }
  // Starts a first publish of `site` to the root of `server`, on `terminal` or (empty) none.
  std::unique_ptr<SessionProgram> Start(const TempFolder& site, const FtpServer& server,
                                        const std::vector<std::string>& more,
                                        const std::string& terminal = "") const {
    const std::vector<std::string> arguments = {
        "publish", Utf8(site.root()), "--to", server.Url(""), "--ca-file", server.ca_file()};
    return std::make_unique<SessionProgram>(ORVANDEX_CLI_PATH, arguments, user_.path(),
                                            Environment(more), terminal);
  }

 private:
  TempFolder user_;
};

// A password kept in the credential store while the object lives.
class StoredPassword {
 public:
  StoredPassword(std::string host, std::string user, const std::string& password)
      : host_(std::move(host)), user_(std::move(user)) {
    StorePassword(host_, user_, password);
  }
  ~StoredPassword() { ForgetPassword(host_, user_); }
  StoredPassword(const StoredPassword&) = delete;
  StoredPassword& operator=(const StoredPassword&) = delete;

 private:
  std::string host_;
  std::string user_;
};

// Waits until the program on `terminal` has turned its echo off.
bool WaitForEchoOff(const PseudoTerminal& terminal) {
  for (int i = 0; i < 1000; ++i) {
    if (!terminal.EchoesInput()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// A port on loopback that listens and never accepts, so that any connection made to it stays
// in its queue for the test to see.
class WatchedPort {
 public:
  WatchedPort() {
    socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    const auto any = reinterpret_cast<sockaddr*>(&address);
    if (socket_ < 0 || ::bind(socket_, any, size) != 0 || ::listen(socket_, 8) != 0 ||
        ::getsockname(socket_, any, &size) != 0) {
      ADD_FAILURE() << "cannot listen on 127.0.0.1";
    }
    port_ = ntohs(address.sin_port);
  }
  ~WatchedPort() {
    if (socket_ >= 0) ::close(socket_);
  }
  WatchedPort(const WatchedPort&) = delete;
  WatchedPort& operator=(const WatchedPort&) = delete;

  int port() const { return port_; }
  // True iff someone has connected (and perhaps left again) since the port was opened.
  bool Connected() const {
    const int connection = ::accept4(socket_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) return false;
    ::close(connection);
    return true;
  }

 private:
  int socket_ = -1;
  int port_ = 0;
};

// ---- The credential store -------------------------------------------------------------------

// A password stored for the host and user of the --to URL logs in; the environment's comes
// before a stored one; a wrong stored one is the login's one-line error and changes nothing.
TEST(PublishPasswordTest, StoredPasswordLogsInAndTheEnvironmentComesFirst) {
  // Only the Secret Service of scripts/with-secret-service.sh is written to, never the user's.
  if (std::getenv("ORVANDEX_TEST_SECRET_SERVICE") == nullptr) {
    GTEST_SKIP() << "no Secret Service of the tests' own: scripts/with-secret-service.sh runs this";
  }
  struct Row {
    const char* what;
    bool stored_is_right;
    bool in_environment;
    bool logs_in;
  };
  const Row rows[] = {
      {"the stored password", true, false, true},
      {"the environment's beside a wrong stored one", false, true, true},
      {"a wrong stored password", false, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const auto server = FtpServer::Start();
    if (!server) return;
    TempFolder site;
    MakeSmallSite(site);
    Publisher publisher;
    const StoredPassword stored("ftpes://localhost:" + std::to_string(server->port()),
                                server->user(),
                                row.stored_is_right ? server->password() : kWrongPassword);
    std::vector<std::string> more;
    if (row.in_environment)
      more.push_back(std::string(kPasswordVariable) + "=" + server->password());
    const ProgramOutcome o = publisher.Start(site, *server, more)->Wait();
    if (row.logs_in) {
      EXPECT_EQ(o.status, 0) << o.err;
      EXPECT_EQ(o.out, Done(site, *server));
      EXPECT_EQ(o.err, "");
      EXPECT_EQ(Files(server->folder()), Files(site.path()));
    } else {
      EXPECT_EQ(o.status, 1);
      EXPECT_EQ(o.out, "");
      EXPECT_EQ(o.err, "orvandex-cli: localhost:" + std::to_string(server->port()) +
                           ": login refused for user \"" + server->user() +
                           "\": wrong user name or password\n");
      EXPECT_TRUE(fs::is_empty(server->folder()));
      EXPECT_TRUE(server->StoredPaths().empty());
    }
    for (const std::string& secret : {server->password(), std::string(kWrongPassword)}) {
      EXPECT_EQ((o.out + o.err).find(secret), std::string::npos);
    }
  }
}

// ---- The prompt -----------------------------------------------------------------------------

// With neither the environment nor a store, the program asks on its terminal with echo off;
// the typed password logs in, and the terminal never shows it. Ctrl-D instead of a password
// ends the publish before it connects.
TEST(PublishPasswordTest, PasswordTypedAtThePromptLogsInUnseen) {
  struct Row {
    const char* what;
    bool types_password;  // else Ctrl-D on the empty line
  };
  const Row rows[] = {{"the password", true}, {"Ctrl-D", false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const auto server = FtpServer::Start();
    if (!server) return;
    TempFolder site;
    MakeSmallSite(site);
    Publisher publisher;
    PseudoTerminal terminal;
    const auto program = publisher.Start(site, *server, {publisher.NoBus()}, terminal.path());
    ASSERT_TRUE(WaitForEchoOff(terminal));
    terminal.Type(row.types_password ? server->password() + "\n" : "\x04");
    const ProgramOutcome o = program->Wait();
    // The echo is back on for what the user types next.
    EXPECT_TRUE(terminal.EchoesInput());
    const std::string shown = terminal.ReadAll();
    const std::string prompt = "Password for " + UserAt(server->user(), server->port()) + ": \n";
    EXPECT_EQ(shown.rfind(prompt, 0), 0u) << shown;
    EXPECT_EQ(shown.find(server->password()), std::string::npos) << shown;
    if (row.types_password) {
      EXPECT_EQ(o.status, 0) << shown;
      EXPECT_NE(shown.find(Done(site, *server)), std::string::npos) << shown;
      EXPECT_EQ(Files(server->folder()), Files(site.path()));
    } else {
      EXPECT_EQ(o.status, 1);
      EXPECT_EQ(shown, prompt + NoPasswordLine(server->user(), server->port()));
      EXPECT_TRUE(fs::is_empty(server->folder()));
    }
  }
}

// A publish run where nothing can ask (a script, a service: no terminal, no store, no variable)
// ends with the one line that says where a password may come from, before any connection.
TEST(PublishPasswordTest, NoTerminalNoStoreNoVariableEndsBeforeConnecting) {
  const WatchedPort port;
  TempFolder site;
  MakeSmallSite(site);
  Publisher publisher;
  const std::string url = "ftpes://publisher@localhost:" + std::to_string(port.port()) + "/";
  SessionProgram program(ORVANDEX_CLI_PATH, {"publish", Utf8(site.root()), "--to", url},
                         site.path(), publisher.Environment({publisher.NoBus()}), "");
  const ProgramOutcome o = program.Wait();
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.err, NoPasswordLine("publisher", port.port()));
  EXPECT_FALSE(port.Connected());
}

}  // namespace
}  // namespace orvandex
