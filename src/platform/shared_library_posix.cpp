#include "platform/shared_library_posix.h"

#include <dlfcn.h>

#include <utility>

#include "platform/error.h"

namespace orvandex {

namespace {

// The loader's reason for the last failure on this thread, and what needed the library.
Error LoaderError(const char* fallback, const std::string& purpose) {
  const char* reason = dlerror();
  return Error(std::string(reason != nullptr ? reason : fallback) + " (" + purpose + ")");
}

}  // namespace

SharedLibrary::SharedLibrary(const char* soname, std::string purpose)
    : handle_(dlopen(soname, RTLD_NOW | RTLD_LOCAL)), purpose_(std::move(purpose)) {
  if (handle_ == nullptr) throw LoaderError(soname, purpose_);
}

void* SharedLibrary::Address(const char* name) const {
  dlerror();
  void* address = dlsym(handle_, name);
  if (address == nullptr) throw LoaderError(name, purpose_);
  return address;
}

}  // namespace orvandex
