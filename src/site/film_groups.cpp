#include "site/film_groups.h"

namespace orvandex {

void FilmGroups::Add(std::string key, int row) { groups_[std::move(key)].push_back(row); }

const std::vector<int>& FilmGroups::Rows(const std::string& key) const {
  static const std::vector<int> kNone;
  auto it = groups_.find(key);
  return it == groups_.end() ? kNone : it->second;
}

}  // namespace orvandex
