// The file system that waits out another program's hold on a file: a hold shorter than the
// patience is absorbed, a longer one fails naming the file, and a lasting failure is not waited
// for.
#include "platform/retrying_file_system.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/codec.h"
#include "platform/error.h"
#include "test_support/faulty_file_system.h"
#include "test_support/temp_folder.h"

namespace orvandex {
namespace {

using std::chrono::milliseconds;
using test_support::FaultyFileSystem;
using test_support::TempFolder;
using Fault = FaultyFileSystem::Fault;

// The pauses a file system asked for, without sleeping.
class PauseLog {
 public:
  // The returned function keeps a pointer to this log, so the log must outlive the file system
  // that sleeps through it; the tests declare the log first for that.
  RetryingFileSystem::SleepFn Sleep() {
    return [this](milliseconds pause) {
      std::lock_guard<std::mutex> lock(mutex_);
      pauses_.push_back(pause.count());
    };
  }
  std::vector<long long> pauses() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return pauses_;
  }
  // Takes no lock itself: pauses() locks the mutex, which is not recursive, and the sum runs over
  // the copy it returns.
  long long total() const {
    long long sum = 0;
    for (long long pause : pauses()) sum += pause;
    return sum;
  }

 private:
  // Mutable so that the const readers can lock it.
  mutable std::mutex mutex_;
  std::vector<long long> pauses_;
};

// One call of a kind on the fixture's site: the page a.html in a folder with the lock file.
struct CallCase {
  const char* name;
  Fault kind;
  int nth;                // the failing call of that kind (2: the first read after the open)
  const char16_t* named;  // the file the call is about, in the fixture's folder
  const char* reason;     // the injected failure's text
  // Runs against one folder shared by all the cases of a test, so it has to leave only a.html
  // behind, whether it succeeds or throws; the tests compare the folder's snapshot after it.
  std::function<void(FileSystem&, const std::u16string& folder)> call;
};

// Reads in pieces of up to 64 bytes until Read returns 0. The open and the reads count as the same
// kind of fault, which lets one helper serve both the "open" and the "read" case.
std::string ReadAll(FileSystem& files, const std::u16string& path) {
  std::unique_ptr<ReadableFile> file = files.OpenForReading(path);
  std::string bytes;
  char buffer[64];
  while (const size_t n = file->Read(buffer, sizeof buffer)) bytes.append(buffer, n);
  return bytes;
}

// An empty `named` stands for the folder itself, since the tests append it to the fixture's root
// to get the path expected in the message.
const std::vector<CallCase>& Calls() {
  static const std::vector<CallCase> cases = {
      {"list", Fault::kList, 1, u"", "Permission denied (injected)",
       [](FileSystem& files, const std::u16string& folder) {
         EXPECT_EQ(files.ListEntries(folder).size(), 1u);
       }},
      {"list with stamps", Fault::kList, 1, u"", "Permission denied (injected)",
       [](FileSystem& files, const std::u16string& folder) {
         EXPECT_EQ(files.ListStampedEntries(folder).size(), 1u);
       }},
      {"stamp", Fault::kStamp, 1, u"a.html", "Permission denied (injected)",
       [](FileSystem& files, const std::u16string& folder) {
         EXPECT_EQ(files.StampOf(folder + u"a.html").size, 3u);
       }},
      {"open", Fault::kRead, 1, u"a.html", "Input/output error (injected)",
       [](FileSystem& files, const std::u16string& folder) {
         EXPECT_EQ(ReadAll(files, folder + u"a.html"), "old");
       }},
      {"read", Fault::kRead, 2, u"a.html", "Input/output error (injected)",
       [](FileSystem& files, const std::u16string& folder) {
         EXPECT_EQ(ReadAll(files, folder + u"a.html"), "old");
       }},
      {"compare", Fault::kCompare, 1, u"a.html", "Permission denied (injected)",
       [](FileSystem& files, const std::u16string& folder) {
         EXPECT_EQ(files.Holds(folder + u"a.html", "old", nullptr), FileSystem::Holding::kExactly);
       }},
      {"create", Fault::kCreate, 1, u"a.html", "Permission denied (injected)",
       [](FileSystem& files, const std::u16string& folder) {
         const std::u16string temp = folder + u".new-a";
         // If CreateNew throws, the statement ends before Close and the removal below is skipped,
         // as there is then no new file to take away.
         files.CreateNew(temp, folder + u"a.html")->Close();
         files.Remove(temp);
       }},
      {"place", Fault::kPlace, 1, u"b.html", "Permission denied (injected)",
       [](FileSystem& files, const std::u16string& folder) {
         const std::u16string temp = folder + u".new-b";
         std::unique_ptr<WritableFile> file = files.CreateNew(temp, folder + u"b.html");
         file->Append("new");
         file->Close();
         std::u16string old_file;
         // A failed placing leaves the temporary file behind. It is removed here before the error
         // goes on to the test, through TryRemove, which is noexcept and so cannot replace that
         // error with another.
         try {
           EXPECT_EQ(files.PutInPlace(temp, folder + u"b.html", temp + u".old", &old_file),
                     FileSystem::Placed::kNew);
         } catch (const Error&) {
           files.TryRemove(temp);
           throw;
         }
         // Takes the placed page away again, so that the snapshot and the next cases find only
         // a.html.
         files.Remove(folder + u"b.html");
       }},
      {"remove", Fault::kRemove, 1, u"c.html", "Permission denied (injected)",
       [](FileSystem& files, const std::u16string& folder) { files.Remove(folder + u"c.html"); }},
      {"sync the folder", Fault::kSync, 1, u"", "Permission denied (injected)",
       [](FileSystem& files, const std::u16string& folder) { files.SyncFolder(folder); }},
      {"lock", Fault::kLock, 1, u".lock", "Resource temporarily unavailable (injected)",
       [](FileSystem& files, const std::u16string& folder) {
         EXPECT_NE(files.TryLock(folder + u".lock", SiteLock::Mode::kCreate).lock, nullptr);
       }},
  };
  return cases;
}

class RetryingFileSystemTest : public ::testing::Test {
 protected:
  RetryingFileSystemTest() { temp_.Write("a.html", "old"); }

  TempFolder temp_;
};

// Four failures cost 5 + 10 + 20 + 40 = 75 ms, far below the patience, and the fifth attempt
// succeeds. The exact list of pauses also shows that the other calls a case makes, such as the
// create before a placing, waited for nothing.
TEST_F(RetryingFileSystemTest, AHoldShorterThanThePatienceIsWaitedOut) {
  for (const CallCase& c : Calls()) {
    SCOPED_TRACE(c.name);
    FaultyFileSystem faulty;
    PauseLog log;
    RetryingFileSystem files(faulty, log.Sleep());
    faulty.FailFrom(c.kind, c.nth, 4, Error::Cause::kMomentary);
    c.call(files, temp_.root());
    EXPECT_EQ(log.pauses(), (std::vector<long long>{5, 10, 20, 40}));
    EXPECT_EQ(temp_.Snapshot(), "a.html = old\n");
  }
}

TEST_F(RetryingFileSystemTest, ALongerHoldFailsNamingTheFileAndTheOtherProgram) {
  for (const CallCase& c : Calls()) {
    SCOPED_TRACE(c.name);
    FaultyFileSystem faulty;
    PauseLog log;
    RetryingFileSystem files(faulty, log.Sleep());
    // More failures than the patience allows attempts: 13 pauses use it up, and the 14th failure
    // is thrown to the caller.
    faulty.FailFrom(c.kind, c.nth, 1000, Error::Cause::kMomentary);
    // For "create" and "place" this is the target page, not the temporary file, because the
    // retrying calls report the path that the caller wants written.
    const std::string file = Utf8(temp_.root() + c.named);
    try {
      c.call(files, temp_.root());
      // Records the failure without throwing, so the checks after the catch still run.
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      // The failure's own message begins with the path too; that prefix is cut before the reason
      // goes into the parentheses, so the file is named once.
      EXPECT_EQ(std::string(e.what()),
                file + ": another program holds the file open (" + c.reason + ")");
    }
    // The sum meets the patience exactly because the last pause is cut to what is left: 2000 -
    // 1815 = 185 ms.
    EXPECT_EQ(log.total(), RetryingFileSystem::kPatience.count());
    // 5 + 10 + ... + 160 = 315 ms, then the longest pause until 2000 ms in all.
    EXPECT_EQ(log.pauses(),
              (std::vector<long long>{5, 10, 20, 40, 80, 160, 250, 250, 250, 250, 250, 250, 185}));
    EXPECT_EQ(temp_.Snapshot(), "a.html = old\n");
  }
}

// A lasting Error is rethrown as it came, so its message carries no word of another program.
TEST_F(RetryingFileSystemTest, ALastingFailureIsNotWaitedFor) {
  for (const CallCase& c : Calls()) {
    SCOPED_TRACE(c.name);
    FaultyFileSystem faulty;
    PauseLog log;
    RetryingFileSystem files(faulty, log.Sleep());
    // One failure is enough: a mistaken second attempt would succeed and end in "no error".
    faulty.FailFrom(c.kind, c.nth, 1, Error::Cause::kLasting);
    const std::string file = Utf8(temp_.root() + c.named);
    try {
      c.call(files, temp_.root());
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_EQ(std::string(e.what()), file + ": " + c.reason);
    }
    // The failing call is the last of its kind. For "read" that makes two, the open and the one
    // read that failed; a retry would make three.
    EXPECT_EQ(faulty.calls(c.kind), c.nth);
    EXPECT_TRUE(log.pauses().empty());
  }
}

}  // namespace
}  // namespace orvandex
