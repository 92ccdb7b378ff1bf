/*
 * Groups the rows by counting: one pass sizes the groups, the next gives each its stretch of a
 * single array, and the last fills the stretches. Lookups return views into that array, valid as
 * long as the object is.
 */
#include "site/film_groups.h"

namespace orvandex {

FilmGroups::FilmGroups(const std::vector<std::string>& keys) {
  const int count = static_cast<int>(keys.size()) - 1;
  // Count the rows of each group, give each group its place, then put the rows there in order.
  std::vector<Group*> group_of(count + 1);
  groups_.reserve(static_cast<size_t>(count));
  for (int row = 1; row <= count; ++row) {
    Group& group = groups_[keys[row]];
    ++group.count;
    group_of[row] = &group;
  }
  int next = 0;
  for (auto& [key, group] : groups_) {
    group.first = next;
    next += group.count;
    // From here the count serves as the fill position and ends at the group's size again. Keys b,
    // a, b can give rows_ 1, 3, 2.
    group.count = 0;
  }
  rows_.resize(static_cast<size_t>(next));
  for (int row = 1; row <= count; ++row) {
    Group& group = *group_of[row];
    rows_[static_cast<size_t>(group.first + group.count++)] = row;
  }
}

std::span<const int> FilmGroups::Rows(std::string_view key) const {
  auto it = groups_.find(key);
  if (it == groups_.end()) return {};
  return std::span<const int>(rows_).subspan(static_cast<size_t>(it->second.first),
                                             static_cast<size_t>(it->second.count));
}

}  // namespace orvandex
