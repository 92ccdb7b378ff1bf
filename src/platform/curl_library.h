// The libcurl functions that the publish calls, reached through one table: on Linux libcurl is
// loaded on the first call of Curl(), so that the commands that never publish do not load it and
// the fifty libraries it brings; on Windows it is linked into the program.
#pragma once

#include <curl/curl.h>

namespace orvandex {

// Every libcurl function that the program calls, by its name without "curl_".
#define ORVANDEX_CURL_FUNCTIONS(X) \
  X(global_init)                   \
  X(easy_init)                     \
  X(easy_setopt)                   \
  X(easy_getinfo)                  \
  X(easy_perform)                  \
  X(easy_reset)                    \
  X(easy_cleanup)                  \
  X(easy_strerror)                 \
  X(easy_escape)                   \
  X(free)                          \
  X(slist_append)                  \
  X(slist_free_all)                \
  X(version_info)

struct CurlLibrary {
#define ORVANDEX_CURL_MEMBER(name) decltype(&curl_##name) name = nullptr;
  ORVANDEX_CURL_FUNCTIONS(ORVANDEX_CURL_MEMBER)
#undef ORVANDEX_CURL_MEMBER
};

// The table, every entry set; loads libcurl on the first call (from any thread). Throws Error
// naming the library and the system's reason when it cannot be loaded or lacks a function.
const CurlLibrary& Curl();

}  // namespace orvandex
