// The publish command's refusals that come before any connection: a command line that would send
// the password in the clear or carries it, options out of their range, and no target at all.
// Every case ends before the host is asked anything (the URLs name a loopback port where
// nothing listens).
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/codec.h"
#include "test_support/child_process.h"
#include "test_support/film_page.h"
#include "test_support/temp_folder.h"

namespace orvandex {
namespace {

using test_support::PageBytes;
using test_support::ProgramOutcome;
using test_support::QualityLine;
using test_support::RunProgram;
using test_support::TempFolder;
using test_support::TitleLine;

TEST(PublishOptionsTest, RefusedBeforeAnyConnection) {
  TempFolder scratch;
  scratch.Write("site/files/a.html", PageBytes({TitleLine(u"первый"), QualityLine(u"0")}));
  scratch.MakeFolder("settings");
  const std::string root = Utf8(scratch.root());
  const std::string site = root + "site" + root.substr(root.size() - 1);
  // The user's settings folder is an empty one of the test's, on either system.
  const std::string settings = Utf8(scratch.root()) + "settings";
  const std::vector<std::string> environment = {
      "XDG_CONFIG_HOME=" + settings, "APPDATA=" + settings, "ORVANDEX_PASSWORD=secret-word"};

  struct Case {
    const char* what;
    const char* arguments;  // after "publish site"
    int status;
    std::string err;        // the whole of standard error, when not empty
    const char* err_names;  // else a text that standard error must hold
  };
  const Case cases[] = {
      {"plain FTP without --plain-ftp", "--to ftp://user@127.0.0.1:1/www", 2,
       "orvandex-cli: ftp:// sends the password in the clear: give --plain-ftp to publish so "
       "anyway, or use ftpes://, ftps:// or sftp://\n",
       nullptr},
      {"a password written into the URL", "--to ftpes://user:pass-in-url@127.0.0.1:1/www", 2, "",
       "--to"},
      {"an unknown scheme", "--to http://127.0.0.1:1/www", 2, "", "--to"},
      {"five connections", "--to ftpes://user@127.0.0.1:1/www --connections 5", 2, "",
       "--connections"},
      {"no connection", "--to ftpes://user@127.0.0.1:1/www --connections 0", 2, "",
       "--connections"},
      {"a negative delete guard", "--to ftpes://user@127.0.0.1:1/www --max-deletes -1", 2, "",
       "--max-deletes"},
      {"no target given and none remembered", "", 1,
       "orvandex-cli: no --to given and none remembered for " + site + "\n", nullptr},
  };
  for (const Case& c : cases) {
    std::vector<std::string> words = {"publish", "site"};
    std::istringstream split(c.arguments);
    for (std::string word; split >> word;) words.push_back(word);
    const ProgramOutcome o = RunProgram(ORVANDEX_CLI_PATH, words, scratch.path(), environment);
    EXPECT_EQ(o.status, c.status) << c.what << "\n" << o.err;
    EXPECT_EQ(o.out, "") << c.what;
    if (!c.err.empty()) {
      EXPECT_EQ(o.err, c.err) << c.what;
    } else {
      EXPECT_NE(o.err.find(c.err_names), std::string::npos) << c.what << "\n" << o.err;
    }
    EXPECT_EQ(o.err.find("pass-in-url"), std::string::npos) << c.what << "\n" << o.err;
    EXPECT_EQ(o.err.find("secret-word"), std::string::npos) << c.what << "\n" << o.err;
  }
  // None of the refusals remembered anything.
  EXPECT_EQ(scratch.Snapshot().find("publish"), std::string::npos);
}

}  // namespace
}  // namespace orvandex
