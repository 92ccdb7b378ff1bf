// A site folder for the tests of the commands: the film folder with pages of a title, a second
// title and a quality code each, and an empty index folder.
#pragma once

#include <initializer_list>
#include <string>

#include "test_support/temp_folder.h"

namespace orvandex::test_support {

struct FilmFile {
  std::string file_name;
  std::u16string title;
  std::u16string second_title;
  std::u16string quality;
};

// Makes "files" with one page for each of `films` and an empty "indexes" in `site`.
void MakeSite(const TempFolder& site, std::initializer_list<FilmFile> films);

}  // namespace orvandex::test_support
