// Prints the table of src/platform/upper_case_runs.inc: the simple upper-case mapping of every
// UTF-16 code unit that has one (surrogates and mappings beyond the BMP left out), from ICU, as
// runs of code units that step by 1 or 2 and map at the same distance. Both builds order folder
// listings by this one table, so they give the same rows for the same folder.
//
//   g++ -std=c++20 scripts/upper_case_runs.cpp -licuuc -o /tmp/upper_case_runs
//   /tmp/upper_case_runs > src/platform/upper_case_runs.inc
#include <unicode/uchar.h>
#include <unicode/uversion.h>

#include <cstdio>
#include <utility>
#include <vector>

int main() {
  std::vector<std::pair<long, long>> pairs;  // code unit, its upper case
  for (UChar32 c = 0; c < 0x10000; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    const UChar32 upper = u_toupper(c);
    if (upper != c && upper <= 0xFFFF) pairs.push_back({c, upper});
  }
  std::printf("// Made by scripts/upper_case_runs.cpp from Unicode %s; do not edit.\n",
              U_UNICODE_VERSION);
  std::printf("// {first, last, step, distance}: first, first + step, ... last map to c + distance.\n");
  for (size_t i = 0; i < pairs.size();) {
    const long distance = pairs[i].second - pairs[i].first;
    size_t j = i + 1;
    long step = 1;
    if (j < pairs.size() && pairs[j].second - pairs[j].first == distance &&
        (pairs[j].first - pairs[i].first == 1 || pairs[j].first - pairs[i].first == 2)) {
      step = pairs[j].first - pairs[i].first;
      while (j < pairs.size() && pairs[j].first == pairs[j - 1].first + step &&
             pairs[j].second - pairs[j].first == distance) {
        ++j;
      }
    }
    std::printf("{0x%04lX, 0x%04lX, %ld, %ld},\n", pairs[i].first, pairs[j - 1].first, step,
                distance);
    i = j;
  }
  return 0;
}
