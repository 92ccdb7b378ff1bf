#include "site/read_film_pages.h"

#include <cstdint>
#include <memory>
#include <vector>

#include "catalog/film_page_rules.h"
#include "catalog/reading_pass.h"
#include "catalog/section_coding.h"
#include "platform/parallel.h"
#include "platform/run_threads.h"

namespace orvandex {

namespace {

constexpr const char* kDirectorLines = "director lines";
constexpr const char* kGenreLines = "genre lines";
// The fewest pages worth a thread of their own when the lists are filled.
constexpr size_t kLeastPagesPerFiller = 2048;

// The fields of one page and the sort keys of its texts: what the worker that read the page
// makes of it, waiting for its turn in row order.
struct KeyedPageFields {
  FilmPageFields fields;
  std::string director_key;
  std::string genre_key;
  // The sort keys of fields.director_lines and fields.genre_lines, entry by entry.
  std::vector<std::string> director_line_keys;
  std::vector<std::string> genre_line_keys;
  QualityKind quality_kind = QualityKind::kInCollection;
  std::vector<QualityKind> quality_line_kinds;  // one per entry of fields.quality_lines
};

// Reads one page and makes the sort keys of its texts, on a worker thread.
KeyedPageFields ReadKeyedPageFields(ReadableFile& file, const Collator& collator,
                                    FieldTextBudget& budget) {
  KeyedPageFields page;
  page.fields = ReadFilmPageFields(file, collator, &budget);
  // The film's director and genre are the texts of its last director and genre lines.
  for (const auto& director : page.fields.director_lines) {
    page.director_line_keys.push_back(collator.SortKey(director));
  }
  for (const auto& genre : page.fields.genre_lines) {
    page.genre_line_keys.push_back(collator.SortKey(genre));
  }
  page.director_key = page.director_line_keys.empty() ? collator.SortKey(page.fields.director)
                                                      : page.director_line_keys.back();
  page.genre_key = page.genre_line_keys.empty() ? collator.SortKey(page.fields.genre)
                                                : page.genre_line_keys.back();
  page.quality_kind = QualityKindOf(page.fields.quality, collator);
  page.quality_line_kinds.reserve(page.fields.quality_lines.size());
  for (const auto& line : page.fields.quality_lines) {
    page.quality_line_kinds.push_back(QualityKindOf(line.code, collator));
  }
  return page;
}

void PutTexts(SectionWriter& out, const std::vector<std::u16string>& texts) {
  out.PutNumber(texts.size());
  for (const auto& text : texts) out.PutText(text);
}

void PutKeys(SectionWriter& out, const std::vector<std::string>& keys) {
  out.PutNumber(keys.size());
  for (const auto& key : keys) out.PutBytes(key);
}

// The page's fields and keys in the byte form of the digest's section of "Make Indexes".
std::string SectionOf(const KeyedPageFields& page) {
  SectionWriter out;
  const FilmPageFields& fields = page.fields;
  out.PutText(fields.title);
  out.PutText(fields.quality);
  out.PutText(fields.director);
  out.PutText(fields.genre);
  PutTexts(out, fields.director_lines);
  PutTexts(out, fields.genre_lines);
  out.PutNumber(fields.quality_lines.size());
  for (size_t q = 0; q < fields.quality_lines.size(); ++q) {
    out.PutText(fields.quality_lines[q].code);
    out.PutText(fields.quality_lines[q].title);
    out.PutNumber(static_cast<uint64_t>(page.quality_line_kinds[q]));
  }
  // The film's keys are those of its last lines, when it has lines.
  PutKeys(out, page.director_line_keys);
  if (page.director_line_keys.empty()) out.PutBytes(page.director_key);
  PutKeys(out, page.genre_line_keys);
  if (page.genre_line_keys.empty()) out.PutBytes(page.genre_key);
  out.PutNumber(static_cast<uint64_t>(page.quality_kind));
  return std::move(out).Finish();
}

// A count of entries, each taking at least one byte: never more than the section holds.
bool GetCount(SectionReader& in, uint64_t& count, size_t left) {
  return in.GetNumber(count) && count <= left;
}

bool GetTexts(SectionReader& in, std::vector<std::u16string>& texts, size_t left) {
  uint64_t count = 0;
  if (!GetCount(in, count, left)) return false;
  texts.resize(count);
  for (auto& text : texts) {
    if (!in.GetText(text)) return false;
  }
  return true;
}

bool GetKeys(SectionReader& in, std::vector<std::string>& keys, size_t left) {
  uint64_t count = 0;
  if (!GetCount(in, count, left)) return false;
  keys.resize(count);
  for (auto& key : keys) {
    if (!in.GetBytes(key)) return false;
  }
  return true;
}

// The keys of the lines, and the film's key: the last line's, or, without lines, its own.
bool GetKey(SectionReader& in, std::vector<std::string>& line_keys, std::string& key, size_t left) {
  if (!GetKeys(in, line_keys, left)) return false;
  if (line_keys.empty()) return in.GetBytes(key);
  key = line_keys.back();
  return true;
}

bool GetKind(SectionReader& in, QualityKind& kind) {
  uint64_t n = 0;
  if (!in.GetNumber(n) || n > static_cast<uint64_t>(QualityKind::kUntranslated)) return false;
  kind = static_cast<QualityKind>(n);
  return true;
}

// The page as SectionOf wrote it; false for a damaged section, or one whose lines and keys do
// not pair up.
bool PageOfSection(std::string_view section, KeyedPageFields& page) {
  SectionReader in(section);
  FilmPageFields& fields = page.fields;
  const size_t left = section.size();
  uint64_t quality_lines = 0;
  if (!in.GetText(fields.title) || !in.GetText(fields.quality) || !in.GetText(fields.director) ||
      !in.GetText(fields.genre) || !GetTexts(in, fields.director_lines, left) ||
      !GetTexts(in, fields.genre_lines, left) || !GetCount(in, quality_lines, left)) {
    return false;
  }
  fields.quality_lines.resize(quality_lines);
  page.quality_line_kinds.resize(quality_lines);
  for (size_t q = 0; q < quality_lines; ++q) {
    if (!in.GetText(fields.quality_lines[q].code) || !in.GetText(fields.quality_lines[q].title) ||
        !GetKind(in, page.quality_line_kinds[q])) {
      return false;
    }
  }
  if (!GetKey(in, page.director_line_keys, page.director_key, left) ||
      !GetKey(in, page.genre_line_keys, page.genre_key, left)) {
    return false;
  }
  return GetKind(in, page.quality_kind) && in.AtEnd() &&
         page.director_line_keys.size() == fields.director_lines.size() &&
         page.genre_line_keys.size() == fields.genre_lines.size();
}

// Puts the director lines (or the genre lines) of pages 1 to pages.size() - 1 into `list`, page
// after page, each line with its key; a list that cannot take them all is an error naming
// `film_folder`. Where each page's lines go is worked out first, so the pages are moved into
// their places on several threads at once.
void FillInReadingOrder(NameList& list, const std::vector<std::unique_ptr<KeyedPageFields>>& pages,
                        std::vector<std::u16string> FilmPageFields::*lines,
                        std::vector<std::string> KeyedPageFields::*keys, const char* what,
                        const std::u16string& film_folder) {
  const int count = static_cast<int>(pages.size()) - 1;
  std::vector<int> first(count + 2, 0);  // the index of page i's first line
  for (int i = 1; i <= count; ++i) {
    first[i + 1] = first[i] + static_cast<int>((pages[i]->fields.*lines).size());
  }
  list.Clear();
  list.Extend(first[count + 1], what, film_folder);
  // The pieces of rows 1 to count, each on a thread of its own.
  ForEachPiece(ThreadsOfRun(),
               PieceBounds(static_cast<size_t>(count), kLeastPagesPerFiller, SIZE_MAX),
               [&](size_t begin, size_t end) {
                 for (int i = 1 + static_cast<int>(begin); i < 1 + static_cast<int>(end); ++i) {
                   KeyedPageFields& page = *pages[i];
                   for (size_t k = 0; k < (page.fields.*lines).size(); ++k) {
                     list.Set(first[i] + static_cast<int>(k), std::move((page.fields.*lines)[k]),
                              std::move((page.*keys)[k]));
                   }
                 }
               });
}

}  // namespace

FilmKeysAndKinds ReadFilmPages(const std::u16string& film_folder, Catalog& catalog, const Env& env,
                               const AskTranslatePages& ask_translate, const YieldFn& yield,
                               PageRecall& recall) {
  FilmTable& films = catalog.films;
  const int count = films.count();
  FilmKeysAndKinds by_row;
  by_row.quality_kinds.assign(count + 1, QualityKind::kInCollection);
  by_row.director_keys.resize(count + 1);
  by_row.genre_keys.resize(count + 1);
  // Each page's fields go into its own row on the worker that read it; what depends on the
  // order of the pages (the lists, the sought and untranslated films) is put together below.
  std::vector<std::unique_ptr<KeyedPageFields>> pages(count + 1);
  const auto store = [&](int i) {
    KeyedPageFields& page = *pages[i];
    FilmRow& row = films.row(i);
    FilmPageFields& fields = page.fields;
    row.title = std::move(fields.title);
    row.quality = std::move(fields.quality);
    row.director = std::move(fields.director);
    row.genre = std::move(fields.genre);
    by_row.quality_kinds[i] = page.quality_kind;
    by_row.director_keys[i] = std::move(page.director_key);
    by_row.genre_keys[i] = std::move(page.genre_key);
  };
  SectionReading reading;
  reading.read = [&](int i, ReadableFile& file, FieldTextBudget& budget) {
    pages[i] = std::make_unique<KeyedPageFields>(ReadKeyedPageFields(file, env.collator, budget));
    std::string section = SectionOf(*pages[i]);
    store(i);
    return section;
  };
  reading.recall = [&](int i, std::string_view section) {
    auto page = std::make_unique<KeyedPageFields>();
    if (!PageOfSection(section, *page)) return false;
    pages[i] = std::move(page);
    store(i);
    return true;
  };
  ReadFilmPagesInRowOrder(film_folder, films, env, yield, recall, reading, [](int) {});

  // The lists in reading order, and the lines of the sought and untranslated films.
  FillInReadingOrder(catalog.directors, pages, &FilmPageFields::director_lines,
                     &KeyedPageFields::director_line_keys, kDirectorLines, film_folder);
  FillInReadingOrder(catalog.genres, pages, &FilmPageFields::genre_lines,
                     &KeyedPageFields::genre_line_keys, kGenreLines, film_folder);
  for (int i = 1; i <= count; ++i) {
    const KeyedPageFields& page = *pages[i];
    for (size_t q = 0; q < page.fields.quality_lines.size(); ++q) {
      AddAskTranslateLine(ask_translate, page.quality_line_kinds[q], films.row(i).file_name,
                          page.fields.quality_lines[q].title);
    }
  }
  // What is left of the pages was made on the workers, and is freed there too.
  ForEachPiece(ThreadsOfRun(),
               PieceBounds(static_cast<size_t>(count), kLeastPagesPerFiller, SIZE_MAX),
               [&](size_t begin, size_t end) {
                 for (size_t i = begin + 1; i <= end; ++i) pages[i].reset();
               });
  return by_row;
}

}  // namespace orvandex
