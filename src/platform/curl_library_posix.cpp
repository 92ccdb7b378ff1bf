/*
 * Builds the table of libcurl functions by looking up each name in the shared library at run time.
 */
#include "platform/curl_library.h"

#include "platform/shared_library_posix.h"

namespace orvandex {

namespace {

constexpr char kCurlSoname[] = "libcurl.so.4";
constexpr char kCurlPurpose[] = "publish needs libcurl";

CurlLibrary LoadCurl() {
  const SharedLibrary library(kCurlSoname, kCurlPurpose);
  CurlLibrary curl;
#define ORVANDEX_CURL_FIND(name) curl.name = library.Find<decltype(curl.name)>("curl_" #name);
  ORVANDEX_CURL_FUNCTIONS(ORVANDEX_CURL_FIND)
#undef ORVANDEX_CURL_FIND
  return curl;
}

}  // namespace

const CurlLibrary& Curl() {
  // If LoadCurl throws, the static stays uninitialised and the next call tries the load again.
  static const CurlLibrary curl = LoadCurl();
  return curl;
}

}  // namespace orvandex
