/*
 * Lays out a site's two folders and writes a page for each film; a repeated file name replaces the
 * earlier page.
 */
#include "test_support/site_folder.h"

#include "test_support/film_page.h"

namespace orvandex::test_support {

void MakeSite(const TempFolder& site, std::initializer_list<FilmFile> films) {
  site.MakeFolder("files");
  site.MakeFolder("indexes");
  for (const FilmFile& film : films) {
    site.Write("files/" + film.file_name,
               PageBytes({TitleLine(film.title), SecondTitleLine(film.second_title),
                          QualityLine(film.quality)}));
  }
}

}  // namespace orvandex::test_support
