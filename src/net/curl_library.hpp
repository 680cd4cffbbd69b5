// libcurl, loaded at run time. The optimised executable links everything but
// the C library statically so that offline commands start in a few
// milliseconds; the network library (with its TLS and compression libraries)
// is only mapped when a command first needs the network.
//
// Only the handful of entry points the HTTP client uses are resolved. The
// library comes from the Debian package libcurl4 (file libcurl.so.4).
#pragma once

#include <curl/curl.h>

#include "base/error.hpp"

namespace citeforge::net {

// The resolved entry points; valid for the rest of the process once loaded.
struct CurlLibrary {
  CURL* (*easy_init)();
  CURLcode (*easy_setopt)(CURL*, CURLoption, ...);
  CURLcode (*easy_perform)(CURL*);
  CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...);
  void (*easy_cleanup)(CURL*);
  void (*easy_reset)(CURL*);
  const char* (*easy_strerror)(CURLcode);
  curl_slist* (*slist_append)(curl_slist*, const char*);
  void (*slist_free_all)(curl_slist*);
  CURLSH* (*share_init)();
  CURLSHcode (*share_setopt)(CURLSH*, CURLSHoption, ...);
  CURLSHcode (*share_cleanup)(CURLSH*);
};

// Loads libcurl and initialises it once per process (thread-safe). Fails with
// a message naming the package to install when the library or one of its
// entry points is missing.
[[nodiscard]] Result<const CurlLibrary*> load_curl();

}  // namespace citeforge::net
