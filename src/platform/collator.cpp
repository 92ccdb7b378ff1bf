#include "platform/collator.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/ucol.h>

#include <cstdint>
#include <limits>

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

// An ICU collator at secondary strength (letter case ignored, accents and Ё/Е kept apart) and
// without the locale's script reordering, so digits, Latin and Cyrillic come in that order in
// every locale. ICU's compare and getSortKey may run on one const collator from many threads.
class IcuCollator : public Collator {
 public:
  explicit IcuCollator(const std::string& locale_name) {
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

 private:
  std::unique_ptr<icu::Collator> collator_;
};

}  // namespace

bool Collator::Equal(std::u16string_view a, std::u16string_view b) const {
  return a == b || Compare(a, b) == 0;
}

bool Collator::FirstCharEquals(std::u16string_view text, char16_t c) const {
  if (text.empty()) return false;
  return text[0] == c || Compare(text.substr(0, 1), std::u16string_view(&c, 1)) == 0;
}

bool Collator::SliceEquals(std::u16string_view text, size_t pos, std::u16string_view fixed) const {
  if (pos > text.size() || text.size() - pos < fixed.size()) return false;
  const std::u16string_view slice = text.substr(pos, fixed.size());
  return slice == fixed || Compare(slice, fixed) == 0;
}

std::unique_ptr<Collator> Collator::FromEnvironment() { return ForLocale(CollationLocaleName()); }

std::unique_ptr<Collator> Collator::ForLocale(const std::string& locale_name) {
  return std::make_unique<IcuCollator>(locale_name);
}

const Collator& DefaultCollator() {
  static const std::unique_ptr<Collator> collator = Collator::FromEnvironment();
  return *collator;
}

}  // namespace orvandex
