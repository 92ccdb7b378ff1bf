#include "publish/local_site.h"

#include <algorithm>

#include "catalog/folder_scan.h"
#include "catalog/site_layout.h"
#include "platform/codec.h"
#include "platform/error.h"
#include "platform/file_tree.h"
#include "platform/parallel.h"
#include "platform/run_threads.h"
#include "store/sha256.h"

namespace orvandex {

namespace {

constexpr std::string_view kFilmFolderMissing = ": the folder is missing";
constexpr std::string_view kNoFilmPages = ": no film pages to publish";
// The film folder's name on the host, where the site's "/" separates the parts of a path.
constexpr std::string_view kFilmFolderOnHost = "files/";

// Bytes read from a file at a time while it is hashed.
constexpr size_t kReadPiece = 64 * 1024;
// A piece of the site's files for one thread holds at least this many, so that spreading a few
// files costs no more than it saves.
constexpr size_t kLeastFilesInPiece = 16;

bool IsOwnFile(std::string_view path) {
  size_t start = 0;
  while (start <= path.size()) {
    if (path.substr(start).starts_with(kProgramNameStart)) return true;
    const size_t slash = path.find('/', start);
    if (slash == std::string_view::npos) return false;
    start = slash + 1;
  }
  return false;
}

std::string_view LeftOutReason(TreeEntry::Kind kind) {
  switch (kind) {
    case TreeEntry::Kind::kLinkOutside: return "a symbolic link that leads out of the site";
    case TreeEntry::Kind::kFolderLink: return "a link to a folder, which a publish does not follow";
    case TreeEntry::Kind::kOther:
      return "no ordinary file (a link that leads nowhere, a pipe, a device or a socket)";
    case TreeEntry::Kind::kFile: break;
  }
  return {};
}

// The entries of the tree that are sent, in path order, and why the others are not.
LocalSite SentEntries(std::vector<TreeEntry> entries) {
  std::sort(entries.begin(), entries.end(),
            [](const TreeEntry& a, const TreeEntry& b) { return a.path < b.path; });
  LocalSite site;
  for (TreeEntry& entry : entries) {
    if (IsOwnFile(entry.path)) continue;
    if (entry.kind != TreeEntry::Kind::kFile) {
      site.left_out.push_back(entry.path + ": " + std::string(LeftOutReason(entry.kind)));
      continue;
    }
    LocalFile file;
    file.path = std::move(entry.path);
    file.full_path = std::move(entry.full_path);
    file.size = entry.size;
    site.files.push_back(std::move(file));
  }
  return site;
}

// Hashes the files of one thread's piece, yielding after every kBytesBetweenYields bytes read
// (over the files, so that many small files answer a stop as soon as one large one).
class PieceHasher {
 public:
  PieceHasher(FileSystem& files, const YieldFn& yield, int total)
      : files_(files), yield_(yield), total_(total), buffer_(kReadPiece) {}

  void Hash(LocalFile& file, int index) {
    std::unique_ptr<ReadableFile> source = files_.OpenForReading(file.full_path);
    Sha256 hasher;
    uint64_t size = 0;
    while (true) {
      if (read_since_yield_ >= kBytesBetweenYields) {
        read_since_yield_ = 0;
        YieldOrStop(yield_, {YieldPoint::Stage::kInsidePage, index, total_});
      }
      const size_t got = source->Read(buffer_.data(), buffer_.size());
      if (got == 0) break;
      hasher.Update(std::string_view(buffer_.data(), got));
      size += got;
      read_since_yield_ += got;
    }
    // The bytes hashed, which the file holds now, not what the listing saw a moment before.
    file.size = size;
    file.sha256 = HexOf(hasher.Finish());
  }

 private:
  FileSystem& files_;
  const YieldFn& yield_;
  int total_;
  std::vector<char> buffer_;
  size_t read_since_yield_ = 0;
};

}  // namespace

LocalSite ReadLocalSite(const std::u16string& root_folder, FileSystem& files,
                        const YieldFn& yield) {
  RequireFolder(root_folder, files);
  const std::u16string film_folder = FilmFolder(root_folder);
  // "<ROOT>files": the film folder as messages name it, without its final separator.
  const std::string film_folder_name = Utf8(film_folder.substr(0, film_folder.size() - 1));
  if (!files.FolderExists(film_folder)) {
    throw Error(film_folder_name + std::string(kFilmFolderMissing));
  }
  LocalSite site = SentEntries(ListFileTree(root_folder));
  const bool has_film_pages =
      std::any_of(site.files.begin(), site.files.end(),
                  [](const LocalFile& file) { return file.path.starts_with(kFilmFolderOnHost); });
  if (!has_film_pages) throw Error(film_folder_name + std::string(kNoFilmPages));

  RunThreads threads;
  const int total = static_cast<int>(site.files.size());
  ForEachPiece(ThreadsOfRun(),
               PieceBounds(site.files.size(), kLeastFilesInPiece, site.files.size()),
               [&](size_t begin, size_t end) {
                 PieceHasher hasher(files, yield, total);
                 for (size_t k = begin; k < end; ++k) {
                   hasher.Hash(site.files[k], static_cast<int>(k));
                 }
               });
  return site;
}

Manifest ManifestOf(const LocalSite& site) {
  Manifest manifest;
  for (const LocalFile& file : site.files) {
    manifest.emplace_hint(manifest.end(), file.path, PublishedFile{file.size, file.sha256});
  }
  return manifest;
}

}  // namespace orvandex
