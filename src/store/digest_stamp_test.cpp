#include "store/digest_stamp.h"

#include <gtest/gtest.h>

#include "store/leftover_temp_files.h"
#include "test_support/faulty_file_system.h"
#include "test_support/temp_folder.h"

namespace orvandex {
namespace {

using test_support::FaultyFileSystem;
using test_support::TempFolder;
using Fault = FaultyFileSystem::Fault;

// The stamp is the file system's clock: no earlier than a file made before it, no later than
// one made after it, and its file is gone again.
TEST(DigestStampTest, IsTheClockOfTheFileSystemAndLeavesNoFile) {
  TempFolder temp;
  FileSystem& files = FileSystem::Default();
  temp.Write("before", "x");
  const int64_t before = files.StampOf(temp.root() + u"before").modified_ns;
  const std::optional<int64_t> taken = TakeDigestStamp(temp.root(), files);
  temp.Write("after", "x");
  ASSERT_TRUE(taken);
  EXPECT_LE(before, *taken);
  EXPECT_LE(*taken, files.StampOf(temp.root() + u"after").modified_ns);
  EXPECT_EQ(CountLeftoverTempFiles(files, {temp.root()}), 0u);
}

// Without a clock to read there is no stamp, and no file is left behind.
TEST(DigestStampTest, FailureGivesNoStampAndLeavesNoFile) {
  for (const Fault fault : {Fault::kCreate, Fault::kStamp}) {
    TempFolder temp;
    FaultyFileSystem faulty;
    faulty.FailFrom(fault, 1, 100);
    EXPECT_FALSE(TakeDigestStamp(temp.root(), faulty)) << static_cast<int>(fault);
    EXPECT_EQ(CountLeftoverTempFiles(FileSystem::Default(), {temp.root()}), 0u)
        << static_cast<int>(fault);
  }
}

}  // namespace
}  // namespace orvandex
