/*
 * Builds the home page from fixed text lines and from values gathered earlier in the run: the
 * counts, the letter table, the settings and the dates. The constants are either whole lines or
 * fragments that are joined around a value. One overload of WriteHomePage reads the clock and
 * hands over to the other, which creates the page, writes it from top to bottom and closes it. The
 * letter table must be filled before that, since its counts are copied as they stand. The order of
 * the writes matters, because some markup is opened in one line and closed in a later one.
 */
#include "site/home_page.h"

#include <string_view>

#include "catalog/site_layout.h"
#include "site/counted_link.h"
#include "site/page_frame.h"
#include "site/page_text.h"

namespace orvandex {

namespace {

// The line after the page head: the page's title and its heading; "arial" is in lower case here.
constexpr std::u16string_view kHeadingLine =
    u"<title>KSD: Dorvetta</title></head><body><font face=\"arial\" size=\"2\">ЧАСТНАЯ "
    u"КОЛЛЕКЦИЯ ФИЛЬМОВ КСД.<br>";
// The letter links before this line carry no line break of their own, so the break at its start is
// what ends their row in the browser.
constexpr std::u16string_view kNewFilmsLine = u" <br><A href=\"New.html\">НОВЫЕ ФИЛЬМЫ</A><br>";
constexpr std::u16string_view kSvhsLine = u"<A href=\"_SVHS.html\">+ На кассетах SVHS</a><br>";
// Written twice, after the SVHS link and after the program line. A third rule on the page is part
// of kCatalogFileLine, so a change to the look of the rule has to be made in both constants.
constexpr std::u16string_view kRuleLine = u"------------------------<br>";
constexpr std::u16string_view kCatalogFileLine =
    u"------------------------<br>Этот же каталог фильмов в формате AMC <a "
    u"href=\"1.amc\">1.amc</a><br>";
constexpr std::u16string_view kTemplatesLine =
    u"Шаблоны автора сайта к программе АМС для создания файлов описаний фильмов этого сайта <a "
    u"href=\"add/KestrovTemplates.zip\">Templates.zip</a><br>";
constexpr std::u16string_view kMusicLine = u"<a href=\"add/audio.html\">Каталог музыки</a><br>";
constexpr std::u16string_view kCesarLine =
    u"<a href=\"add/sezar.html\">Лауреаты премии Сезар до 1996 г.</a><br>";
constexpr std::u16string_view kOscarLine =
    u"<a href=\"add/Oskar1928-2003.htm\">Лауреаты премии Оскар до 2003 г.</a><br>";
constexpr std::u16string_view kSatelliteLine =
    u"<a href=\"sat.htm\">Каналы спутникового телевидения</a>, принимаемые в Киеве автором "
    u"сайта.</p>";
// The paragraph and the small font opened here stay open through the terms and contact lines and
// are closed only by kDevicesLine. These four lines have to stay together, with this one first and
// kDevicesLine last.
constexpr std::u16string_view kDisclaimerLine =
    u"<p><font size=\"1\">Фильмы, представленные на этом сайте не продаются, не обмениваются, "
    u"не предоставляются для закачки. Сайт создан как каталог частной коллекции исключительно "
    u"в информационно - ознакомительных целях.<br>Автор создавал эту базу данных с описаниями "
    u"фильмов несколько лет как персональный каталог фильмов, достойных повторного просмотра, "
    u"и не предполагал публиковать ее. При создании сайта автор составлял собственные "
    u"аннотации к фильмам, но случайно могли быть использованы ранее внесенные тексты с других "
    u"сайтов. Автор заранее приносит извинения владельцам этих сайтов и объявляет, что готов "
    u"удалить их тексты либо разместить ссылки на авторов по первому их требованию.<br>";
constexpr std::u16string_view kTermsLine =
    u"Автор не устанавливает никаких ограничений, связанных с использованием сайта, включая "
    u"все вложенные страницы. Материалы сайта автор считает публичной базой данных с "
    u"информацией, полученной из публичных источников, и не устанавливает ограничений на ее "
    u"тиражирование или распространение любым способом, в том числе с изменениями. Исключение "
    u"из этого составляют размещенные на сайте программа AMC и кодек Xvid, права на которые "
    u"принадлежат их уважаемым авторам.<br>";
constexpr std::u16string_view kDevicesLine =
    u"Сайт оптимизирован для просмотра на смартфонах и коммуникаторах с операционной системой "
    u"WindowsCE и выше.</font></p>";
constexpr std::u16string_view kLegendLine =
    u"Названия фильмов, имеющихся в частной коллекции, выделены <strong><font "
    u"color=\"#0000FF\">ЗАГЛАВНЫМИ </strong></font>буквами.<br>Фильмы без русского или "
    u"украинского перевода выделены <strong><font color=\"#0000FF\">ЧеРеДуЮщИмИсЯ "
    u"ЗаГлАвНыМи</strong></font> буквами. <br>Фильмы, отсутствующие в коллекции выделены "
    u"<strong><font color=\"#0000FF\">прописными</font></strong> буквами.<br>Маркировка: DVD - "
    u"DVD, С - компакт-диски, X - mpeg4 Xvid на DVD носителе, S - SVHS, B - VHS.<br>";
// The line on the site author's own program that builds these pages.
constexpr std::u16string_view kProgramLine =
    u"Бесплатная программа автора сайта с исходными текстами на языке C++ для создания "
    u"индексных файлов навигации этого сайта <a href=\"add/DorvettaProg.zip\">"
    u"DorvettaProg.zip</a><br>";

// The four fragments surround the file name, label and count of a letter. The last one ends in
// spaces instead of a line break, so the links flow on one after another and wrap to the width of
// the window.
constexpr std::u16string_view kLetterLinkStart = u" <A href=\"";
constexpr std::u16string_view kLetterLinkMiddle = u"\">";
constexpr std::u16string_view kLetterCountStart = u"</A> (";
constexpr std::u16string_view kLetterCountEnd = u")&nbsp&nbsp";

// The links to the four summary pages (directors, genres, sought and untranslated films), each
// to its page under "indexes\" (with the backslash) and with its count.
constexpr std::u16string_view kDirectorsLabel = u"+ РЕЖИССЕРЫ";
constexpr std::u16string_view kGenresLabel = u"+ ЖАНРЫ";
constexpr std::u16string_view kSoughtLabel = u"+ В РОЗЫСКЕ";
constexpr std::u16string_view kUntranslatedLabel = u"+ БЕЗ ПЕРЕВОДА";

constexpr std::u16string_view kStatisticsStart = u"Каталог фильмов создан ";
constexpr std::u16string_view kStatisticsFilms = u".<br>Фильмов в каталоге: ";
constexpr std::u16string_view kStatisticsCollection = u".<br>Фильмов в коллекции: ";
constexpr std::u16string_view kStatisticsEnd = u".<br>";

// The site's address goes before the middle fragment and its visible text after it. The two come
// from separate settings, so changing one leaves the other as it was.
constexpr std::u16string_view kCatalogProgramStart =
    u"Программа для просмотра AMC <a href=\"add/amoviecatalog.zip\">amoviecatalog.zip</a> - "
    u"версия 3.5.0.2. Более новые версии этой программы на сайте авторов <a href=\"";
constexpr std::u16string_view kCatalogProgramMiddle = u"\">";
constexpr std::u16string_view kCatalogProgramEnd = u"</a><br>";

// Only the address is inserted here; the visible text of the link is fixed in the end fragment.
constexpr std::u16string_view kCodecStart =
    u"<a href=\"add/codec.zip\">Кодек Xvid</a> - эту версию использует автор сайта. <a href=\"";
constexpr std::u16string_view kCodecEnd =
    u"\">Более поздние версии Xvid</a> автор считает менее удачными.<br>";

constexpr std::u16string_view kContactStart =
    u"Связаться с автором сайта, в том числе по вопросам исправления ошибок и размещения "
    u"рекламы, можно по адресу ";
constexpr std::u16string_view kContactEnd = u".<br>";

constexpr std::u16string_view kFooterStart = u"<p><font size=\"1\">&copy; Dorvetta, ";
constexpr std::u16string_view kFooterEnd = u"</font></p>";

constexpr std::u16string_view kDateSeparator = u"/";

// Prefixes the page name with kIndexFolderName, which gives "indexes\genere.html" for the genre
// page. The letter links use kIndexPageFolderName, which has a forward slash, so swapping the two
// constants changes the written links.
std::u16string SummaryLine(std::u16string_view page_name, std::u16string_view label, int count) {
  return CountedLinkLine(Joined({kIndexFolderName, page_name}), label, count);
}

}  // namespace

std::u16string DateText(const CalendarDate& date) {
  return Joined({DecimalText(date.day), kDateSeparator, DecimalText(date.month), kDateSeparator,
                 DecimalText(date.year)});
}

// The clock is read twice, and the order decides which reading goes where. In a run that passes
// midnight at New Year the statistics can say 31/12/2006 while the footer says 2007. Taking the
// year from `today` would lose that difference and change the number of readings.
HomePageDates ReadHomePageDates(Clock& clock) {
  HomePageDates dates;
  dates.today = clock.Today();
  dates.footer_year = clock.Today().year;
  return dates;
}

void WriteHomePage(const HomePageCounts& counts, const LetterTable& letters,
                   const HomePageSettings& settings, Clock& clock, StagedOutput& output,
                   const SitePaths& paths) {
  // The dates are an argument, so both clock readings are over before the page is created.
  WriteHomePage(counts, letters, settings, ReadHomePageDates(clock), output, paths);
}

void WriteHomePage(const HomePageCounts& counts, const LetterTable& letters,
                   const HomePageSettings& settings, const HomePageDates& dates,
                   StagedOutput& output, const SitePaths& paths) {
  // A sought film is in the catalogue but not in the collection: 6 films with 2 sought leave 4.
  // Untranslated films are not subtracted. The result is right only if `sought_count` counts a
  // subset of the films in `film_count`.
  const int collection_count = counts.film_count - counts.sought_count;
  const std::u16string date_text = DateText(dates.today);

  OutputFile& page = output.Create(paths.HomePage());
  WritePageHead(page);
  page.WriteLine(kHeadingLine);
  // The bound is inclusive, so the table must have one row more than kLetterPageCount. Rows are
  // printed even when their count is zero, which keeps the number of lines on the page independent
  // of the films.
  for (int r = 0; r <= LetterTable::kLetterPageCount; ++r) {
    const LetterRow& letter = letters.rows[r];
    // `letter_count` is joined without DecimalText because the table already holds it as text,
    // unlike the integer counts used further down.
    page.WriteLine(
        Joined({kLetterLinkStart, kIndexPageFolderName, letter.page_file, kLetterLinkMiddle,
                letter.letter_label, kLetterCountStart, letter.letter_count, kLetterCountEnd}));
  }
  page.WriteLine(kNewFilmsLine);
  page.WriteLine(SummaryLine(kDirectorSummaryName, kDirectorsLabel, counts.director_count));
  page.WriteLine(SummaryLine(kGenreSummaryName, kGenresLabel, counts.genre_count));
  page.WriteLine(SummaryLine(kSoughtPageName, kSoughtLabel, counts.sought_count));
  page.WriteLine(SummaryLine(kUntranslatedPageName, kUntranslatedLabel, counts.untranslated_count));
  page.WriteLine(kSvhsLine);
  page.WriteLine(kRuleLine);
  // With 6 films, 2 of them sought, on 31 December 2006, this one line reads as created
  // 31/12/2006, 6 in the catalogue and 4 in the collection.
  page.WriteLine(
      Joined({kStatisticsStart, date_text, kStatisticsFilms, DecimalText(counts.film_count),
              kStatisticsCollection, DecimalText(collection_count), kStatisticsEnd}));
  page.WriteLine(kLegendLine);
  page.WriteLine(kCatalogFileLine);
  page.WriteLine(Joined({kCatalogProgramStart, settings.catalog_site_url, kCatalogProgramMiddle,
                         settings.catalog_site_label, kCatalogProgramEnd}));
  page.WriteLine(kTemplatesLine);
  page.WriteLine(kProgramLine);
  page.WriteLine(kRuleLine);
  page.WriteLine(Joined({kCodecStart, settings.xvid_site_url, kCodecEnd}));
  page.WriteLine(kMusicLine);
  page.WriteLine(kCesarLine);
  page.WriteLine(kOscarLine);
  page.WriteLine(kSatelliteLine);
  page.WriteLine(kDisclaimerLine);
  page.WriteLine(kTermsLine);
  page.WriteLine(Joined({kContactStart, settings.contact_address_text, kContactEnd}));
  page.WriteLine(kDevicesLine);
  // Uses the year of the second clock reading, not the year of `today`.
  page.WriteLine(Joined({kFooterStart, DecimalText(dates.footer_year), kFooterEnd}));
  // Ends the body that kHeadingLine opened, so any new line of the page has to be written before
  // this one.
  page.WriteLine(PageCloseLine());
  page.Close();
}

}  // namespace orvandex
