#include "publish/published_hashes.h"

#include "catalog/digest_header.h"
#include "catalog/folder_scan.h"
#include "publish/local_site.h"

namespace orvandex {

namespace {

// The published section of `site`: each file read with a stamp that still gives the size read
// (a file that changed between its stamp and its reading is left out), by the moment its
// listing stood for.
DigestPublished PublishedOf(const LocalSite& site) {
  DigestPublished published;
  published.taken_ns = *site.listed_ns;
  published.files.reserve(site.files.size());
  for (const LocalFile& file : site.files) {
    if (!file.stamp || file.stamp->size != file.size) continue;
    const std::optional<Sha256::Digest> sha256 = DigestOfHex(file.sha256);
    if (!sha256) continue;
    published.files.push_back({file.path, *file.stamp, *sha256});
  }
  return published;
}

}  // namespace

PublishedHashes::PublishedHashes(const std::u16string& root_folder, const Env& env) noexcept
    : files_(env.files) {
  try {
    root_folder_ = root_folder;
    header_ = SiteDigestHeader(root_folder, env, env.files.TraitsOfVolume(FilmFolder(root_folder)));
    // Stamped before it is read: a digest written after that has another stamp.
    file_stamp_ = SiteDigestFileStamp(root_folder, files_);
    if (file_stamp_) bytes_ = ReadSiteDigestBytes(root_folder, header_, files_);
    if (bytes_) glance_ = GlanceAtSiteDigest(*bytes_, header_);
    if (!glance_) return;
    std::optional<DigestPublished> published = TakePublished(*glance_);
    if (!published) return;
    published_ = std::move(*published);
    by_path_.reserve(published_.files.size());
    for (const DigestPublishedFile& file : published_.files) by_path_.emplace(file.path, &file);
  } catch (...) {
    // No memory for it: nothing known, and nothing saved over the digest.
    by_path_.clear();
    root_folder_.clear();
  }
}

const Sha256::Digest* PublishedHashes::Known(std::string_view path, const FileStamp& now,
                                             const VolumeTraits& traits) const {
  const auto found = by_path_.find(path);
  if (found == by_path_.end()) return nullptr;
  const DigestPublishedFile& kept = *found->second;
  if (!SameStamp(now, kept.stamp, traits)) return nullptr;
  if (IsRacy(kept.stamp.modified_ns, published_.taken_ns, traits)) return nullptr;
  return &kept.sha256;
}

void PublishedHashes::Save(const LocalSite& site) noexcept {
  try {
    if (root_folder_.empty() || !site.listed_ns) return;
    // Only over the digest that was read: a writing run's newer digest stays as it is.
    if (SiteDigestFileStamp(root_folder_, files_) != file_stamp_) return;
    const DigestPublished published = PublishedOf(site);
    if (bytes_ && glance_) {
      PlaceSiteDigestBytes(root_folder_, WithPublished(*bytes_, *glance_, published), files_);
      return;
    }
    // No digest to keep: one that knows no film page, so that a writing run reads every page.
    SiteDigest digest;
    digest.header = header_;
    digest.published = published;
    PlaceSiteDigestBytes(root_folder_, SiteDigestBytes(digest), files_);
  } catch (...) {
    // The digest stays as it was; the next publish hashes what this one could not keep.
  }
}

}  // namespace orvandex
