// EntryInTheWay: the Error of a call that found, under a name where it needs a folder or an
// ordinary file of its own, an entry of another kind: a symbolic link where a folder is to be
// opened, a folder where a file is to be put in place. The layers above name it in their own
// words for what the name is to them.
#pragma once

#include <string>

#include "platform/codec.h"
#include "platform/error.h"
#include "platform/file_kind.h"

namespace orvandex {

class EntryInTheWay : public Error {
 public:
  // `found` stands under `path` where the call needs an entry of kind `needed`.
  EntryInTheWay(std::u16string path, FileKind found, FileKind needed)
      : Error(Utf8(path) + ": " + FileKindText(found) + ", not " + FileKindText(needed)),
        path_(std::move(path)),
        found_(found) {}

  const std::u16string& path() const { return path_; }
  // What stands there.
  FileKind found() const { return found_; }

 private:
  std::u16string path_;
  FileKind found_;
};

}  // namespace orvandex
