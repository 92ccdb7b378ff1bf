#include "test_support/temp_folder.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/codec.h"

namespace orvandex::testing {

namespace fs = std::filesystem;

TempFolder::TempFolder() {
  std::string pattern = (fs::temp_directory_path() / "orvandex-test-XXXXXX").string();
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  if (mkdtemp(buf.data()) == nullptr) ADD_FAILURE() << "cannot make a temporary folder";
  path_ = buf.data();
}

TempFolder::~TempFolder() {
  std::error_code ec;
  // Give back write rights that a test may have taken away, so the folder can go.
  for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    if (it->is_directory(ec))
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(path_, ec);
}

std::u16string TempFolder::root() const { return Utf16(path_.string() + "/"); }

void TempFolder::Write(std::string_view relative, std::string_view bytes) const {
  fs::path p = path_ / fs::path(std::string(relative));
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) ADD_FAILURE() << "cannot write " << p;
}

std::string TempFolder::Read(std::string_view relative) const {
  fs::path p = path_ / fs::path(std::string(relative));
  std::ifstream in(p, std::ios::binary);
  if (!in) {
    ADD_FAILURE() << "cannot read " << p;
    return {};
  }
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

bool TempFolder::Exists(std::string_view relative) const {
  std::error_code ec;
  return fs::exists(path_ / fs::path(std::string(relative)), ec);
}

void TempFolder::MakeFolder(std::string_view relative) const {
  fs::create_directories(path_ / fs::path(std::string(relative)));
}

std::string TempFolder::Snapshot() const {
  std::vector<std::string> lines;
  for (const auto& entry : fs::recursive_directory_iterator(path_)) {
    std::string name = fs::relative(entry.path(), path_).string();
    if (entry.is_directory()) {
      lines.push_back(name + "/");
    } else {
      lines.push_back(name + " = " + Read(name));
    }
  }
  std::sort(lines.begin(), lines.end());
  std::string all;
  for (const auto& line : lines) all += line + "\n";
  return all;
}

}  // namespace orvandex::testing
