// `cached_get`: the one way citeforge reads from an online service. A GET
// whose successful and not-found answers are kept in the response cache for
// a configurable time, and which waits and tries again while a service
// answers 429 Too Many Requests.
//
// Cache entries are named by the BLAKE3 digest of the request's key text
// (`cache_key_text`) and hold the JSON text `[outcome, fetched_at]`:
// `[{"Success": body}, secs]` or `["NotFound", secs]`, `secs` being whole
// seconds since the Unix epoch.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error.hpp"
#include "net/cache_store.hpp"
#include "net/http.hpp"
#include "net/services.hpp"

namespace citeforge::net {

// The user agent of every cached request: "citeforge/" and the version.
[[nodiscard]] std::string_view user_agent();

// The cache directory: $XDG_CACHE_HOME/citeforge when that variable is an
// absolute path, else {home}/.cache/citeforge with {home} from $HOME (when set
// and non-empty) or the user database. Nothing when no home is known.
[[nodiscard]] std::optional<std::filesystem::path> cache_dir();

using QueryPairs = std::vector<std::pair<std::string, std::string>>;

struct CachedRequest {
  std::string url;   // without query string
  QueryPairs query;  // appended form-encoded, in this order
  std::optional<std::string> accept;
  std::uint64_t cache_ttl_s = 2592000;
  std::uint64_t timeout_s = 120;
};

// The run's shared HTTP client, created on first use: an answer from the
// cache never loads the network library.
class LazyHttpClient {
 public:
  // The client, or the error of creating it (the same one on every call).
  [[nodiscard]] Result<HttpClient*> get();

 private:
  std::once_flag once_;
  Result<std::shared_ptr<HttpClient>> client_ = fail("the HTTP client was not created");
};

// What a run's online work shares: the HTTP client, the cache, the service
// addresses, and the clock and the wait of rate limiting (both replaceable,
// so that tests need not sleep). Read-only once built; any number of threads
// may use it at once.
struct OnlineClient {
  std::shared_ptr<LazyHttpClient> http;
  std::optional<CacheStore> cache;  // none: nothing is read or written
  Services services;
  std::function<void(std::chrono::seconds)> wait;
  std::function<std::uint64_t()> now;  // seconds since the Unix epoch
};

// How to build an `OnlineClient`; the defaults are the real ones.
struct OnlineSettings {
  Services services;
  std::optional<std::filesystem::path> cache_dir = net::cache_dir();
  std::function<void(std::chrono::seconds)> wait;  // empty: sleep the calling thread
  std::function<std::uint64_t()> now;              // empty: the system clock
};

// Builds the run's client. The network library is loaded by the first request
// that is not answered from the cache; failing to load it fails that request.
[[nodiscard]] Result<OnlineClient> open_online_client(OnlineSettings settings);

// The key text: url, "\n", accept and "\n" when given, then the query pairs
// sorted by name and value as "name=value&" each (not encoded).
[[nodiscard]] std::string cache_key_text(const CachedRequest& request);
// The key: BLAKE3 of the key text as 64 lower-case hexadecimal digits.
[[nodiscard]] std::string cache_key(const CachedRequest& request);
// The full URL: url, and "?" with the form-encoded query when there is one.
[[nodiscard]] std::string request_url(const CachedRequest& request);

// The stored form of an outcome (nothing: NotFound) and its parse.
struct CachedValue {
  std::optional<std::string> body;  // Success(body); absent for NotFound
  std::uint64_t fetched_at = 0;
};
[[nodiscard]] std::string encode_cached_value(const CachedValue& value);
// Nothing unless `text` is exactly a well-formed stored value.
[[nodiscard]] std::optional<CachedValue> decode_cached_value(std::string_view text);

// Answers from the cache when fresh, otherwise fetches. Errors: "404 Not
// Found (cached)" for a fresh stored miss, "404 Not Found" for a fetched one,
// the status error (`status_error`) for any other status of 400 or above
// (also for a sixth 429), and the transport error. Blocks the calling thread,
// rate-limit waits included; any number of calls may run at once.
[[nodiscard]] Result<std::string> cached_get(const OnlineClient& client,
                                             const CachedRequest& request);

// Drops the stored answer of `request`: for a body the caller could not use,
// which must not be served again for the rest of its lifetime.
void cache_forget(const OnlineClient& client, const CachedRequest& request);

}  // namespace citeforge::net
