#include "publish/publish_run.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <set>
#include <string_view>

#include "catalog/site_run_lock.h"
#include "platform/run_threads.h"
#include "publish/connection_pool.h"
#include "publish/local_site.h"
#include "publish/manifest.h"
#include "publish/published_hashes.h"
#include "store/content_hash.h"
#include "store/sha256.h"

namespace orvandex {

namespace {

using Connection = ConnectionPool::Connection;

// The new manifest's name while it goes; renamed onto the manifest as the last step.
constexpr std::string_view kNewManifestName = ".orvandex-published-new.tmp";
// How every temporary name that the program writes on the host ends.
constexpr std::string_view kHostTempSuffix = ".tmp";
// The most connections a publish opens at once.
constexpr size_t kMostConnections = 4;
// How the marker names the publish folder itself.
constexpr std::string_view kRootInMarker = ".";

// Bytes in memory, read as a file: the marker and the manifest.
class BytesFile : public ReadableFile {
 public:
  explicit BytesFile(std::string_view bytes) : rest_(bytes) {}
  size_t Read(char* buffer, size_t size) override {
    const size_t n = std::min(size, rest_.size());
    if (n > 0) std::memcpy(buffer, rest_.data(), n);
    rest_.remove_prefix(n);
    return n;
  }

 private:
  std::string_view rest_;
};

// A file whose bytes are hashed as they are read, so that what was sent is known to be what was
// hashed when the plan was made.
class HashingFile : public ReadableFile {
 public:
  explicit HashingFile(ReadableFile& inner) : inner_(inner) {}
  size_t Read(char* buffer, size_t size) override {
    const size_t n = inner_.Read(buffer, size);
    hash_.Update(std::string_view(buffer, n));
    return n;
  }
  std::string Hex() { return HexOf(hash_.Finish()); }

 private:
  ReadableFile& inner_;
  Sha256 hash_;
};

const std::function<void(uint64_t)> kNoCount = [](uint64_t) {};

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string PathIn(const std::string& folder, std::string_view name) {
  return folder.empty() ? std::string(name) : folder + "/" + std::string(name);
}

// An entry of a listing by its name alone: some servers give the folder too.
std::string_view NameOf(std::string_view entry) {
  const size_t slash = entry.rfind('/');
  return slash == std::string_view::npos ? entry : entry.substr(slash + 1);
}

bool IsHostTempName(std::string_view name) {
  return name.size() > kHostTempPrefix.size() + kHostTempSuffix.size() &&
         name.starts_with(kHostTempPrefix) && name.ends_with(kHostTempSuffix);
}

// "<folder>/.orvandex-<16 hex digits>.tmp": one name per file, the same in every publish, so
// that a file sent again after a stop reuses it.
std::string TempPathOf(const std::string& path) {
  constexpr char kDigits[] = "0123456789abcdef";
  const uint64_t hash = ContentHash(path);
  std::string name(kHostTempPrefix);
  for (int shift = 60; shift >= 0; shift -= 4) name += kDigits[(hash >> shift) & 0xF];
  return PathIn(FolderOf(path), name + std::string(kHostTempSuffix));
}

// Renames `from` onto `to`; where the host refuses to rename onto an existing file, removes
// `to` first (the host then lacks the file for a moment), and from then on does so at once on
// this connection.
void PutInPlace(Connection& connection, const std::string& from, const std::string& to,
                const std::string& host_name) {
  if (!connection.rename_refused) {
    if (connection.host->Rename(from, to) == Host::Renamed::kDone) return;
    connection.rename_refused = true;
  }
  connection.host->Remove(to);
  if (connection.host->Rename(from, to) == Host::Renamed::kRefused) {
    throw HostError(HostError::Kind::kNameRefused,
                    host_name + ": " + to + ": the host refuses to rename " + from + " onto it");
  }
}

void StoreBytes(Host& host, const std::string& path, std::string_view bytes) {
  BytesFile source(bytes);
  host.Store(path, source, kNoCount);
}

// What the workers have done so far, read by the run's thread for the progress.
struct Done {
  std::atomic<size_t> files{0};
  std::atomic<uint64_t> bytes{0};
};

// Sends one file under its temporary name, checks that its bytes are still the ones the plan
// hashed, and renames it over its target.
void SendFile(Connection& connection, const LocalFile& file, FileSystem& files,
              const std::string& host_name, Done& done) {
  const std::string temp_path = TempPathOf(file.path);
  const std::unique_ptr<ReadableFile> source = files.OpenForReading(file.full_path);
  HashingFile hashing(*source);
  uint64_t counted = 0;
  try {
    connection.host->Store(temp_path, hashing, [&](uint64_t sent) {
      if (sent <= counted) return;
      done.bytes += sent - counted;
      counted = sent;
    });
  } catch (const HostError& failure) {
    // Told of the file itself, the name the user knows, not of its temporary name.
    throw failure.OfFile(file.path);
  }
  if (hashing.Hex() != file.sha256) {
    connection.host->Remove(temp_path);
    throw Error(file.path + ": changed while it was being published; publish again");
  }
  PutInPlace(connection, temp_path, file.path, host_name);
  if (counted < file.size) done.bytes += file.size - counted;
  ++done.files;
}

void GuardDeletes(const PublishPlan& plan, size_t max_deletes, const std::string& host_name) {
  if (plan.deletes.size() <= max_deletes) return;
  throw Error(host_name + ": the publish would delete " + std::to_string(plan.deletes.size()) +
              " files, more than --max-deletes " + std::to_string(max_deletes) +
              "; nothing was sent");
}

// The marker's text: the folders that the plan sends into, and the publish folder itself, where
// the new manifest goes.
std::string MarkerText(const PublishPlan& plan) {
  std::set<std::string> folders{std::string(kRootInMarker)};
  for (const std::vector<PlannedSend>& wave : plan.waves) {
    for (const PlannedSend& send : wave) {
      const std::string folder = FolderOf(send.file->path);
      if (!folder.empty()) folders.insert(folder);
    }
  }
  std::string text;
  for (const std::string& folder : folders) text += folder + "\n";
  return text;
}

// True iff `folder` is a folder that a marker this program wrote may name: a relative path of
// ordinary names, so that a marker someone else wrote leads the clean-up nowhere else.
bool IsMarkerFolder(std::string_view folder) {
  if (folder == kRootInMarker) return true;
  if (folder.empty()) return false;
  size_t start = 0;
  while (start <= folder.size()) {
    size_t end = folder.find('/', start);
    if (end == std::string_view::npos) end = folder.size();
    const std::string_view part = folder.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  return std::none_of(folder.begin(), folder.end(),
                      [](char c) { return c == '\\' || static_cast<unsigned char>(c) < 0x20; });
}

// Removes the temporary files that a stopped publish left in the folders its marker names.
size_t CleanUp(Host& host, std::string_view marker, const YieldFn& yield) {
  size_t removed = 0;
  size_t start = 0;
  while (start < marker.size()) {
    size_t end = marker.find('\n', start);
    if (end == std::string_view::npos) end = marker.size();
    const std::string_view line = marker.substr(start, end - start);
    start = end + 1;
    if (!IsMarkerFolder(line)) continue;
    const std::string folder = line == kRootInMarker ? std::string() : std::string(line);
    for (const std::string& entry : host.ListFolder(folder)) {
      const std::string_view name = NameOf(entry);
      if (!IsHostTempName(name)) continue;
      host.Remove(PathIn(folder, name));
      ++removed;
    }
    YieldOrStop(yield, {YieldPoint::Stage::kFilmPage, 0, 0});
  }
  return removed;
}

// The files in the site's folders on the host that the site does not have and that are not the
// program's own, in path order. A listing gives folders' names too, and cannot always tell them
// from files: an entry named like a folder of the site is taken for that folder. A folder is
// listed only when the listing of the one above it shows it.
std::vector<std::string> NeverPublished(Host& host, const LocalSite& site) {
  std::set<std::string> local_files;
  std::set<std::string> local_folders{std::string()};
  for (const LocalFile& file : site.files) {
    local_files.insert(file.path);
    for (size_t slash = file.path.find('/'); slash != std::string::npos;
         slash = file.path.find('/', slash + 1)) {
      local_folders.insert(file.path.substr(0, slash));
    }
  }
  std::set<std::string> on_host{std::string()};
  std::vector<std::string> found;
  // A folder comes after the one above it in this order.
  for (const std::string& folder : local_folders) {
    if (!on_host.contains(folder)) continue;
    for (const std::string& entry : host.ListFolder(folder)) {
      const std::string_view name = NameOf(entry);
      if (name.empty() || name == "." || name == ".." || name.starts_with(kProgramNameStart))
        continue;
      const std::string path = PathIn(folder, name);
      if (local_folders.contains(path)) {
        on_host.insert(path);
      } else if (!local_files.contains(path)) {
        found.push_back(path);
      }
    }
  }
  std::sort(found.begin(), found.end());
  return found;
}

// The steps of a publish after the plan is made, against the host.
class PublishRun {
 public:
  PublishRun(const std::string& host_name, const Env& env, const YieldFn& yield,
             const std::function<void(const PublishProgress&)>& progress, ConnectionPool& pool,
             PublishSummary& summary)
      : env_(env),
        yield_(yield),
        progress_(progress),
        pool_(pool),
        summary_(summary),
        host_name_(host_name) {}

  void SendWaves() {
    for (const std::vector<PlannedSend>& wave : summary_.plan.waves) {
      pool_.Spread(
          wave.size(),
          [&](Connection& connection, size_t k) {
            SendFile(connection, *wave[k].file, env_.files, host_name_, done_);
          },
          [&] { Poll(); });
    }
    summary_.sent = done_.files;
  }

  void Delete() {
    const std::vector<std::string>& deletes = summary_.plan.deletes;
    std::atomic<size_t> deleted{0};
    pool_.Spread(
        deletes.size(),
        [&](Connection& connection, size_t k) {
          connection.host->Remove(deletes[k]);
          ++deleted;
        },
        [&] { Poll(); });
    summary_.deleted = deleted;
  }

  // The commit point: the new manifest takes the old one's place, and the marker goes.
  void Commit() {
    Poll();
    Connection& connection = pool_.first();
    StoreBytes(*connection.host, std::string(kNewManifestName), FormatManifest(summary_.plan.next));
    PutInPlace(connection, std::string(kNewManifestName), std::string(kManifestName), host_name_);
    connection.host->Remove(std::string(kPublishingMarkerName));
  }

 private:
  // On the run's thread: the progress so far, and whether to go on.
  void Poll() {
    const PublishPlan& plan = summary_.plan;
    const PublishProgress now{done_.files, plan.send_count, done_.bytes, plan.send_bytes};
    if (progress_) progress_(now);
    YieldOrStop(yield_, {YieldPoint::Stage::kFilmPage, static_cast<int>(now.files_done),
                         static_cast<int>(now.files_total)});
  }

  const Env& env_;
  const YieldFn& yield_;
  const std::function<void(const PublishProgress&)>& progress_;
  ConnectionPool& pool_;
  PublishSummary& summary_;
  const std::string host_name_;
  Done done_;
};

}  // namespace

PublishSummary Publish(const PublishRequest& request, const Env& env, const YieldFn& yield,
                       const std::function<void(const PublishProgress&)>& progress) {
  const RunThreads threads;
  // Held to the end: the files hashed are all from one run, and no run changes them meanwhile.
  const LockedSite locked = LockSiteForRun(request.root_folder, env.files, yield);
  const std::string host_name = request.login.address.Name();
  PublishSummary summary;
  PublishedHashes known(request.root_folder, env);
  summary.site = ReadLocalSite(request.root_folder, env.files, yield, &known);

  ConnectionPool pool(request.login, std::clamp<size_t>(request.connections, 1, kMostConnections));
  Host& host = *pool.first().host;
  std::optional<Manifest> previous;
  if (const std::optional<std::string> text = host.Fetch(std::string(kManifestName))) {
    previous = ParseManifest(*text, host_name);
  }
  summary.plan = MakePublishPlan(summary.site, previous);
  GuardDeletes(summary.plan, request.max_deletes, host_name);
  // A publish with nothing to send costs the manifest's download alone: it does not look for
  // the marker. What a stopped publish left (hidden files, under names no reader follows) then
  // waits for the next publish that changes something; a stopped publish leaves the old
  // manifest, so the next one has something to send unless the site went back to its old bytes.
  // The hashes are kept once the publish has done all it was asked, a dry run's too.
  if (request.dry_run || summary.plan.empty()) {
    known.Save(summary.site);
    return summary;
  }
  if (const std::optional<std::string> marker = host.Fetch(std::string(kPublishingMarkerName))) {
    summary.cleaned_up = CleanUp(host, *marker, yield);
  }
  if (summary.plan.first_publish) summary.never_published = NeverPublished(host, summary.site);

  StoreBytes(host, std::string(kPublishingMarkerName), MarkerText(summary.plan));
  PublishRun run(host_name, env, yield, progress, pool, summary);
  run.SendWaves();
  run.Delete();
  run.Commit();
  known.Save(summary.site);
  return summary;
}

}  // namespace orvandex
