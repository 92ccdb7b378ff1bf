#include "catalog/root_folder.h"

namespace orvandex {

namespace {

constexpr std::u16string_view kDefaultDriveRoot = u"C:\\";
constexpr std::u16string_view kLongPathPrefix = u"\\\\?\\";
constexpr char16_t kQuote = u'"';
constexpr char16_t kBlank = u' ';

// A network share, "\\server\share\site": the path syntax of Windows, so the two backslashes are
// compared as the characters themselves.
bool IsNetworkPath(std::u16string_view text) {
  return text.size() >= 3 && text.starts_with(u"\\\\");
}

std::u16string NormalizeWindowsRoot(std::u16string_view input, const Collator& collator) {
  std::u16string text(input);
  // A network share has no drive letter; it is kept, where the drive rules would put the run
  // into the root of drive C.
  if (!IsNetworkPath(text)) {
    if (collator.IsEmpty(text) || text.size() < 3) text = kDefaultDriveRoot;
    if (!collator.Equal(std::u16string_view(text).substr(1, 1), u":")) text = kDefaultDriveRoot;
  }
  if (collator.Equal(std::u16string_view(text).substr(text.size() - 1), u"/")) text.pop_back();
  if (text.empty() || !collator.Equal(std::u16string_view(text).substr(text.size() - 1), u"\\")) {
    text += u'\\';
  }
  return text;
}

// A POSIX root is an absolute path; its separators are path syntax, so they are compared as
// the characters themselves.
std::u16string NormalizePosixRoot(std::u16string_view input) {
  if (input.empty() || input.front() != u'/') return u"/";
  std::u16string text(input);
  if (text.back() != u'/') text += u'/';
  return text;
}

}  // namespace

// The quotes and blanks are path syntax, compared as the characters themselves.
std::u16string UnquotedRootFolder(std::u16string_view text, PathForm form) {
  if (form != PathForm::kWindows) return std::u16string(text);
  const bool opened = !text.empty() && text.front() == kQuote;
  if (opened) text.remove_prefix(1);
  const size_t last = text.find_last_not_of(kBlank);
  const bool closed = last != std::u16string_view::npos && text[last] == kQuote;
  if (closed) text = text.substr(0, last);
  if (!text.starts_with(kLongPathPrefix)) {
    // npos + 1 is 0: a text of blanks only becomes empty.
    text = text.substr(0, text.find_last_not_of(kBlank) + 1);
  }
  std::u16string path(text);
  // A closing quote without an opening one is what the command line's rules leave of a quoted
  // path that ends in "\": "D:\my site\" arrives as D:\my site", the quote in the place of the
  // backslash, which is put back ("D:\" would otherwise name the current folder of drive D).
  if (closed && !opened && !path.empty() && path.back() != u'\\' && path.back() != u'/') {
    path += u'\\';
  }
  return path;
}

std::u16string NormalizeRootFolder(std::u16string_view text, PathForm form,
                                   const Collator& collator) {
  return form == PathForm::kWindows ? NormalizeWindowsRoot(UnquotedRootFolder(text, form), collator)
                                    : NormalizePosixRoot(text);
}

std::u16string ChosenFolderText(std::u16string_view folder, PathForm form) {
  const char16_t separator = form == PathForm::kWindows ? u'\\' : u'/';
  std::u16string text(folder);
  if (form == PathForm::kWindows) {
    for (char16_t& c : text) {
      if (c == u'/') c = separator;
    }
  }
  if (text.empty() || text.back() != separator) text += separator;
  return text;
}

}  // namespace orvandex
