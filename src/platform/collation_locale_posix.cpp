#include "platform/collation_locale.h"

#include <cstdlib>
#include <string_view>

namespace orvandex {

std::string CollationLocaleName() {
  // The first of these that is set and not empty decides, as for the C library's LC_COLLATE.
  const char* value = nullptr;
  for (const char* variable : {"LC_ALL", "LC_COLLATE", "LANG"}) {
    const char* v = std::getenv(variable);
    if (v != nullptr && *v != '\0') {
      value = v;
      break;
    }
  }
  if (value == nullptr) return "";
  std::string_view name(value);
  // "ru_RU.UTF-8", "sr_RS@latin": the code set and the modifier say nothing of the collation.
  name = name.substr(0, name.find_first_of(".@"));
  if (name == "C" || name == "POSIX") return "";
  return std::string(name);
}

}  // namespace orvandex
