// FilmTable: one row per film page of the last folder scan, rows 1 to count(). Allocated once at
// its full capacity and kept for the life of the program (the window's); never shrunk.
#pragma once

#include <string>
#include <vector>

namespace orvandex {

struct FilmRow {
  std::u16string file_name;  // the page's name in the film folder, as listed
  std::u16string title;
  std::u16string quality;  // the one-character technical-quality code
  std::u16string director;
  std::u16string genre;
  std::u16string second_title;
};

class FilmTable {
 public:
  static constexpr int kCapacity = 50000;

  FilmTable() : rows_(kCapacity + 1) {}
  FilmTable(const FilmTable&) = delete;
  FilmTable& operator=(const FilmTable&) = delete;

  int count() const { return count_; }
  // REQUIRES: 1 <= i <= count().
  FilmRow& row(int i);
  const FilmRow& row(int i) const;

  // Starts a new scan: count() becomes 0; no row is touched.
  void Restart() { count_ = 0; }
  // Stores the next listed film page: row count()+1 gets `file_name` and empty fields, so a film
  // never inherits fields of a film that stood in its row in an earlier run.
  // REQUIRES: count() < kCapacity.
  void AppendFilm(std::u16string file_name);

 private:
  std::vector<FilmRow> rows_;  // index 0 unused
  int count_ = 0;
};

}  // namespace orvandex
