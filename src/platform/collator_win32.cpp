#include "platform/collator.h"

#include <cwchar>
#include <limits>
#include <optional>
#include <string>

#include "platform/codec.h"
#include "platform/error.h"
#include "platform/native_path_win32.h"
#include "platform/os_error.h"
#include "platform/windows_api.h"

namespace orvandex {

namespace {

// Letter case ignored, as the system's comparison is asked to; width and kana type ignored and
// hyphens and apostrophes taken as the symbols they are, which is what the POSIX build's
// collation does, so that both builds order and equate texts alike.
constexpr DWORD kCompareFlags =
    NORM_IGNORECASE | NORM_IGNOREWIDTH | NORM_IGNOREKANATYPE | SORT_STRINGSORT;

int Length(std::u16string_view text) {
  if (text.size() > static_cast<size_t>(std::numeric_limits<int>::max())) {
    throw Error("a text of " + std::to_string(text.size()) + " characters is too long to compare");
  }
  return static_cast<int>(text.size());
}

const wchar_t* Chars(std::u16string_view text) {
  return text.empty() ? L"" : reinterpret_cast<const wchar_t*>(text.data());
}

// The collation of the system: CompareStringEx and LCMapStringEx sort keys in one locale. Both
// may be called from many threads at once.
class WindowsCollator : public Collator {
 public:
  // `locale`: a locale name ("ru-RU"), LOCALE_NAME_INVARIANT ("") or nothing for the user's
  // default locale.
  explicit WindowsCollator(std::optional<std::wstring> locale) : locale_(std::move(locale)) {}

  int Compare(std::u16string_view a, std::u16string_view b) const override {
    // An empty text is passed as a terminated one: the calls take no text of length 0.
    const int result =
        CompareStringEx(Locale(), kCompareFlags, Chars(a), a.empty() ? -1 : Length(a), Chars(b),
                        b.empty() ? -1 : Length(b), nullptr, nullptr, 0);
    if (result == 0) {
      throw Error("texts cannot be compared: " + OsErrorText(static_cast<int>(GetLastError())));
    }
    return result - CSTR_EQUAL;
  }

  std::string SortKey(std::u16string_view text) const override {
    const DWORD flags = LCMAP_SORTKEY | kCompareFlags;
    const int length = text.empty() ? -1 : Length(text);
    const int needed =
        LCMapStringEx(Locale(), flags, Chars(text), length, nullptr, 0, nullptr, nullptr, 0);
    if (needed <= 0) {
      throw Error("a sort key cannot be made: " + OsErrorText(static_cast<int>(GetLastError())));
    }
    std::string key(static_cast<size_t>(needed), '\0');
    // For a sort key the destination is bytes, counted in bytes.
    const int made =
        LCMapStringEx(Locale(), flags, Chars(text), length, reinterpret_cast<wchar_t*>(key.data()),
                      needed, nullptr, nullptr, 0);
    if (made <= 0) {
      throw Error("a sort key cannot be made: " + OsErrorText(static_cast<int>(GetLastError())));
    }
    key.resize(static_cast<size_t>(made));
    // The key ends with a zero byte, the only zero in it; without it the order stays the same.
    if (!key.empty() && key.back() == '\0') key.pop_back();
    return key;
  }

  std::string Identity() const override {
    wchar_t name[LOCALE_NAME_MAX_LENGTH] = L"";
    if (locale_) {
      wcsncpy(name, locale_->c_str(), LOCALE_NAME_MAX_LENGTH - 1);
    } else if (GetUserDefaultLocaleName(name, LOCALE_NAME_MAX_LENGTH) == 0) {
      name[0] = L'\0';
    }
    std::string identity = "NLS " + Utf8(FromWide(name));
    NLSVERSIONINFOEX version{};
    version.dwNLSVersionInfoSize = sizeof version;
    if (GetNLSVersionEx(COMPARE_STRING, name, &version)) {
      identity += " " + std::to_string(version.dwNLSVersion) + "." +
                  std::to_string(version.dwDefinedVersion) + "." +
                  std::to_string(version.dwEffectiveId);
      const GUID& guid = version.guidCustomVersion;
      identity += "." + std::to_string(guid.Data1) + "." + std::to_string(guid.Data2) + "." +
                  std::to_string(guid.Data3);
      for (const unsigned char part : guid.Data4) identity += "." + std::to_string(part);
    } else {
      identity += " unversioned";
    }
    return identity;
  }

 private:
  const wchar_t* Locale() const { return locale_ ? locale_->c_str() : LOCALE_NAME_USER_DEFAULT; }

  std::optional<std::wstring> locale_;
};

}  // namespace

std::unique_ptr<Collator> Collator::FromEnvironment() {
  return std::make_unique<WindowsCollator>(std::nullopt);
}

std::unique_ptr<Collator> Collator::ForLocale(const std::string& locale_name) {
  // "ru_RU" in the system's spelling is "ru-RU"; "" is the invariant locale.
  std::wstring name = Wide(Utf16(locale_name));
  for (wchar_t& c : name) {
    if (c == L'_') c = L'-';
  }
  if (!name.empty() && !IsValidLocaleName(name.c_str())) {
    throw Error("the collation of the locale \"" + locale_name + "\" cannot be opened");
  }
  return std::make_unique<WindowsCollator>(name);
}

}  // namespace orvandex
