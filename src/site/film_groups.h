// FilmGroups: the films of the table grouped by the collation key of one of their texts (the
// director or the genre), so that each director or genre page finds its films at once instead of
// comparing every film of the table. Each group keeps film-table order.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace orvandex {

class FilmGroups {
 public:
  // The films of rows 1 to keys.size() - 1, each in the group of its key (index 0 unused).
  // `keys` must outlive the groups.
  explicit FilmGroups(const std::vector<std::string>& keys);

  // The rows whose key is `key`, ascending; empty when there are none.
  std::span<const int> Rows(std::string_view key) const;

 private:
  // Each key's group: where its rows begin in rows_, and how many there are.
  struct Group {
    int first = 0;
    int count = 0;
  };
  std::unordered_map<std::string_view, Group> groups_;
  std::vector<int> rows_;  // the rows of every group, group after group
};

}  // namespace orvandex
