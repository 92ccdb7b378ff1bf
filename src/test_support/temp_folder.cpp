/*
 * Gives a test a new folder under the system's temporary folder and removes it with its contents
 * at the end. The methods take UTF-8 names relative to it. Write and Read report a file they
 * cannot handle as a test failure, and Snapshot uses Read to turn the whole tree into one text, so
 * that two states can be compared.
 */
#include "test_support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <random>
#include <sstream>
#include <vector>

#include "platform/codec.h"
#include "store/site_digest.h"

namespace orvandex::test_support {

namespace fs = std::filesystem;

namespace {

// A path of the test's own, written in UTF-8 (the names of the tests are).
fs::path PathOf(std::string_view utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }

}  // namespace

TempFolder::TempFolder() {
  // The seed tells processes apart and the counter tells folders of one process apart: with seed 7
  // the names end in 7-0, then 7-1.
  static std::atomic<unsigned> counter{0};
  static const unsigned seed = std::random_device()();
  const fs::path base = fs::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path candidate = base / ("orvandex-test-" + std::to_string(seed) + "-" +
                                       std::to_string(counter.fetch_add(1)));
    std::error_code ec;
    // create_directory returns false for a folder that already exists, so a folder left by another
    // run is passed over and the next number tried.
    if (fs::create_directory(candidate, ec)) {
      path_ = candidate;
      return;
    }
  }
  ADD_FAILURE() << "cannot make a temporary folder in " << base;
}

TempFolder::~TempFolder() {
  // The error_code overloads keep a failed clean-up from throwing out of the destructor.
  std::error_code ec;
  // Give back write rights that a test may have taken away, so the folder can go.
  for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    // The iterator goes down into a folder only at the next increment, so rights given back here
    // come in time for it.
    if (it->is_directory(ec))
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(path_, ec);
}

std::u16string TempFolder::root() const {
  return path_.u16string() + static_cast<char16_t>(fs::path::preferred_separator);
}

void TempFolder::Write(std::string_view relative, std::string_view bytes) const {
  fs::path p = path_ / PathOf(relative);
  // Writing "a/b.txt" makes "a" first.
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) ADD_FAILURE() << "cannot write " << p;
}

std::string TempFolder::Read(std::string_view relative) const {
  fs::path p = path_ / PathOf(relative);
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
  return fs::exists(path_ / PathOf(relative), ec);
}

void TempFolder::MakeFolder(std::string_view relative) const {
  fs::create_directories(path_ / PathOf(relative));
}

std::string TempFolder::Snapshot() const {
  std::vector<std::string> lines;
  for (const auto& entry : fs::recursive_directory_iterator(path_)) {
    const std::u8string generic = fs::relative(entry.path(), path_).generic_u8string();
    std::string name(generic.begin(), generic.end());
    // The site's digest is a cache that any run that read a page may write anew; the tests of
    // the digest look at it themselves.
    if (name == Utf8(kSiteDigestName)) continue;
    if (entry.is_directory()) {
      // The slash marks a folder, so that an empty one shows too.
      lines.push_back(name + "/");
    } else {
      lines.push_back(name + " = " + Read(name));
    }
  }
  // Directory iteration has no fixed order; sorting makes equal trees give equal texts.
  std::sort(lines.begin(), lines.end());
  std::string all;
  for (const auto& line : lines) all += line + "\n";
  return all;
}

}  // namespace orvandex::test_support
