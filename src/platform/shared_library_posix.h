// A shared library opened while the program runs rather than linked, for the libraries that only
// a publish needs (libcurl, libsecret), so that no other command pays for loading them. The
// library stays loaded until the process ends.
#pragma once

#include <string>

namespace orvandex {

class SharedLibrary {
 public:
  // Opens `soname`; throws Error with the loader's reason and "(<purpose>)" when it cannot.
  SharedLibrary(const char* soname, std::string purpose);

  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  // The function `name` of the library or of the libraries it depends on, as a `Function`;
  // throws Error likewise when none of them has it.
  template <class Function>
  Function Find(const char* name) const {
    return reinterpret_cast<Function>(Address(name));
  }

 private:
  void* Address(const char* name) const;

  void* handle_;
  std::string purpose_;
};

}  // namespace orvandex
