#include "publish/local_site.h"

#include <algorithm>
#include <map>
#include <unordered_map>

#include "catalog/folder_scan.h"
#include "catalog/site_layout.h"
#include "platform/codec.h"
#include "platform/error.h"
#include "platform/file_tree.h"
#include "platform/parallel.h"
#include "platform/paths.h"
#include "platform/run_threads.h"
#include "publish/published_hashes.h"
#include "store/digest_stamp.h"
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

// The folder of a file's full path, up to and including its last separator in the platform's
// form (on POSIX a "\\" is part of a name).
std::u16string FolderOfFile(const std::u16string& full_path) {
  const size_t separator =
      NativePathForm() == PathForm::kPosix ? full_path.rfind(u'/') : full_path.find_last_of(u"\\/");
  return separator == std::u16string::npos ? std::u16string() : full_path.substr(0, separator + 1);
}

// The stamps of the ordinary files of one folder's stamped listing, by name; none when the
// folder cannot be listed so (its files are then stamped one by one).
std::unordered_map<std::u16string, FileStamp> StampsIn(const std::u16string& folder,
                                                       FileSystem& files) {
  std::unordered_map<std::u16string, FileStamp> stamps;
  try {
    for (FileSystem::StampedEntry& listed : files.ListStampedEntries(folder)) {
      if (listed.entry.kind != FileSystem::EntryKind::kOrdinaryFile) continue;
      stamps.emplace(std::move(listed.entry.name), listed.stamp);
    }
  } catch (const Error&) {
    stamps.clear();
  }
  return stamps;
}

// Stamps each file of `site` from one stamped listing of its folder (a file that the listing
// gives no stamp, a hidden one, by itself) and takes the hash that `known` keeps for it where its
// stamp lets it; true in `unread` for each such file.
void StampAndRecall(LocalSite& site, FileSystem& files, const PublishedHashes& known,
                    std::vector<bool>& unread) {
  std::map<std::u16string, std::vector<size_t>> by_folder;
  for (size_t k = 0; k < site.files.size(); ++k) {
    by_folder[FolderOfFile(site.files[k].full_path)].push_back(k);
  }
  for (const auto& [folder, members] : by_folder) {
    const VolumeTraits traits = files.TraitsOfVolume(folder);
    const std::unordered_map<std::u16string, FileStamp> stamps = StampsIn(folder, files);
    for (const size_t k : members) {
      LocalFile& file = site.files[k];
      const auto found = stamps.find(file.full_path.substr(folder.size()));
      if (found != stamps.end()) {
        file.stamp = found->second;
      } else {
        try {
          file.stamp = files.StampOf(file.full_path);
        } catch (const Error&) {
          continue;  // read and hashed, and not kept
        }
      }
      if (const Sha256::Digest* sha256 = known.Known(file.path, *file.stamp, traits)) {
        file.sha256 = HexOf(*sha256);
        file.size = file.stamp->size;
        unread[k] = true;
      }
    }
  }
}

}  // namespace

LocalSite ReadLocalSite(const std::u16string& root_folder, FileSystem& files, const YieldFn& yield,
                        const PublishedHashes* known) {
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
  std::vector<bool> unread(site.files.size(), false);
  if (known) {
    StampAndRecall(site, files, *known, unread);
    // Taken once every file is stamped and before any is read: a file changed after its reading,
    // within the tick of its stamp, is racy by it.
    site.listed_ns = TakeDigestStamp(root_folder, files);
  }
  std::vector<size_t> to_read;
  for (size_t k = 0; k < site.files.size(); ++k) {
    if (!unread[k]) to_read.push_back(k);
  }
  site.read_count = to_read.size();
  const int total = static_cast<int>(site.files.size());
  ForEachPiece(ThreadsOfRun(), PieceBounds(to_read.size(), kLeastFilesInPiece, to_read.size()),
               [&](size_t begin, size_t end) {
                 PieceHasher hasher(files, yield, total);
                 for (size_t k = begin; k < end; ++k) {
                   hasher.Hash(site.files[to_read[k]], static_cast<int>(to_read[k]));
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
