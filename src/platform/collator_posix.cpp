#include "platform/collator.h"

#include <unicode/coleitr.h>
#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/tblcoll.h>
#include <unicode/uchar.h>
#include <unicode/ucol.h>
#include <unicode/uniset.h>
#include <unicode/usetiter.h>
#include <unicode/uvernum.h>

#include <atomic>
#include <cstdint>
#include <limits>
#include <string>
#include <thread>

#include "platform/collation_locale.h"
#include "platform/error.h"

namespace orvandex {

namespace {

int32_t Length(std::u16string_view text) {
  if (text.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
    throw Error("a text of " + std::to_string(text.size()) + " characters is too long to compare");
  }
  return static_cast<int32_t>(text.size());
}

// The collation classes of single characters, for telling most pairs of texts equal or unequal
// without running the full comparison. A character is simple when it gives exactly one collation
// element with a primary weight, starts no contraction, takes part in no context rule and
// combines with nothing; its class is the primary and secondary weight of that element. Two
// texts of simple characters then compare as their classes do, character by character: equal
// iff they have the same length and the same class at every place. Where the classes of the
// first places differ, the texts are unequal even if a character that is not simple follows,
// since every character before it gave exactly one element of the same weights; and where one
// text ends and the other goes on with a simple character, the longer one has a primary weight
// more.
//
// Finding the characters that start contractions takes the collator's whole data (some
// milliseconds), so it runs on a thread of its own from the start; until it is done, every
// comparison runs in full.
class CharacterClasses {
 public:
  explicit CharacterClasses(const icu::Collator& collator) : collator_(collator) {
    UErrorCode status = U_ZERO_ERROR;
    // Numbers read as numbers, or punctuation ignored, would break the one-character view.
    const bool usable =
        collator.getAttribute(UCOL_NUMERIC_COLLATION, status) == UCOL_OFF &&
        collator.getAttribute(UCOL_ALTERNATE_HANDLING, status) == UCOL_NON_IGNORABLE &&
        U_SUCCESS(status) && dynamic_cast<const icu::RuleBasedCollator*>(&collator);
    if (usable) finder_ = std::thread([this] { FindCharactersInContractions(); });
  }
  ~CharacterClasses() {
    if (finder_.joinable()) finder_.join();
  }
  CharacterClasses(const CharacterClasses&) = delete;
  CharacterClasses& operator=(const CharacterClasses&) = delete;

  Collator::Glance EqualAtAGlance(std::u16string_view a, std::u16string_view b) const {
    if (!ready_.load(std::memory_order_acquire)) return Collator::Glance::kUnknown;
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
      const uint32_t ca = ClassOf(a[i]);
      const uint32_t cb = a[i] == b[i] ? ca : ClassOf(b[i]);
      if (ca == kNotSimple || cb == kNotSimple) return Collator::Glance::kUnknown;
      if (ca != cb) return Collator::Glance::kUnequal;
    }
    if (a.size() == b.size()) return Collator::Glance::kEqual;
    // One text goes on after the other ends. When its next character is simple, it has one
    // primary weight more than the other text has in all: unequal, whatever follows.
    const char16_t next = a.size() > n ? a[n] : b[n];
    return ClassOf(next) == kNotSimple ? Collator::Glance::kUnknown : Collator::Glance::kUnequal;
  }

 private:
  static constexpr uint32_t kUnknown = 0;
  static constexpr uint32_t kNotSimple = 1;
  static constexpr uint32_t kSimpleMark = 0x80000000;  // set in every class of a simple character

  void FindCharactersInContractions() {
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeSet contractions;
    ucol_getContractionsAndExpansions(collator_.toUCollator(), contractions.toUSet(), nullptr,
                                      /*addPrefixes=*/true, &status);
    if (U_FAILURE(status)) return;  // never ready: every comparison runs in full
    class_of_unit_ = std::make_unique<std::atomic<uint32_t>[]>(0x10000);
    for (uint32_t c = 0; c < 0x10000; ++c) class_of_unit_[c].store(kUnknown);
    // Every character of every contraction and context rule, not only the first.
    icu::UnicodeSetIterator it(contractions);
    while (it.next()) {
      const icu::UnicodeString text =
          it.isString() ? it.getString()
                        : icu::UnicodeString(static_cast<UChar32>(it.getCodepoint()));
      for (int32_t k = 0; k < text.length(); ++k) class_of_unit_[text.charAt(k)].store(kNotSimple);
    }
    ready_.store(true, std::memory_order_release);
  }

  // The class of `c`, worked out on first use; kNotSimple when it is not simple.
  uint32_t ClassOf(char16_t c) const {
    std::atomic<uint32_t>& known = class_of_unit_[c];
    const uint32_t value = known.load(std::memory_order_relaxed);
    if (value != kUnknown) return value;
    const uint32_t found = Classify(c);
    known.store(found, std::memory_order_relaxed);
    return found;
  }

  uint32_t Classify(char16_t c) const {
    if (U16_IS_SURROGATE(c) || u_getCombiningClass(c) != 0) return kNotSimple;
    const auto& rules = static_cast<const icu::RuleBasedCollator&>(collator_);
    const icu::UnicodeString text(static_cast<UChar>(c));
    std::unique_ptr<icu::CollationElementIterator> elements(
        rules.createCollationElementIterator(text));
    if (!elements) return kNotSimple;
    UErrorCode status = U_ZERO_ERROR;
    const int32_t first = elements->next(status);
    const int32_t second = elements->next(status);
    if (U_FAILURE(status) || first == icu::CollationElementIterator::NULLORDER ||
        second != icu::CollationElementIterator::NULLORDER ||
        icu::CollationElementIterator::primaryOrder(first) == 0) {
      return kNotSimple;
    }
    return kSimpleMark |
           (static_cast<uint32_t>(icu::CollationElementIterator::primaryOrder(first)) << 8) |
           static_cast<uint32_t>(icu::CollationElementIterator::secondaryOrder(first));
  }

  const icu::Collator& collator_;
  std::atomic<bool> ready_{false};
  // The collation class of each UTF-16 unit: kUnknown until it is first used, kNotSimple for a
  // unit of a contraction or one that sorts by more than one element, or its class.
  std::unique_ptr<std::atomic<uint32_t>[]> class_of_unit_;
  std::thread finder_;
};

// An ICU collator at secondary strength (letter case ignored, accents and Ё/Е kept apart) and
// without the locale's script reordering, so digits, Latin and Cyrillic come in that order in
// every locale. ICU's compare and getSortKey may run on one const collator from many threads.
class IcuCollator : public Collator {
 public:
  explicit IcuCollator(const std::string& locale_name) : locale_name_(locale_name) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale =
        locale_name.empty() ? icu::Locale::getRoot() : icu::Locale(locale_name.c_str());
    collator_.reset(icu::Collator::createInstance(locale, status));
    if (U_SUCCESS(status)) {
      collator_->setStrength(icu::Collator::SECONDARY);
      const int32_t no_reordering[] = {UCOL_REORDER_CODE_NONE};
      collator_->setReorderCodes(no_reordering, 1, status);
    }
    if (U_FAILURE(status)) {
      throw Error("the collation of the locale \"" + locale_name +
                  "\" cannot be opened: " + u_errorName(status));
    }
    classes_ = std::make_unique<CharacterClasses>(*collator_);
  }

  Glance EqualAtAGlance(std::u16string_view a, std::u16string_view b) const override {
    return classes_->EqualAtAGlance(a, b);
  }

  int Compare(std::u16string_view a, std::u16string_view b) const override {
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult result =
        collator_->compare(a.data(), Length(a), b.data(), Length(b), status);
    if (U_FAILURE(status))
      throw Error(std::string("texts cannot be compared: ") + u_errorName(status));
    return result == UCOL_LESS ? -1 : result == UCOL_GREATER ? 1 : 0;
  }

  std::string SortKey(std::u16string_view text) const override {
    uint8_t small[256];
    const int32_t length = Length(text);
    int32_t needed = collator_->getSortKey(text.data(), length, small, sizeof small);
    std::string key;
    if (needed <= static_cast<int32_t>(sizeof small)) {
      key.assign(reinterpret_cast<const char*>(small), static_cast<size_t>(needed));
    } else {
      key.resize(static_cast<size_t>(needed));
      needed = collator_->getSortKey(text.data(), length, reinterpret_cast<uint8_t*>(key.data()),
                                     needed);
      key.resize(static_cast<size_t>(needed));
    }
    if (needed == 0) throw Error("a sort key cannot be made");
    // ICU ends the key with a zero byte, the only zero in it; without it the order stays the same.
    key.pop_back();
    return key;
  }

  std::string Identity() const override {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale actual = collator_->getLocale(ULOC_ACTUAL_LOCALE, status);
    UVersionInfo version{};
    collator_->getVersion(version);
    std::string identity = std::string("ICU ") + U_ICU_VERSION + " " +
                           (U_SUCCESS(status) ? actual.getName() : "?") + " " + locale_name_;
    for (const uint8_t part : version) identity += "." + std::to_string(part);
    return identity;
  }

 private:
  std::string locale_name_;
  std::unique_ptr<icu::Collator> collator_;
  std::unique_ptr<CharacterClasses> classes_;  // after collator_: goes first
};

}  // namespace

std::unique_ptr<Collator> Collator::FromEnvironment() { return ForLocale(CollationLocaleName()); }

std::unique_ptr<Collator> Collator::ForLocale(const std::string& locale_name) {
  return std::make_unique<IcuCollator>(locale_name);
}

}  // namespace orvandex
