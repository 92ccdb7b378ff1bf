#include "test_support/faulty_file_system.h"

#include <mutex>

#include "platform/codec.h"
#include "platform/error.h"

namespace orvandex::testing {

namespace {

std::mutex fault_mutex;

class FailingWrite : public WritableFile {
 public:
  FailingWrite(std::unique_ptr<WritableFile> inner, std::u16string path)
      : inner_(std::move(inner)), path_(std::move(path)) {}
  void Append(std::string_view) override {
    throw Error(Utf8(path_) + ": No space left on device (injected)");
  }
  void Close() override { inner_->Close(); }

 private:
  std::unique_ptr<WritableFile> inner_;
  std::u16string path_;
};

}  // namespace

bool FaultyFileSystem::Fires(Fault kind, const std::u16string& path) {
  std::lock_guard<std::mutex> lock(fault_mutex);
  if (fired_ || kind != fault_ || path.find(path_part_) == std::u16string::npos) return false;
  fired_ = true;
  return true;
}

bool FaultyFileSystem::FolderExists(const std::u16string& path) {
  return FileSystem::Default().FolderExists(path);
}

std::vector<FileSystem::Entry> FaultyFileSystem::ListEntries(const std::u16string& folder) {
  return FileSystem::Default().ListEntries(folder);
}

std::unique_ptr<ReadableFile> FaultyFileSystem::OpenForReading(const std::u16string& path) {
  if (Fires(Fault::kRead, path)) throw Error(Utf8(path) + ": Input/output error (injected)");
  return FileSystem::Default().OpenForReading(path);
}

bool FaultyFileSystem::HoldsExactly(const std::u16string& path, std::string_view bytes) {
  return FileSystem::Default().HoldsExactly(path, bytes);
}

std::unique_ptr<WritableFile> FaultyFileSystem::CreateTempBeside(const std::u16string& target,
                                                                 std::u16string* temp_path) {
  if (Fires(Fault::kCreate, target)) throw Error(Utf8(target) + ": Permission denied (injected)");
  auto file = FileSystem::Default().CreateTempBeside(target, temp_path);
  if (Fires(Fault::kWrite, target)) return std::make_unique<FailingWrite>(std::move(file), target);
  return file;
}

FileSystem::Placed FaultyFileSystem::PutInPlace(const std::u16string& from,
                                                const std::u16string& to,
                                                std::u16string* old_file) {
  if (Fires(Fault::kPlace, to)) throw Error(Utf8(to) + ": Permission denied (injected)");
  return FileSystem::Default().PutInPlace(from, to, old_file);
}

void FaultyFileSystem::RemoveFile(const std::u16string& path) noexcept {
  FileSystem::Default().RemoveFile(path);
}

void FaultyFileSystem::RemoveLeftoverTempFiles(const std::u16string& folder) noexcept {
  FileSystem::Default().RemoveLeftoverTempFiles(folder);
}

}  // namespace orvandex::testing
