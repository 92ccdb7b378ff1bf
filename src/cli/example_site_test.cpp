// Both commands on a copy of the bundled example site, as ./run.sh runs them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/codec.h"
#include "test_support/child_process.h"
#include "test_support/temp_folder.h"

namespace orvandex {
namespace {

using test_support::TempFolder;

class ExampleSiteTest : public ::testing::Test {
 protected:
  ExampleSiteTest() {
    std::filesystem::copy(ORVANDEX_EXAMPLE_SITE, scratch_.path() / "site",
                          std::filesystem::copy_options::recursive);
    // Only the film pages and the empty index folder: no output of an earlier run.
    std::filesystem::remove(scratch_.path() / "site/index.html");
    std::filesystem::remove(scratch_.path() / "site/search.txt");
    for (const auto& entry :
         std::filesystem::directory_iterator(scratch_.path() / "site/indexes")) {
      std::filesystem::remove(entry.path());
    }
  }

  int Run(const std::string& command) {
    const std::u8string site = (scratch_.path() / "site").u8string();
    return test_support::RunProgram(ORVANDEX_CLI_PATH,
                                    {command, std::string(site.begin(), site.end())},
                                    scratch_.path(), {"SOURCE_DATE_EPOCH=1167609600"})
        .status;
  }

  TempFolder scratch_;
};

TEST_F(ExampleSiteTest, SearchFileListsTheSoughtAndUntranslatedFilms) {
  ASSERT_EQ(Run("make-search-file"), 0);
  // The sought ("0") and untranslated ("1") films in folder order, each with its second title;
  // quotes become apostrophes and " ~" becomes ";".
  const std::string expected =
      "12 разгневанных мужчин; 12 Angry Men; 1957; "
      "андрей рублев; Andrey Rublev; Andrei Rublev; 1966; "
      "blow-up; Blow-Up; 1966; "
      "GeRtRuD; Gertrud; 1964; "
      "иди и смотри; Idi i smotri; Come and See; 1985; "
      "летят журавли; Letyat zhuravli; The Cranes Are Flying; 1957; "
      "операция 'ы' и другие приключения шурика; три новеллы; "
      "Operatsiya 'Y' i drugie priklyucheniya Shurika; Operation 'Y'; 1965; "
      "ПоСлЕдНиЙ КиНоСеАнС; The Last Picture Show; 1971; "
      "ТуРиНсКаЯ ЛоШаДь; A torinoi lo; The Turin Horse; 2011; "
      "жил певчий дрозд; Zhil pevchiy drozd; There Lived a Singing Blackbird; 1970\r\n";
  EXPECT_EQ(Utf8(DecodeCp1251(scratch_.Read("site/search.txt"))), expected);
}

TEST_F(ExampleSiteTest, IndexesGiveEveryPage) {
  ASSERT_EQ(Run("make-indexes"), 0);
  // 21 directors (two spellings of one merge) and 12 genres, so pages 0_0 to 0_20 and 000_0 to
  // 000_11, the four summaries, the 30 letter pages and the home page.
  EXPECT_TRUE(scratch_.Exists("site/indexes/0_20.html"));
  EXPECT_FALSE(scratch_.Exists("site/indexes/0_21.html"));
  EXPECT_TRUE(scratch_.Exists("site/indexes/000_11.html"));
  EXPECT_FALSE(scratch_.Exists("site/indexes/000_12.html"));
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(scratch_.path() / "site/indexes")) {
    (void)entry;
    ++files;
  }
  EXPECT_EQ(files, 4 + 21 + 12 + 30);
  const std::string home = Utf8(DecodeCp1251(scratch_.Read("site/index.html")));
  EXPECT_NE(home.find("<A href=\"indexes\\directors.html\">+ РЕЖИССЕРЫ</A> (21)<br>\r\n"),
            std::string::npos);
  EXPECT_NE(home.find("<A href=\"indexes\\genere.html\">+ ЖАНРЫ</A> (12)<br>\r\n"),
            std::string::npos);
  EXPECT_NE(home.find("<A href=\"indexes\\ask.html\">+ В РОЗЫСКЕ</A> (7)<br>\r\n"),
            std::string::npos);
  EXPECT_NE(home.find("<A href=\"indexes\\translate.html\">+ БЕЗ ПЕРЕВОДА</A> (3)<br>\r\n"),
            std::string::npos);
  EXPECT_NE(home.find("Каталог фильмов создан 1/1/2007.<br>Фильмов в каталоге: 30.<br>Фильмов "
                      "в коллекции: 23.<br>\r\n"),
            std::string::npos);
}

}  // namespace
}  // namespace orvandex
