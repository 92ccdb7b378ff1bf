// PageRecall: what one run of a command knows of the film pages from the site's digest. It lists
// the film folder with stamps into the film table, tells for each page whether its stamp shows
// it unchanged since the last run that succeeded (its remembered section then stands for it),
// gathers the new digest while the pages are read, and saves it once the run's outputs are in
// place. Lives as long as the run, which holds the site's lock meanwhile.
//
// Threads: UnchangedSection, Remembered, stamp, TakeStamp, KeepRemembered and KeepRead may be
// called from the reading pass's workers at once, each row by one thread; the rest from the run's
// thread.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/film_table.h"
#include "catalog/yield.h"
#include "platform/env.h"
#include "store/site_digest.h"

namespace orvandex {

// Whether a run uses the site's digest, or ignores it and reads every page (it writes a new one
// either way).
enum class DigestUse { kUse, kIgnore };

// How a PageRecall begins: with the whole digest taken apart, or first with a glance at it, by
// which UnchangedOutcome() tells an unchanged run before any entry of a page is made.
enum class RecallStart { kWhole, kOutcomeFirst };

class PageRecall {
 public:
  // Lists the film folder under `root_folder` into `films` as ScanFilmFolder does (the same
  // rows, order and errors) and, unless `full`, reads the site's digest; `section` is the
  // command's own. `left_out`, when not null, gets the film folder's entries that are no film
  // page (ScanStampedFilmFolder). Throws what ScanFilmFolder throws; a digest that cannot be used
  // is no error. REQUIRES: the run holds the site's lock; `films` outlives this object.
  PageRecall(const std::u16string& root_folder, const Env& env, FilmTable& films,
             DigestSection section, bool full, RecallStart start = RecallStart::kWhole,
             std::vector<FileSystem::Entry>* left_out = nullptr);
  ~PageRecall();
  PageRecall(const PageRecall&) = delete;
  PageRecall& operator=(const PageRecall&) = delete;

  // With kOutcomeFirst, called once, before any other call but stamp(): true iff the outputs
  // of the command stand as its last run left them, and take(summary) took that run's summary
  // (DigestOutcome::summary; false from it: a damaged one). They stand when the film pages are
  // the digest's (the same names in the same order, each unchanged by its stamp and not racy,
  // or else read and found to have its remembered size and hash), every written page for which
  // `ours` is true is there unchanged by its stamp, as many as that run wrote, and
  // `inputs_hash` is that run's. The pages are read (an export rewrote them with their own
  // bytes) only when no page's size changed, and the reading stops at the first page whose
  // bytes differ; it yields as the reading pass does, and each page it found the same counts
  // as read and is not opened again. When false, the whole digest is taken apart, as kWhole
  // does at once, and the run goes on as any other.
  bool UnchangedOutcome(uint64_t inputs_hash,
                        const std::function<bool(const std::u16string&)>& ours,
                        const std::function<bool(std::string_view summary)>& take,
                        const YieldFn& yield);
  // After UnchangedOutcome gave true: saves the digest with the new stamps of the pages that it
  // read, every outcome and written page kept, as Save does; nothing when it read none.
  void SaveKeptOutcome(const std::function<bool(const std::u16string&)>& ours) noexcept;

  // The command's remembered section of row i's page when every field of its stamp that the
  // volume lets count equals the remembered one and the page is not racy (modified within a
  // time-stamp tick of the digest's taking); null otherwise, and the page is then read.
  const std::string* UnchangedSection(int i) const;
  // What the digest remembers of row i's page by its name, whatever its stamp; null for none.
  const DigestFilmPage* Remembered(int i) const;
  // Row i's stamp as the listing gave it.
  const FileStamp& stamp(int i) const { return stamps_[i]; }

  // Before any page is opened: the first call takes the moment that the new digest stands
  // for (TakeDigestStamp), so that a page changed after its reading, within the tick of its
  // stamp, is racy by it.
  void TakeStamp();
  // Row i's page was taken from its remembered section, unopened.
  void KeepRemembered(int i);
  // Row i's page was opened and read: `hash` of all its bytes, and `section`, what the command
  // took from it. The other commands' remembered sections stay when `hash` is the remembered
  // one, and go otherwise.
  void KeepRead(int i, const PageHash& hash, std::string section);

  // The film pages opened so far.
  int read_count() const { return read_count_.load(); }

  // The digest that the run uses (null without one), and what the stamps of the film folder's
  // volume are worth.
  const SiteDigest* digest() const { return old_ ? &*old_ : nullptr; }
  const VolumeTraits& traits() const { return traits_; }
  DigestSection section() const { return section_; }

  // Saves the new digest, once every output of the run is in place: each film page with its
  // stamp from the listing, the written pages that `written` gives (this run's, stamped in
  // place), and the remembered written pages that `kept_from_others` says another command
  // wrote. An unchanged run (no page read, the same pages, and `outputs_known`: every output
  // found unchanged through the digest) keeps the digest as it is. Never throws and never fails
  // the run: a digest that cannot be made or written is removed, so that no stale one stays.
  // A written page stamped within a time-stamp tick of the saving is left out of it, since a
  // change made to it later in that tick would not show in its stamp; so every written page
  // that a digest keeps is compared by its stamp alone.
  void Save(const std::function<std::vector<DigestWrittenPage>()>& written, bool outputs_known,
            const std::function<bool(const std::u16string&)>& kept_from_others) noexcept;
  // Save, keeping `outcome` as the command's, when `written` gives as many pages as
  // outcome.written_count says (every page of the run is stamped in place). The other
  // commands' outcomes stay only when the pages are the digest's, in its order, each unchanged
  // by its stamp or read with the remembered hash.
  void Save(const std::function<std::vector<DigestWrittenPage>()>& written, bool outputs_known,
            const std::function<bool(const std::u16string&)>& kept_from_others,
            const DigestOutcome& outcome) noexcept;

 private:
  // How row i's entry of the new digest is made: from its remembered entry (its page unopened,
  // or read and found the same as remembered), or from its reading.
  enum class Source : unsigned char { kNone, kRemembered, kSameBytes, kRead };
  void TakeApart();
  void MatchRemembered();
  bool WrittenPagesUnchanged(const std::vector<DigestWrittenPage>& written, uint32_t count,
                             const std::function<bool(const std::u16string&)>& ours) const;
  // Row i's remembered entry, when its stamp shows its page unchanged and not racy.
  const DigestFilmPage* UnchangedByStamp(int i) const;
  // True iff every row's page is unchanged by its stamp or reads as its remembered bytes; those
  // read become kSameBytes. REQUIRES: the digest taken apart, with the rows its pages in order.
  bool SameBytesAsRemembered(const YieldFn& yield);
  // True iff the rows are the digest's pages, in its order, each taken from the digest or read
  // with the remembered hash: the pages hold what the digest's entries say.
  bool SameContents() const;
  bool Unchanged(bool outputs_known) const;
  DigestFilmView EntryOf(int i) const;
  void SaveDigest(std::vector<DigestWrittenPage> written,
                  const std::function<bool(const std::u16string&)>& kept_from_others,
                  const DigestOutcome& outcome);

  std::u16string root_folder_;
  FileSystem& files_;
  const FilmTable& films_;
  DigestSection section_;
  VolumeTraits traits_;
  DigestHeader header_;
  // The digest's bytes and their glance, until the digest is taken apart into old_.
  std::optional<std::string> bytes_;
  std::optional<DigestGlance> glance_;
  std::optional<SiteDigest> old_;
  std::vector<FileStamp> stamps_;  // by row, index 0 unused
  std::vector<int> remembered_;    // by row: the index of its entry in old_->films, or -1
  bool same_pages_ = false;        // the rows are the digest's pages, in its order
  // By row: how its entry of the new digest is made, and for a page read, its hash and section.
  std::vector<Source> source_;
  std::vector<PageHash> hashes_;
  std::vector<std::string> sections_;
  std::atomic<int> read_count_{0};
  // The moment the new digest stands for, taken once the film folder was listed and before the
  // first page was opened; none: the run keeps no digest.
  std::once_flag stamp_taken_;
  std::optional<int64_t> taken_ns_;
};

}  // namespace orvandex
