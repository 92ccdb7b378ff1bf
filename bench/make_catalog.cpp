// make-catalog: writes a synthetic film-catalogue site for the benchmarks: N film pages in the
// line forms of the site's export templates (Windows-1251, CR LF) under DIR/files, and an empty
// DIR/indexes. The same N always gives the same site, byte for byte.
//
// Usage: make-catalog N DIR
//
// The spreads follow a real collection: about one director per 2.5 films, a few directors with
// many films and most with one or two; about 40 genres, drama and comedy far ahead; 5 % of the
// films sought for the collection (code "0"), 3 % without a Russian or Ukrainian translation
// (code "1"); titles beginning with every Russian letter, with Latin letters and with digits; a
// second (original) title on every page; 3 to 6 KB of description per page.

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/codec.h"
#include "test_support/film_page.h"

namespace {

namespace fs = std::filesystem;

// splitmix64: a small generator fully determined by its seed, so the catalogue never depends on
// the platform's random sources.
class SplitMix64 {
 public:
  explicit SplitMix64(uint64_t seed) : state_(seed) {}

  // Each call adds an odd constant to the state, then scrambles a copy of it, so the result
  // depends only on the seed and on how many calls came before. Adding, dropping or reordering a
  // draw anywhere changes everything drawn after it, and with that the generated site.
  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Uniform in [0, n); n > 0.
  size_t Below(size_t n) { return static_cast<size_t>(Next() % n); }
  // Uniform in [lo, hi].
  int Between(int lo, int hi) {
    // Both ends can come up: Between(0, 2) takes Below(3), which gives 0, 1 or 2. hi must not be
    // less than lo; with hi = lo - 1 the remainder would be taken by zero.
    return lo + static_cast<int>(Below(static_cast<size_t>(hi - lo + 1)));
  }
  // Uniform in [0, 1).
  double Unit() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }
  // Uses up one draw whatever the outcome. Since Unit() stays below 1, a p of 1 always succeeds
  // and a p of 0 never does.
  bool Chance(double p) { return Unit() < p; }
  template <class T>
  const T& Pick(const std::vector<T>& items) {
    // The list must not be empty, because Below(0) would divide by zero. The result refers into
    // the list, so it lasts only as long as the list is left unchanged.
    return items[Below(items.size())];
  }

 private:
  uint64_t state_;
};

// --- Windows-1251 ------------------------------------------------------------------------------

// The Windows-1251 bytes of a fixed UTF-8 text of this file, by the program's own codec.
std::string Cp1251(std::string_view utf8) { return orvandex::EncodeCp1251(orvandex::Utf16(utf8)); }

// Appends `line`, given as Windows-1251 text, to `page` as the site stores it (CR LF after it).
void AppendLine(std::string& page, std::u16string_view line) {
  page += orvandex::test_support::PageBytes({line});
}

// The text of Windows-1251 bytes, for the page forms.
std::u16string Text(std::string_view cp1251) { return orvandex::DecodeCp1251(cp1251); }

// Works on one Windows-1251 byte without any locale. The small letters а to я fill 0xE0 to 0xFF,
// exactly 0x20 above their capitals, so 0xE4 (д) becomes 0xC4 (Д). The pair ё/Ё (0xB8/0xA8) lies
// outside that block and needs its own case.
unsigned char Upper(unsigned char c) {
  if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 'a' + 'A');
  if (c >= 0xE0) return static_cast<unsigned char>(c - 0x20);
  if (c == 0xB8) return 0xA8;
  return c;
}

// The inverse of Upper for the same letters; the capital range needs an upper bound here, because
// the small letters follow directly at 0xE0.
unsigned char Lower(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c - 'A' + 'a');
  if (c >= 0xC0 && c <= 0xDF) return static_cast<unsigned char>(c + 0x20);
  if (c == 0xA8) return 0xB8;
  return c;
}

// Covers the same letters that Upper and Lower convert; other bytes from 0x80 to 0xBF, such as the
// long dash or the ellipsis, count as no letters.
bool IsLetter(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c >= 0xC0 || c == 0xA8 || c == 0xB8;
}

// Changes byte for byte, so the length stays the same; digits, blanks and punctuation pass
// through.
std::string ToUpper(std::string s) {
  for (char& c : s) c = static_cast<char>(Upper(static_cast<unsigned char>(c)));
  return s;
}

std::string ToLower(std::string s) {
  for (char& c : s) c = static_cast<char>(Lower(static_cast<unsigned char>(c)));
  return s;
}

// "ТуРиНсКаЯ ЛоШаДь": every word starts with a capital, then the case alternates letter by
// letter; the site writes the titles of films without a translation so.
std::string ToAlternating(std::string s) {
  // Position within the current word, counted in letters only. A hyphen or digit neither advances
  // nor resets it, so "Ъ-фактор" becomes "Ъ-фАкТоР".
  size_t letter = 0;
  for (char& ch : s) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c == ' ') {
      letter = 0;
    } else if (IsLetter(c)) {
      ch = static_cast<char>(letter % 2 == 0 ? Upper(c) : Lower(c));
      ++letter;
    }
  }
  return s;
}

// Touches the first byte only and leaves the rest in the case it has; an empty text, or one that
// starts with a digit, comes back unchanged.
std::string Capitalized(std::string s) {
  if (!s.empty()) s[0] = static_cast<char>(Upper(static_cast<unsigned char>(s[0])));
  return s;
}

// The Latin spelling of a Windows-1251 text, as the site spells file names and original titles
// of Russian films.
std::string Transliterated(std::string_view text) {
  // One entry for each letter from а to я in code order, so the position in the table is the
  // letter's offset from the start of its block. The hard and soft signs are empty and vanish from
  // the result.
  static const char* const kLower[32] = {
      "a", "b", "v", "g", "d", "e",  "zh", "z",  "i",  "y",    "k", "l", "m", "n", "o",  "p",
      "r", "s", "t", "u", "f", "kh", "ts", "ch", "sh", "shch", "",  "y", "",  "e", "yu", "ya"};
  std::string out;
  for (const char ch : text) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c < 0x80) {
      out.push_back(ch);
    } else if (c >= 0xC0) {
      // The remainder folds capitals and small letters onto the same 32 entries: Щ is 0xD9, offset
      // 25, and щ is 0xF9, offset 57, which also gives 25.
      std::string part = kLower[(c - 0xC0) % 32];
      // Only the first Latin letter is raised, so "Щит" gives "Shchit". The test for an empty part
      // is needed for Ъ and Ь, which have no letter to raise.
      if (c < 0xE0 && !part.empty()) part[0] = static_cast<char>(part[0] - 'a' + 'A');
      out += part;
    } else if (c == 0xA8) {
      // Ё is outside the block of 32 and so has no table entry. Bytes from 0x80 to 0xBF that are
      // neither Ё nor ё match no branch and are dropped.
      out += "Yo";
    } else if (c == 0xB8) {
      out += "yo";
    }
  }
  return out;
}

// Splits a blank-separated list into Windows-1251 words. The blank at the end of each source line
// in the lists below matters: without it the last word of one line would fuse with the first of
// the next.
std::vector<std::string> Words(std::string_view utf8_words) {
  std::vector<std::string> words;
  const std::string bytes = Cp1251(utf8_words);
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find(' ', start);
    if (end == std::string::npos) end = bytes.size();
    // Two blanks in a row give end == start, which is skipped, so no empty word gets into a list.
    if (end > start) words.push_back(bytes.substr(start, end - start));
    start = end + 1;
  }
  return words;
}

// A choice among items with integer weights.
template <class T>
class Weighted {
 public:
  // Stores the running sum of the weights with each item instead of the weight itself. The sums
  // never decrease, which the binary search in Pick relies on.
  void Add(T item, unsigned weight) {
    total_ += weight;
    items_.push_back({total_, std::move(item)});
  }
  // At least one item with a weight above zero must have been added, since the draw is taken
  // modulo the total.
  const T& Pick(SplitMix64& rng) const {
    const unsigned target = static_cast<unsigned>(rng.Below(total_));
    // Finds the first item whose running sum is greater than the target. With weights 35, 30, 10,
    // 10, 10, 5 the sums are 35, 65, 75, 85, 95, 100: target 34 gives the first item and target 35
    // the second, so each item owns as many targets as its weight.
    size_t lo = 0, hi = items_.size() - 1;
    while (lo < hi) {
      const size_t mid = (lo + hi) / 2;
      if (items_[mid].first > target) {
        // The middle item may itself be the answer, so it stays in the range.
        hi = mid;
      } else {
        lo = mid + 1;
      }
    }
    return items_[lo].second;
  }

 private:
  unsigned total_ = 0;
  // Each pair holds the sum of all weights up to and including this item, then the item.
  std::vector<std::pair<unsigned, T>> items_;
};

// --- Word lists --------------------------------------------------------------------------------

// Title words by their first letter, with how often a title begins with that letter. The letters
// without a letter page of their own (Ё, Ъ, Ы, Ь) are there too, rarely.
struct TitleLetter {
  // Weight of the letter as a whole, not of each word: adding words to a list does not make titles
  // begin with that letter more often.
  unsigned weight;
  const char* words;
};

const TitleLetter kTitleLetters[] = {
    {45, "Агент Адмирал Алиби Ангел Апрель Аромат Атака Афера Аэропорт"},
    {55, "Бал Берег Бегство Белый Бессонница Битва Братья Буря Бумеранг"},
    {80, "Вальс Ветер Вечер Визит Вокзал Волна Время Встреча Выстрел"},
    {40, "Гавань Гамбит Гараж Гости Город Гроза Грань Гусар"},
    {60, "Дача Дверь Дело День Дождь Дом Дорога Друг Дуэль"},
    {10, "Евангелие Египет Единственный Ель Ермак Еретик"},
    {3, "Ёлка Ёжик Ёлочные Ёмкость Ёрш"},
    {20, "Жара Жгучий Жена Жених Жизнь Журавль Жребий"},
    {40, "Забытый Загадка Закат Зал Звезда Зеркало Зима Знак Золото"},
    {35, "Игра Иллюзия Империя Имя Испытание История Искушение"},
    {2, "Йога Йорк Йоркширский Йети"},
    {60, "Капитан Карнавал Ключ Комната Корабль Красный Крик Круг Курьер"},
    {45, "Лабиринт Легенда Лес Лето Листопад Луна Любовь Люди"},
    {60, "Магия Марафон Маска Мечта Мир Море Мост Музыка Мы"},
    {55, "Надежда Наследник Небо Неделя Ночь Новый Номер Нуар"},
    {50, "Обман Облако Огонь Окно Остров Отец Охота Очарование"},
    {80, "Парк Певица Письмо Побег Поезд Поле Последний Праздник Путь"},
    {35, "Рай Рассвет Река Ремесло Рок Роман Рубеж Рука"},
    {80, "Сад Свет Север Секрет Семья Сердце Сила Сон Стена Судьба"},
    {45, "Тайна Танго Театр Тень Тишина Туман Точка Трасса"},
    {20, "Убийство Удача Улица Урок Утро Учитель"},
    {15, "Фабрика Фантом Февраль Финал Флаг Фонтан Фортуна"},
    {15, "Хамелеон Хозяин Холод Хор Хроника Художник"},
    {8, "Цапля Царь Цвет Цель Цена Центр Цирк Цыган"},
    {20, "Чайка Час Человек Черный Честь Чудо Чужой"},
    {15, "Шанс Шаг Шепот Шкатулка Шоссе Шпион Шторм"},
    {3, "Щедрый Щекотка Щит Щука Щегол"},
    {1, "Ъ-фактор Ъ-гипотеза"},
    {1, "Ыгыатта Ылдыз Ыныкчан"},
    {1, "Ь-волна Ь-код"},
    {12, "Эвакуация Эволюция Эксперимент Экспресс Элегия Эпизод Эхо"},
    {8, "Юбилей Юг Юность Юнга Юпитер Юрист"},
    {12, "Яблоко Ягуар Якорь Январь Ярмарка Ястреб Ясный"},
};

const char kTitleTailWords[] =
    "в на и для под из без над тайна острова ночи города любви войны моря старого дома "
    "капитана белого волка последнего лета черной реки вечная большая маленькая далекая "
    "вторая третья часть история дело о пропавшем портрете на рассвете навсегда";

const char kLatinTitleWords[] =
    "Alibi Blue City Dream Echo Fire Game House Island Jazz King Love Moon Night Ocean Paris "
    "Queen Rain Story Time Under Vertigo Wild Xanadu Yellow Zero Last Road Black Lady Kid "
    "Run Lost Heaven Street Angel Dark Side River Man Woman";

const char kNumbers[] = "12 1941 2046 8 300 9 101 1900 49 7 17 1612 40 2";

// Words splits at blanks, so an underscore stands for a blank inside a subtitle; the constructor
// turns it back.
const char kTitleSubtitles[] =
    "фильм_первый фильм_второй часть_2 режиссерская_версия продолжение возвращение "
    "телеверсия новая_редакция";

// Кира and Лариса are listed twice and so come up twice as often as a name listed once. Removing a
// repeat changes every later draw.
const char kFirstNames[] =
    "Александр Алексей Андрей Анна Борис Вадим Валерий Василий Виктор Владимир Геннадий "
    "Георгий Глеб Григорий Дмитрий Евгений Елена Иван Игорь Илья Карен Кира Константин Лариса "
    "Леонид Марлен Михаил Никита Николай Олег Павел Петр Роман Сергей Станислав Татьяна Эльдар "
    "Юрий Яков Жан Пьер Франсуа Луи Клод Федерико Лукино Витторио Микеланджело Серджо Бернардо "
    "Джон Джордж Уильям Роберт Стэнли Альфред Фрэнсис Мартин Вуди Дэвид Питер Ингмар Акира "
    "Ясудзиро Кэндзи Вим Райнер Вернер Фриц Анджей Кшиштоф Милош Иштван Бела Отар Тенгиз Карл "
    "Ларс Педро Луис Агнешка Лариса Динара Кира Ежи Ёран";

const char kSurnameRoots[] =
    "Кузн Петр Сокол Бел Волк Гром Ден Жар Зим Кал Лав Мор Нос Орл Пан Рад Сем Тих Уш Фил Хол "
    "Чер Шуст Яр Абр Бор Вер Гал Дуб Ер Ив Кор Лен Мал Нов Ост Рым Сав Том Фед";

// The "-" stands for no middle part; PersonName tests for it, since Words cannot return an empty
// entry.
const char kSurnameMiddles[] = "- ов ан ин ел ор ач уш ер ит";

const char kSurnameEndings[] = "ов ев ин ский енко ук ян швили идзе ер ман сон ини етти ье ич";

const char kDescriptionWords[] =
    "герой героиня город деревня война любовь семья отец мать сын дочь друг враг жизнь смерть "
    "судьба тайна письмо дорога поезд корабль море река лес зима лето осень весна ночь утро "
    "вечер дом квартира завод школа театр оркестр картина фильм режиссер актер роль сцена "
    "встреча разлука возвращение побег поиск надежда память прошлое будущее время история "
    "приходит уходит встречает теряет находит узнает понимает решает пытается мечтает "
    "вспоминает возвращается остается становится оказывается начинает заканчивает спасает "
    "молодой старый одинокий странный известный скромный упрямый добрый жестокий веселый "
    "грустный последний первый новый далекий чужой родной тихий маленький большой "
    "долго вдруг снова никогда всегда однажды вместе давно почти совсем только уже еще "
    "и но а что когда где как потому почему который своей своего его ее их всех";

const char kCountries[] =
    "СССР США Франция Италия Великобритания Германия Япония Россия Польша Швеция Испания "
    "Индия Гонконг Канада Дания Чехословакия Венгрия Грузия";

// The genres with their weights: about 40, drama and comedy far ahead.
const std::pair<const char*, unsigned> kGenres[] = {
    {"Драма", 180},          {"Комедия", 120},    {"Мелодрама", 70},   {"Боевик", 60},
    {"Триллер", 60},         {"Детектив", 50},    {"Фантастика", 50},  {"Ужасы", 40},
    {"Приключения", 40},     {"Военный", 40},     {"Криминал", 40},    {"Мультфильм", 30},
    {"Документальный", 30},  {"Семейный", 20},    {"Фэнтези", 20},     {"Вестерн", 20},
    {"Исторический", 20},    {"Биография", 20},   {"Мюзикл", 10},      {"Музыкальный", 10},
    {"Спорт", 10},           {"Сказка", 10},      {"Катастрофа", 10},  {"Нуар", 8},
    {"Антиутопия", 8},       {"Мистика", 8},      {"Пародия", 6},      {"Эротика", 6},
    {"Короткометражный", 6}, {"Киноальманах", 4}, {"Киножурнал", 3},   {"Концерт", 4},
    {"Спектакль", 4},        {"Аниме", 6},        {"Детский", 6},      {"Трагикомедия", 6},
    {"Сатира", 4},           {"Шпионский", 4},    {"Политический", 3}, {"Артхаус", 3},
};

constexpr double kSoughtShare = 0.05;
// Counted on top of the sought share: MakePage gives code "1" to draws from 0.05 up to 0.08.
constexpr double kUntranslatedShare = 0.03;
constexpr double kFilmsPerDirector = 2.5;
// A page's size is drawn from this range (bytes).
constexpr size_t kSmallestPage = 3100;
// A target rather than a hard limit: the description ends with a whole sentence, so a page can run
// somewhat past the size drawn for it.
constexpr size_t kLargestPage = 5900;

// --- The catalogue -----------------------------------------------------------------------------

class CatalogMaker {
 public:
  // Prepares everything that is the same for all pages, converted to Windows-1251 once, because
  // pages are put together as bytes. The seed is fixed, so the film count alone decides the
  // result. It also draws the directors, and WritePages then carries on from the same generator.
  explicit CatalogMaker(int film_count) : film_count_(film_count), rng_(0x0DF1A7A5EEDull) {
    for (const TitleLetter& letter : kTitleLetters) {
      // Each entry is the whole word list of one letter, so a title word takes two picks: a letter
      // by weight, then a word evenly within it.
      title_letters_.Add(Words(letter.words), letter.weight);
    }
    tail_words_ = Words(kTitleTailWords);
    latin_words_ = Words(kLatinTitleWords);
    numbers_ = Words(kNumbers);
    for (std::string& s : Words(kTitleSubtitles)) {
      for (char& c : s) {
        if (c == '_') c = ' ';
      }
      subtitles_.push_back(s);
    }
    first_names_ = Words(kFirstNames);
    surname_roots_ = Words(kSurnameRoots);
    surname_middles_ = Words(kSurnameMiddles);
    surname_endings_ = Words(kSurnameEndings);
    description_words_ = Words(kDescriptionWords);
    countries_ = Words(kCountries);
    for (const auto& [genre, weight] : kGenres) {
      const std::string bytes = Cp1251(genre);
      genres_.Add(bytes, weight);
      // The same genres without weights: the main genre of a film is drawn by weight, an
      // additional one evenly from this list.
      genre_names_.push_back(bytes);
    }
    // The codes "0" and "1" are left out because MakePage hands them out first. These weights add
    // up to 100 and divide the remaining 92 % of the films, so "D" falls on about 32 % of all.
    quality_codes_.Add('D', 35);
    quality_codes_.Add('X', 30);
    quality_codes_.Add('S', 10);
    quality_codes_.Add('B', 10);
    quality_codes_.Add('5', 10);
    quality_codes_.Add('\xD1', 5);  // the Cyrillic С: compact discs
    // Must come after the name lists are filled, since PersonName draws from them and an empty
    // list cannot be drawn from.
    MakeDirectors();
    // The head is kept in two parts so that MakePage can put the page's own title between them.
    html_head_ = Cp1251(
        "<html>\r\n<head>\r\n"
        "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\">\r\n");
    html_body_ = Cp1251(
        "<link rel=\"stylesheet\" type=\"text/css\" href=\"../style.css\">\r\n</head>\r\n"
        "<body bgcolor=\"#FFFFF0\" text=\"#000000\" link=\"#0000FF\" vlink=\"#800080\" "
        "alink=\"#FF0000\">\r\n"
        "<p><a href=\"../index.html\">&lt;&lt; НАЗАД</a> | <a href=\"../indexes/genere.html\">"
        "Жанры</a> | <a href=\"../indexes/directors.html\">Режиссеры</a></p>\r\n"
        "<table border=\"0\" cellpadding=\"4\" cellspacing=\"0\" width=\"100%\">\r\n");
    // Starts with the quote that closes the src attribute MakePage opens, so it has to follow the
    // cover's file name directly.
    cover_alt_ = Cp1251(
        "\" width=\"150\" height=\"212\" border=\"1\" alt=\"Обложка\"></td>\r\n"
        "<td valign=\"top\">\r\n");
    cast_prefix_ = Cp1251("<p><strong>В ролях:</strong> ");
    translation_prefix_ = Cp1251("<p><strong>Перевод:</strong> ");
    // Underscores again hold a phrase together through Words and become blanks in the loop that
    // follows.
    translated_ = Words("закадровый_многоголосый закадровый_одноголосый дубляж русский_оригинал");
    for (std::string& s : translated_)
      for (char& c : s)
        if (c == '_') c = ' ';
    untranslated_ = Cp1251("нет, только оригинальная дорожка");
    sought_ = Cp1251("—");
    about_ = Cp1251("</td></tr>\r\n</table>\r\n<p><strong>О фильме:</strong></p>\r\n");
    footer_ = Cp1251(
        "<hr size=\"1\" noshade>\r\n"
        "<p><small>Тех.кач.: D — DVD, С — компакт-диски, X — mpeg4 Xvid на DVD, S — SVHS, "
        "B — VHS, 5 — DVD5, 0 — ищу, 1 — ищу перевод</small></p>\r\n"
        "<p><font size=\"2\" color=\"#808080\">Страница создана программой AMC по шаблону сайта "
        "Dorvetta.</font></p>\r\n</body>\r\n</html>\r\n");
    minutes_ = Cp1251(" мин.");
  }

  // Writes every page into `files`; returns the bytes written.
  uint64_t WritePages(const fs::path& files) {
    // Expects the folder to exist, as fopen creates none. The generator and the set of used names
    // are not reset, so a second call would write different pages under new names.
    uint64_t bytes = 0;
    // Kept outside the loop so that its memory is reused from page to page; MakePage clears it
    // first.
    std::string page;
    for (int i = 0; i < film_count_; ++i) {
      std::string name;
      MakePage(i, page, name);
      const fs::path path = files / name;
      std::FILE* file = std::fopen(path.c_str(), "wb");
      if (file == nullptr) Fail(path, errno);
      if (std::fwrite(page.data(), 1, page.size(), file) != page.size()) Fail(path, errno);
      // Buffered bytes may reach the disk only at closing, so a full disk can show up here even
      // after fwrite has reported success.
      if (std::fclose(file) != 0) Fail(path, errno);
      bytes += page.size();
    }
    return bytes;
  }

  size_t DirectorCount() const { return directors_.size(); }

 private:
  [[noreturn]] static void Fail(const fs::path& path, int error) {
    std::fprintf(stderr, "make-catalog: %s: %s\n", path.c_str(), std::strerror(error));
    std::exit(1);
  }

  // Joins root, optional middle and ending: "Сокол", "-", "ов" with the first name "Иван" gives
  // "Иван Соколов". The surname parts are drawn before the first name, and that order is part of
  // what keeps the site repeatable.
  std::string PersonName() {
    std::string surname = rng_.Pick(surname_roots_);
    const std::string& middle = rng_.Pick(surname_middles_);
    if (middle != "-") surname += middle;
    surname += rng_.Pick(surname_endings_);
    return rng_.Pick(first_names_) + " " + surname;
  }

  // About one director per 2.5 films: every director gets one film, and the rest of the films
  // go to directors drawn with a strong skew towards the first ones.
  void MakeDirectors() {
    // Adding 0.5 rounds to the nearest whole number: 1000 films give 400 directors and 10 give 4.
    // The minimum of 1 matters for a single film, where 0.9 would be cut to 0.
    const size_t count =
        film_count_ == 0
            ? 0
            : std::max<size_t>(1, static_cast<size_t>(film_count_ / kFilmsPerDirector + 0.5));
    std::unordered_set<std::string> seen;
    while (directors_.size() < count) {
      std::string name = PersonName();
      // A name that was drawn before is dropped and another drawn, so the directors are distinct.
      if (seen.insert(name).second) directors_.push_back(std::move(name));
    }
    film_directors_.reserve(static_cast<size_t>(film_count_));
    // First pass: film d goes to director d, so no director is left without a film.
    for (size_t d = 0; d < count && film_directors_.size() < static_cast<size_t>(film_count_);
         ++d) {
      film_directors_.push_back(d);
    }
    while (film_directors_.size() < static_cast<size_t>(film_count_)) {
      const double u = rng_.Unit();
      // Built from square roots because IEEE 754 fixes their rounding, while the last digit of pow
      // can differ between math libraries and could move a film to another director.
      const double skewed = u * std::sqrt(u) * std::sqrt(std::sqrt(u));  // u^1.75
      // With 400 directors, u = 0.5 gives 0.297 and so director 118: half of these films go to the
      // first 30 % of the directors. The min keeps the index in range should the product round up
      // to count.
      film_directors_.push_back(std::min(count - 1, static_cast<size_t>(skewed * count)));
    }
    // A Fisher-Yates shuffle. Without it the first films would each have a different director and
    // the prolific ones would show up only in the later pages.
    for (size_t i = film_directors_.size(); i > 1; --i) {
      std::swap(film_directors_[i - 1], film_directors_[rng_.Below(i)]);
    }
  }

  // A title in the site's own spelling: initial letter first, Cyrillic mostly, some Latin and
  // some beginning with a number; sometimes a word in double quotes or a part after " ~ ".
  std::string Title() {
    std::string title;
    // One draw decides the kind: 8 % Latin titles, 4 % starting with a number, 88 % starting with
    // a Cyrillic word.
    const double kind = rng_.Unit();
    if (kind < 0.08) {
      title = rng_.Pick(latin_words_);
      for (int n = rng_.Between(0, 2); n > 0; --n) title += " " + rng_.Pick(latin_words_);
      // Latin titles leave here and so never get tail words, a quoted word or a subtitle.
      return title;
    }
    if (kind < 0.12) {
      title = rng_.Pick(numbers_);
      // The inner call picks a letter's word list by weight, the outer one a word from it. It is
      // lowered because the number already opens the title.
      title += " " + ToLower(rng_.Pick(title_letters_.Pick(rng_)));
    } else {
      title = rng_.Pick(title_letters_.Pick(rng_));
    }
    // The count is drawn once, when the loop starts, and not again for each word.
    for (int n = rng_.Between(0, 3); n > 0; --n) title += " " + rng_.Pick(tail_words_);
    if (rng_.Chance(0.02)) title += " \"" + ToLower(rng_.Pick(title_letters_.Pick(rng_))) + "\"";
    if (rng_.Chance(0.03)) title += " ~ " + rng_.Pick(subtitles_);
    return title;
  }

  std::string SecondTitle(const std::string& title, int year) {
    // "Щит моря" of 1987 gives "Shchit morya ~ 1987". Latin text passes through the
    // transliteration, so a Latin title only loses its inner capitals here.
    std::string second = Capitalized(ToLower(Transliterated(title)));
    if (rng_.Chance(0.4)) {
      second += " ~ " + rng_.Pick(latin_words_);
      for (int n = rng_.Between(0, 2); n > 0; --n) second += " " + ToLower(rng_.Pick(latin_words_));
    }
    return second + " ~ " + std::to_string(year);
  }

  // Builds a lower-case name of up to three words plus the year: "Щит моря" of 1987 gives
  // "shchit_morya_1987.html". Anything but letters, digits and blanks is left out.
  std::string FileName(const std::string& title, int year) {
    std::string stem;
    int words = 0;
    for (const char c : ToLower(Transliterated(title))) {
      if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
        stem.push_back(c);
      } else if (c == ' ' && !stem.empty() && stem.back() != '_') {
        // The third word has ended here, so the name stops before another underscore is added.
        if (++words == 3) break;
        stem.push_back('_');
      }
      // Cuts long stems at 32 characters; the cut may fall right after an underscore, which the
      // next loop removes.
      if (stem.size() >= 32) break;
    }
    while (!stem.empty() && stem.back() == '_') stem.pop_back();
    if (stem.empty()) stem = "film";
    stem += "_" + std::to_string(year);
    std::string name = stem + ".html";
    // The insertion is itself the test: it fails when the name is taken, and the loop tries the
    // next number. A second "shchit_morya_1987.html" becomes "shchit_morya_1987_2.html", so no
    // page overwrites another.
    for (int n = 2; !file_names_.insert(name).second; ++n) {
      name = stem + "_" + std::to_string(n) + ".html";
    }
    return name;
  }

  void AppendSentence(std::string& out) {
    const int words = rng_.Between(6, 16);
    for (int w = 0; w < words; ++w) {
      const std::string& word = rng_.Pick(description_words_);
      if (w == 0) {
        out += Capitalized(word);
      } else {
        out += rng_.Chance(0.04) ? Cp1251(" — ") : " ";
        out += word;
      }
      // No comma may come before the closing mark; for the last word the chance is not even drawn.
      if (w + 1 < words && rng_.Chance(0.1)) out += ",";
    }
    const double end = rng_.Unit();
    // 85 % full stops and 5 % each of the other three; 0x85 is the ellipsis, a single byte in
    // Windows-1251.
    out += end < 0.85 ? "." : end < 0.9 ? "!" : end < 0.95 ? "?" : "\x85";
  }

  // Builds film `index` completely in `page`, replacing what it held, and sets `name`. The index
  // only selects the director; everything else comes from the generator, so pages must be made in
  // order from 0.
  void MakePage(int index, std::string& page, std::string& name) {
    const size_t target = kSmallestPage + rng_.Below(kLargestPage - kSmallestPage + 1);
    const double share = rng_.Unit();
    // One draw split by share: below 0.05 gives "0", below 0.08 gives "1", and only the rest draw
    // a code from the weighted table.
    const char quality = share < kSoughtShare                        ? '0'
                         : share < kSoughtShare + kUntranslatedShare ? '1'
                                                                     : quality_codes_.Pick(rng_);
    // The square root favours later years: a draw of 0.25 gives 1967 and 0.5 gives 1985, so half
    // of the films are from 1985 or later. The range is 1925 to 2009.
    const int year = 1925 + static_cast<int>(85 * std::sqrt(rng_.Unit()));
    const std::string title = Title();
    const std::string second = SecondTitle(title, year);
    name = FileName(title, year);
    // The letter case of the shown title carries the state of the film: lower for sought,
    // alternating for untranslated, capitals for the others. The file name and second title come
    // from the title before this change.
    const std::string shown = quality == '0'   ? ToLower(title)
                              : quality == '1' ? ToAlternating(title)
                                               : ToUpper(title);

    page.clear();
    page += html_head_;
    page += "<title>" + shown + "</title>\r\n";
    page += html_body_;
    page += "<tr><td valign=\"top\" width=\"160\"><img src=\"../covers/";
    // Drops the five characters of ".html", so the cover has the same stem as the page, including
    // any "_2" that made it unique.
    page.append(name, 0, name.size() - 5);
    page += ".jpg" + cover_alt_;
    AppendLine(page, orvandex::test_support::TitleLine(Text(shown)));
    AppendLine(page, orvandex::test_support::SecondTitleLine(Text(second)));

    std::string genre = genres_.Pick(rng_);
    if (rng_.Chance(0.01)) genre = ToLower(genre);
    // The part of the genre line after the main genre. It begins with a comma, as in ", комедия,
    // СССР, 1987, 95 мин.".
    std::string rest;
    if (rng_.Chance(0.5)) rest += ", " + ToLower(rng_.Pick(genre_names_));
    rest += ", " + rng_.Pick(countries_);
    if (rng_.Chance(0.2)) rest += ", " + rng_.Pick(countries_);
    rest += ", " + std::to_string(year) + ", " + std::to_string(rng_.Between(60, 200));
    rest += minutes_;
    AppendLine(page, orvandex::test_support::GenreLine(Text(genre), Text(rest)));

    // One page in a hundred has no director line; one in a hundred writes the name in lower case.
    if (!rng_.Chance(0.01)) {
      // Two steps: the film's number gives a position in directors_, and that gives the name.
      const std::string& director = directors_[film_directors_[static_cast<size_t>(index)]];
      AppendLine(page, orvandex::test_support::DirectorLine(
                           Text(rng_.Chance(0.01) ? ToLower(director) : director)));
    }
    // Actors are invented on the spot and not checked against the directors or each other; with
    // the loop below there are three to six of them.
    page += cast_prefix_ + PersonName();
    for (int n = rng_.Between(2, 5); n > 0; --n) page += ", " + PersonName();
    page += "</p>\r\n";
    AppendLine(page, orvandex::test_support::QualityLine(Text(std::string(1, quality))));
    page += translation_prefix_;
    page += quality == '0' ? sought_ : quality == '1' ? untranslated_ : rng_.Pick(translated_);
    page += "</p>\r\n";
    page += about_;

    // Description paragraphs until the page reaches its size.
    const size_t body_end = target > footer_.size() ? target - footer_.size() : 0;
    while (page.size() < body_end) {
      page += "<p>";
      // Stops early once the size is reached, after a whole sentence. The blank already added for
      // a next sentence is then stripped before the paragraph is closed.
      for (int s = rng_.Between(3, 7); s > 0 && page.size() < body_end; --s) {
        AppendSentence(page);
        if (s > 1) page += " ";
      }
      while (page.back() == ' ') page.pop_back();
      page += "</p>\r\n";
    }
    page += footer_;
  }

  const int film_count_;
  // The one source of chance for the whole catalogue; it is shared by every method that draws.
  SplitMix64 rng_;
  Weighted<std::vector<std::string>> title_letters_;
  std::vector<std::string> tail_words_, latin_words_, numbers_, subtitles_;
  std::vector<std::string> first_names_, surname_roots_, surname_middles_, surname_endings_;
  std::vector<std::string> description_words_, countries_, genre_names_, translated_;
  Weighted<std::string> genres_;
  Weighted<char> quality_codes_;
  std::vector<std::string> directors_;
  // Maps a film's number to a position in directors_; it has one entry per film.
  std::vector<size_t> film_directors_;
  // Every file name given out so far, for FileName to keep them unique.
  std::unordered_set<std::string> file_names_;
  std::string html_head_, html_body_, cover_alt_, cast_prefix_;
  std::string translation_prefix_, untranslated_, sought_, about_, footer_, minutes_;
};

int Usage() {
  std::fprintf(stderr,
               "usage: make-catalog N DIR\n"
               "  writes N synthetic film pages into DIR/files/ and creates DIR/indexes/\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return Usage();
  char* end = nullptr;
  // strtol sets errno on overflow but never clears it, so an older value would be mistaken for a
  // failure.
  errno = 0;
  const long count = std::strtol(argv[1], &end, 10);
  // Rejects an empty argument, trailing characters as in "12x", and numbers out of range. Zero is
  // accepted and gives a site without pages. The upper bound also makes sure that the count fits
  // the int that CatalogMaker takes.
  if (errno != 0 || end == argv[1] || *end != '\0' || count < 0 || count > 10'000'000) {
    return Usage();
  }
  const fs::path root = argv[2];
  const fs::path files = root / "files";
  std::error_code error;
  // File names are unique only within one run, so pages from an earlier run would be left mixed in
  // with the new ones or overwritten.
  if (fs::exists(files, error) && !fs::is_empty(files, error)) {
    std::fprintf(stderr, "make-catalog: %s already holds files; give an empty or new folder\n",
                 files.c_str());
    return 1;
  }
  for (const fs::path& folder : {files, root / "indexes"}) {
    // Creates missing parents too, DIR included, and does not treat a folder that already exists
    // as an error.
    fs::create_directories(folder, error);
    if (error) {
      std::fprintf(stderr, "make-catalog: %s: %s\n", folder.c_str(), error.message().c_str());
      return 1;
    }
  }
  CatalogMaker maker(static_cast<int>(count));
  const uint64_t bytes = maker.WritePages(files);
  std::printf("make-catalog: %ld film pages, %zu directors, %.1f MB in %s\n", count,
              maker.DirectorCount(), static_cast<double>(bytes) / 1e6, files.c_str());
  return 0;
}
