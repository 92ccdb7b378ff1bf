// FilmGroups: the films of the table grouped by the collation key of one of their texts (the
// director or the genre), so that each director or genre page finds its films at once instead of
// comparing every film of the table. Each group keeps film-table order.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

namespace orvandex {

class FilmGroups {
 public:
  // Puts film row `row` into the group of `key`. Rows are added in ascending order.
  void Add(std::string key, int row);

  // The rows whose key is `key`, ascending; empty when there are none.
  const std::vector<int>& Rows(const std::string& key) const;

 private:
  std::unordered_map<std::string, std::vector<int>> groups_;
};

}  // namespace orvandex
