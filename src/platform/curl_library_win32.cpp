#include "platform/curl_library.h"

namespace orvandex {

// libcurl is linked into the Windows programs: the table holds its functions.
const CurlLibrary& Curl() {
  static const CurlLibrary curl = [] {
    CurlLibrary table;
#define ORVANDEX_CURL_LINKED(name) table.name = &curl_##name;
    ORVANDEX_CURL_FUNCTIONS(ORVANDEX_CURL_LINKED)
#undef ORVANDEX_CURL_LINKED
    return table;
  }();
  return curl;
}

}  // namespace orvandex
