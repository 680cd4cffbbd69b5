/*
 * Opens libcurl at run time and fills one process-wide table of its entry points. `load_curl` runs
 * `load_once` at most once and keeps its result, success or error, for every later caller.
 * `load_once` tries every symbol before failing and reports the first missing name; only when all
 * are found does it run libcurl's global initialisation.
 */
#include "net/curl_library.hpp"

#include <dlfcn.h>
#include <fmt/format.h>

#include <mutex>
#include <string>

namespace citeforge::net {
namespace {

constexpr const char* kSoname = "libcurl.so.4";

std::string missing_library_message(std::string_view detail) {
  return fmt::format(
      "the network library {} could not be loaded; install the package libcurl4 ({})", kSoname,
      detail);
}

template <class Fn>
bool resolve(void* handle, const char* name, Fn& slot, std::string& missing) {
  void* symbol = ::dlsym(handle, name);
  if (symbol == nullptr) {
    // Only the first missing name is kept for the message, but resolving continues for the
    // remaining slots.
    if (missing.empty()) missing = name;
    return false;
  }
  slot = reinterpret_cast<Fn>(symbol);
  return true;
}

Result<const CurlLibrary*> load_once() {
  // The handle is never closed: the library stays mapped for the process.
  void* handle = ::dlopen(kSoname, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* why = ::dlerror();
    return fail(missing_library_message(why != nullptr ? why : "not found"));
  }
  // Static so that the returned pointer stays valid after `load_once` returns.
  static CurlLibrary lib{};
  std::string missing;
  CURLcode (*global_init)(long) = nullptr;
  resolve(handle, "curl_global_init", global_init, missing);
  resolve(handle, "curl_easy_init", lib.easy_init, missing);
  resolve(handle, "curl_easy_setopt", lib.easy_setopt, missing);
  resolve(handle, "curl_easy_perform", lib.easy_perform, missing);
  resolve(handle, "curl_easy_getinfo", lib.easy_getinfo, missing);
  resolve(handle, "curl_easy_cleanup", lib.easy_cleanup, missing);
  resolve(handle, "curl_easy_reset", lib.easy_reset, missing);
  resolve(handle, "curl_easy_strerror", lib.easy_strerror, missing);
  resolve(handle, "curl_slist_append", lib.slist_append, missing);
  resolve(handle, "curl_slist_free_all", lib.slist_free_all, missing);
  resolve(handle, "curl_share_init", lib.share_init, missing);
  resolve(handle, "curl_share_setopt", lib.share_setopt, missing);
  resolve(handle, "curl_share_cleanup", lib.share_cleanup, missing);
  // Global initialisation runs only when every symbol resolved, so `global_init` is not null when
  // it is called.
  if (!missing.empty()) return fail(missing_library_message("no symbol " + missing));
  // Global initialisation is not thread-safe in older releases; it runs here,
  // once, under the call_once of `load_curl`.
  const CURLcode init = global_init(CURL_GLOBAL_DEFAULT);
  if (init != CURLE_OK) {
    return fail(
        fmt::format("could not initialise the network library: {}", lib.easy_strerror(init)));
  }
  return &lib;
}

}  // namespace

Result<const CurlLibrary*> load_curl() {
  static std::once_flag once;
  static Result<const CurlLibrary*> loaded = fail("the network library was not loaded");
  // A failure is kept as well, so a missing library is not searched for again in the same process.
  std::call_once(once, [] { loaded = load_once(); });
  return loaded;
}

}  // namespace citeforge::net
